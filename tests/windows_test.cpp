// What only a Windows host shows: drive roots, backslashes and forward
// slashes in folder texts, the system's open errors and share modes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import_slot.h"
#include "search_outcome.h"
#include "textsearch/errors.h"
#include "textsearch/search.h"
#include "walk/kelFindFile.h"
#include "text/load_file_text.h"
#include "test_support.h"
#include "walk_recording.h"

namespace textsearch {
namespace {

using testing::TempFolder;
using testing::U16;
using testing::U8;
using testing::Call;

// Needs a Z: drive with at least one entry in its root. Both spellings must give the same first
// call, "Z:", so a trailing backslash is dropped from the folder text.
TEST(WindowsWalk, DriveRootWithOrWithoutItsBackslash) {
    for (const char* root : {"Z:\\", "Z:"}) {
        testing::WalkRecorder walk;
        // Every level ends after its first entry: the whole drive is not walked.
        walk.act = [&walk](const Call&, bool& stop) { stop = walk.calls.size() > 1; };
        walk.Walk(root, "*.*");
        // Stops the test here when fewer than two calls came, since the lines below index calls[0]
        // and calls[1].
        ASSERT_GE(walk.calls.size(), 2u) << root;
        EXPECT_EQ(walk.calls[0], (Call{"Z:", fkFolder})) << root;
        // Drive letter, colon, backslash, name.
        EXPECT_EQ(walk.calls[1].path.rfind("Z:\\", 0), 0u) << walk.calls[1].path;
        // The search starts at index 3, just past "Z:\", so it finds a second backslash: "Z:\a"
        // passes, "Z:\a\b" or "Z:\\a" does not.
        EXPECT_EQ(walk.calls[1].path.find('\\', 3), std::string::npos) << walk.calls[1].path;
    }
}

// The forward slash stays in the folder text and a backslash is still added before the name,
// giving "/\only.txt". The file is expected twice, first as fkFile and then as fkMatch.
TEST(WindowsWalk, ForwardSlashIsNotStripped) {
    TempFolder tree;
    tree.Write("only.txt", "");
    testing::WalkRecorder walk;
    walk.Walk(tree.path() + "/", "*.*");
    const std::string file = tree.path() + "/\\only.txt";
    EXPECT_EQ(walk.calls, (std::vector<Call>{{tree.path() + "/", fkFolder}, {file, fkFile}, {file, fkMatch}}));
}

// The filter ".txt" has to count README.TXT and Notes.Txt but not data.bin, hence 2 of the 3
// files.
TEST(WindowsWalk, UpperCaseNamesMeetALowerCaseFilter) {
    TempFolder tree;
    tree.Write("README.TXT", "");
    tree.Write("Notes.Txt", "");
    tree.Write("data.bin", "");
    EXPECT_EQ(FindFiles(U16(tree.path()), u".txt", nullptr), 2);
}

std::u16string Wide(const std::string& path) { return U16(path); }

// The caller owns the returned handle and must close it; a failed open gives INVALID_HANDLE_VALUE,
// not null.
HANDLE Hold(const std::string& path, DWORD access, DWORD sharing) {
    const std::u16string wide = Wide(path);
    // wchar_t is 16 bits wide on Windows, as char16_t is, so the cast only changes the pointer's
    // type.
    return CreateFileW(reinterpret_cast<LPCWSTR>(wide.c_str()), access, sharing, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The reason part of an open error: the system's own text, without the line
// end and the full stop it comes with.
std::string ReasonOf(const std::string& message, const std::string& path) {
    const std::string head = "Cannot open file \"" + path + "\". ";
    // An EXPECT rather than an ASSERT, because ASSERT macros need a function that returns void.
    EXPECT_EQ(message.rfind(head, 0), 0u) << message;
    // substr throws when its start lies past the end, so a message shorter than the head gives an
    // empty reason instead.
    return message.size() > head.size() ? message.substr(head.size()) : "";
}

TEST(WindowsLoad, OpenErrorsCarryTheSystemText) {
    TempFolder folder;
    folder.MakeFolder("sub");
    // Three different causes of a failed open: no such file, a folder in place of a file, and a
    // missing parent folder.
    for (const std::string& path : {folder / "missing.txt", folder / "sub", folder / "no/such/folder.txt"}) {
        try {
            LoadFileText(U16(path), false);
            ADD_FAILURE() << path << " loaded";
        } catch (const EFOpenError& e) {
            const std::string reason = ReasonOf(U8(e.Message()), path);
            EXPECT_FALSE(reason.empty()) << path;
            EXPECT_NE(reason.back(), '.') << reason;
            // The cast keeps UTF-8 bytes above 127 from counting as negative: 0xE3 would be -29 as
            // a signed char and fail against the space.
            EXPECT_GT(static_cast<unsigned char>(reason.back()), ' ') << reason;
        }
    }
}

TEST(WindowsLoad, RelativePathIsNamedAbsolute) {
    TempFolder folder;
    // Stays empty if the load does not throw, and then the head check in ReasonOf fails the test.
    std::string message;
    {
        const testing::CurrentFolder inside(folder.path());
        try {
            LoadFileText(u"rel\\missing.txt", false);
        } catch (const EFOpenError& e) {
            message = U8(e.Message());
        }
    }
    EXPECT_FALSE(ReasonOf(message, folder / "rel/missing.txt").empty()) << message;
}

// A load succeeds only if each side's share mode admits the other's access. The writing holder
// shares both reading and writing, so that refusal has to come from the loader's own share mode;
// in the unshared case it comes from the holder's.
TEST(WindowsLoad, ShareModesDecide) {
    TempFolder folder;
    const std::string path = folder.Write("held.txt", "text");
    struct Case {
        const char* what;
        DWORD access, sharing;
        bool loads;
    };
    const Case cases[] = {
        {"held for reading, shared for reading", GENERIC_READ, FILE_SHARE_READ, true},
        {"held for writing", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        {"held for reading, not shared", GENERIC_READ, 0, false},
        {"held for reading, shared for reading and deleting", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, true},
    };
    for (const Case& c : cases) {
        const HANDLE holder = Hold(path, c.access, c.sharing);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE) << c.what;
        bool loaded = false;
        try {
            // The four characters in the file come back with a line end added.
            loaded = LoadFileText(U16(path), false) == u"text\r\n";
        } catch (const EFOpenError&) {
        }
        // Closed before the check, so that the next case meets a file nobody holds.
        CloseHandle(holder);
        EXPECT_EQ(loaded, c.loads) << c.what;
    }
    // With every holder closed the same file loads, so the refusals above were due to the handles.
    EXPECT_EQ(LoadFileText(U16(path), false), u"text\r\n");
}

// This program's reads of files named "broken.txt" fail from a set offset
// on, as those of a share whose server went away do, while the object lives.
class BrokenReads {
public:
    // Only one object may live at a time, as the offset and the real function are static. No other
    // thread may be reading files during construction, since real_ is set only after the swap has
    // returned.
    explicit BrokenReads(std::uint64_t from) {
        failFrom_ = from;
        slot_ = testing::Kernel32ImportSlot("ReadFile");
        EXPECT_NE(slot_, nullptr) << "this program does not import ReadFile";
        if (slot_ != nullptr) real_ = reinterpret_cast<ReadFileCall>(testing::SwapImport(slot_, reinterpret_cast<void*>(&Read)));
    }
    ~BrokenReads() {
        if (slot_ != nullptr) testing::SwapImport(slot_, reinterpret_cast<void*>(real_));
    }
    BrokenReads(const BrokenReads&) = delete;
    BrokenReads& operator=(const BrokenReads&) = delete;

private:
    using ReadFileCall = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);

    // Stands in for ReadFile, so its signature and calling convention must match. It has no
    // parameter for an object, which is why it works from static members.
    static BOOL WINAPI Read(HANDLE file, LPVOID buffer, DWORD count, LPDWORD got, LPOVERLAPPED where) {
        wchar_t name[4096];
        // Returns 0 on failure, and the needed size when the buffer is too small; name is used
        // only for a length between those.
        const DWORD length = GetFinalPathNameByHandleW(file, name, 4096, 0);
        const std::uint64_t offset =
            where == nullptr ? 0 : static_cast<std::uint64_t>(where->OffsetHigh) << 32 | where->Offset;
        // A read fails if any part of it lies past failFrom_. With 262144, a read of 262144 bytes
        // at offset 0 still passes and the next one fails; with 0, every read of at least one byte
        // fails.
        if (length > 0 && length < 4096 && std::wstring_view(name, length).ends_with(L"broken.txt") &&
            offset + count > failFrom_) {
            // Callers fetch the reason with GetLastError after a FALSE, so it has to be set here.
            SetLastError(ERROR_NETNAME_DELETED);
            return FALSE;
        }
        return real_(file, buffer, count, got, where);
    }

    static inline ReadFileCall real_ = nullptr;
    static inline std::uint64_t failFrom_ = 0;
    void** slot_ = nullptr;
};

// A read that fails is a failure of its file, named with the system's text,
// whether it is the first read of the file or a later one; the other hits
// are listed.
TEST(WindowsRead, AReadThatFailsIsAFailureOfItsFile) {
    TempFolder tree;
    // The file is 300007 bytes long and its needle lies past offset 262144, so neither failing
    // offset lets the needle be read.
    const std::string broken = tree.Write("broken.txt", std::string(300000, 'x') + " needle");
    const std::string whole = tree.Write("whole.txt", "a needle");
    for (const std::uint64_t from : {std::uint64_t{0}, std::uint64_t{262144}}) {
        for (const int threads : {1, 3}) {
            // Made after the files are written and destroyed at the end of each round, so each
            // round installs its own offset.
            const BrokenReads reads(from);
            TLineList hits;
            testing::ProblemLog problems;
            Search(SearchSettings{u"needle", false, false, 1252, threads}, hits, &problems).Run(U16(tree.path()), u"*.*");
            EXPECT_EQ(hits.lines, std::vector<std::u16string>{U16(whole)}) << from << ", " << threads << " threads";
            ASSERT_EQ(problems.told.size(), 1u) << from << ", " << threads << " threads";
            // The path is expected twice: once in front of the problem and once within the error's
            // own text.
            const std::string named = "file " + broken + ": Cannot read file \"" + broken + "\". ";
            EXPECT_EQ(problems.told[0].rfind(named, 0), 0u) << problems.told[0];
            EXPECT_GT(problems.told[0].size(), named.size()) << "no reason given";
        }
    }
}

}  // namespace
}  // namespace textsearch
