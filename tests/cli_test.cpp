// Runs the real textsearch-cli on temporary folders.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>

#ifndef _WIN32
#include <unicode/uvernum.h>

#include "fuse_mount.h"
#endif
#include "random_tree.h"
#include "run_program.h"
#include "test_support.h"
#include "textsearch/version.h"

namespace textsearch {
namespace {

using testing::TempFolder;
using testing::U16;

using Outcome = testing::ProgramOutcome;

Outcome RunCli(const std::vector<std::string>& arguments) {
    return testing::RunProgram(TEXTSEARCH_CLI_PATH, arguments);
}

#ifndef _WIN32
// For root: the command that runs the program as an ordinary user, from a
// copy of it in a temporary folder (the build may lie in a folder that only
// root can enter), with `limits` (prlimit's options) when not empty; empty
// when that user cannot search `folder` so here. The question asked is the
// very command the test relies on, a search of `folder` for a text found
// nowhere, which must walk it without a failure.
class AsOrdinaryUser {
public:
    AsOrdinaryUser(const std::string& folder, const std::vector<std::string>& limits = {}) {
        const std::string copy = programFolder_ / "textsearch-cli";
        std::filesystem::copy_file(TEXTSEARCH_CLI_PATH, copy);
        chmod(programFolder_.path().c_str(), 0755);
        command_ = {"--reuid=65534", "--regid=65534", "--clear-groups"};
        if (!limits.empty()) {
            command_.push_back("/usr/bin/prlimit");
            command_.insert(command_.end(), limits.begin(), limits.end());
            command_.push_back("--");
        }
        command_.push_back(copy);
        if (Run({"-j", "1", folder, "*.*", "text found nowhere \x01"}).exitCode != 1) command_.clear();
    }
    bool Usable() const { return !command_.empty(); }
    Outcome Run(const std::vector<std::string>& arguments) const {
        std::vector<std::string> command = command_;
        command.insert(command.end(), arguments.begin(), arguments.end());
        return testing::RunProgram("/usr/bin/setpriv", command);
    }

private:
    TempFolder programFolder_;
    std::vector<std::string> command_;
};
#endif

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.Write("a.txt", "the Needle is here");
        tree.Write("sub/b.log", "needle");
        tree.Write("sub/c.txt", "hay");
    }
    TempFolder tree;
};

TEST_F(CliTest, PrintsHitsAndExitsZero) {
    const Outcome r = RunCli({tree.path(), ".txt", "Needle"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, tree / "a.txt" + "\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(CliTest, FlagsChangeTheSearch) {
    struct Case { std::vector<std::string> flags; std::string filter, text; int hits; };
    const Case cases[] = {
        {{}, "*.*", "needle", 1},
        {{"-i"}, "*.*", "needle", 2},
        {{"--ignore-case"}, "*.*", "NEEDLE", 2},
        {{"-iu"}, ".TXT", "needle", 1},
        {{"-u", "-i"}, "", "needle", 0},
        {{}, "*.*", "", 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.flags;
        args.insert(args.end(), {tree.path(), c.filter, c.text});
        const Outcome r = RunCli(args);
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), c.hits) << ::testing::PrintToString(args);
        EXPECT_EQ(r.exitCode, c.hits > 0 ? 0 : 1) << ::testing::PrintToString(args);
    }
}

TEST_F(CliTest, FilesPastThePathLimitAreFound) {
    const std::vector<std::string> files = testing::WriteFilesAtDepths(tree, {300, 1000}, "a needle\n");
    const Outcome r = RunCli({tree.path(), ".txt", "needle"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(r.out.substr(start, end - start));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, files);
}

TEST_F(CliTest, NullTerminatedOutput) {
    const Outcome r = RunCli({"-0", "-i", tree.path(), ".log", "needle"});
    EXPECT_EQ(r.out, tree / "sub/b.log" + std::string(1, '\0'));
}

TEST_F(CliTest, UsageErrorsExitTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {tree.path(), "*.*"},
        {tree.path(), "*.*", "x", "extra"},
        {"-x", tree.path(), "*.*", "x"},
        {"--frobnicate", tree.path(), "*.*", "x"},
        {"--code-page", "65001", tree.path(), "*.*", "x"},
        {"--code-page=12a", tree.path(), "*.*", "x"},
        {tree.path(), "*.*", "x", "--code-page"},
    };
    for (const auto& args : cases) {
        const Outcome r = RunCli(args);
        EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(CliTest, DoubleDashEndsOptions) {
    tree.Write("dash.txt", "x -i y");
    const Outcome r = RunCli({"--", tree.path(), "*.*", "-i"});
    EXPECT_EQ(r.out, tree / "dash.txt" + "\n");
}

TEST_F(CliTest, HelpAndVersion) {
    const Outcome help = RunCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("FOLDER EXTENSIONS TEXT"), std::string::npos);
    const Outcome version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("textsearch-cli ") + kVersion + "\n");
}

// The exit status as grep's: 0 when a file was listed and nothing failed, 1
// when none was and nothing failed, 2 when a folder or a file could not be
// read, whatever was listed; -s silences the messages only.
TEST_F(CliTest, ExitStatusAndMessages) {
    const std::string file = tree / "a.txt";
    const std::string missing = tree / "missing";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string errStart;  // the one line of stderr begins so; empty: no line
    };
    const Case cases[] = {
        {{tree.path(), "*.*", "the Needle"}, 0, file + "\n", ""},
        {{tree.path(), "*.*", "absent"}, 1, "", ""},
        {{missing, "*.*", "needle"}, 2, "", "textsearch-cli: " + missing + ": "},
        {{"-s", missing, "*.*", "needle"}, 2, "", ""},
        {{file, "*.*", "needle"}, 2, "", "textsearch-cli: " + file + ": "},
        {{"", "*.*", "needle"}, 2, "", "textsearch-cli: FOLDER: the folder name is empty"},
    };
    for (const Case& c : cases) {
        const Outcome r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.out, c.out) << ::testing::PrintToString(c.args);
        if (c.errStart.empty()) {
            EXPECT_EQ(r.err, "") << ::testing::PrintToString(c.args);
        } else {
            EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
}

#ifndef _WIN32
// Links, named pipes and names that are not UTF-8 are POSIX matters.
TEST_F(CliTest, UnreadableFilesAreNamedAndNamedPipesPassedOver) {
    ASSERT_EQ(symlink("nowhere", (tree / "dangling.txt").c_str()), 0);
    ASSERT_EQ(mkfifo((tree / "fifo.txt").c_str(), 0600), 0);
    const Outcome loud = RunCli({tree.path(), ".txt", "Needle"});
    EXPECT_EQ(loud.exitCode, 2);
    EXPECT_EQ(loud.out, tree / "a.txt" + "\n");
    EXPECT_EQ(loud.err, "textsearch-cli: " + tree / "dangling.txt" + ": No such file or directory\n");
    const Outcome quiet = RunCli({"-s", tree.path(), ".txt", "Needle"});
    EXPECT_EQ(quiet.exitCode, 2);
    EXPECT_EQ(quiet.out, loud.out);
    EXPECT_EQ(quiet.err, "");
    // A named pipe alone is no failure: it is not a file to read.
    ASSERT_EQ(unlink((tree / "dangling.txt").c_str()), 0);
    const Outcome pipeOnly = RunCli({tree.path(), ".txt", "Needle"});
    EXPECT_EQ(pipeOnly.exitCode, 0);
    EXPECT_EQ(pipeOnly.err, "");
}

// Root reads every folder, so the folder is made unreadable for an ordinary
// user, who runs the program.
TEST_F(CliTest, UnreadableFolderIsNamedAndTheWalkGoesOn) {
    tree.Write("locked/deeper/hidden.txt", "needle");
    tree.Write("open/seen.txt", "needle");
    std::unique_ptr<AsOrdinaryUser> user;
    if (geteuid() == 0) {
        user = std::make_unique<AsOrdinaryUser>(tree.path());
        if (!user->Usable()) GTEST_SKIP() << "cannot run the program as an ordinary user here";
    }
    ASSERT_EQ(chmod((tree / "locked/deeper").c_str(), 0), 0);
    const std::vector<std::string> search = {"-i", "--", tree.path(), ".txt", "needle"};
    const Outcome r = user != nullptr ? user->Run(search) : RunCli(search);
    chmod((tree / "locked/deeper").c_str(), 0755);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find(tree / "open/seen.txt\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(tree / "a.txt\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "textsearch-cli: " + tree / "locked/deeper" + ": Permission denied\n");
}

// Threads are a resource the system may refuse: a search that cannot start
// as many as it was given goes on with those it has, down to the caller's
// thread alone, and its list is the one thread's list.
TEST_F(CliTest, ThreadsTheSystemRefusesAreDoneWithout) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's own memory does not fit in the limits";
#endif
    // Large files too, which several threads search block by block.
    std::string lines;
    while (lines.size() < (std::size_t{65} << 20)) lines.append(80, 'x').push_back('\n');
    tree.Write("large/one.txt", lines + "Needle");
    tree.Write("large/two.txt", lines);
    tree.Write("large/three.txt", "Needle " + lines);
    const Outcome alone = RunCli({"-j", "1", tree.path(), ".txt", "Needle"});
    ASSERT_EQ(alone.exitCode, 0);
    ASSERT_EQ(std::count(alone.out.begin(), alone.out.end(), '\n'), 3);
    // Six processes and threads for the user, the program among them.
    std::unique_ptr<AsOrdinaryUser> user;
    if (geteuid() == 0) user = std::make_unique<AsOrdinaryUser>(tree.path(), std::vector<std::string>{"--nproc=6"});
    for (const char* threads : {"1", "2", "3", "8", "16", "64"}) {
        const std::vector<std::string> search = {TEXTSEARCH_CLI_PATH, "-j", threads, tree.path(), ".txt", "Needle"};
        // An address space of 256 MiB: room for a few threads' stacks only.
        std::vector<std::string> command = {"--as=268435456", "--"};
        command.insert(command.end(), search.begin(), search.end());
        const Outcome small = testing::RunProgram("/usr/bin/prlimit", command);
        EXPECT_EQ(small.exitCode, 0) << threads << " threads: " << small.err;
        EXPECT_EQ(small.out, alone.out) << threads << " threads";
        if (user == nullptr || !user->Usable()) continue;
        const Outcome few = user->Run({"-j", threads, tree.path(), ".txt", "Needle"});
        EXPECT_EQ(few.exitCode, 0) << threads << " threads: " << few.err;
        EXPECT_EQ(few.out, alone.out) << threads << " threads";
    }
}

// Under a limit of address space that one thread searches within, every
// number of threads lists the same and exits alike: what decoding a code
// page maps, the threads' stacks and their buffers all fit in it, and what
// memory runs out for on a worker is done again by one thread.
TEST_F(CliTest, UnderALimitOfAddressSpaceEveryThreadCountListsWhatOneThreadLists) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's own memory does not fit in the limits";
#endif
    // Files in every decoding, the code page's among them, and large ones.
    std::mt19937 random(262144);
    testing::MakeRandomTree(tree, random, 800);
    std::string lines;
    while (lines.size() < (std::size_t{3} << 20)) lines.append(100, 'y').push_back('\n');
    for (int i = 0; i < 12; ++i) tree.Write("large/l" + std::to_string(i) + ".txt", lines + (i % 3 == 0 ? "needle" : ""));
    const Outcome unlimited = RunCli({"-j", "1", tree.path(), "*.*", "needle"});
    ASSERT_FALSE(unlimited.out.empty());
    int tried = 0;
    for (const char* bytes : {"134217728", "268435456", "536870912"}) {
        const auto underTheLimit = [&](std::vector<std::string> threads) {
            std::vector<std::string> command = {std::string("--as=") + bytes, "--", TEXTSEARCH_CLI_PATH};
            command.insert(command.end(), threads.begin(), threads.end());
            command.insert(command.end(), {tree.path(), "*.*", "needle"});
            return testing::RunProgram("/usr/bin/prlimit", command);
        };
        const Outcome alone = underTheLimit({"-j", "1"});
        // Where one thread lists everything (a pipe and a dangling link
        // are named as failures whatever the limit).
        if (alone.exitCode != unlimited.exitCode || alone.out != unlimited.out || alone.err != unlimited.err) continue;
        ++tried;
        for (const std::vector<std::string>& threads :
             {std::vector<std::string>{"-j", "8"}, std::vector<std::string>{"-j", "64"}, std::vector<std::string>{}}) {
            const std::string named = threads.empty() ? "the default threads" : threads[1] + " threads";
            const Outcome outcome = underTheLimit(threads);
            EXPECT_EQ(outcome.exitCode, alone.exitCode) << bytes << " bytes, " << named << ": " << outcome.err;
            EXPECT_EQ(outcome.out, alone.out) << bytes << " bytes, " << named;
            EXPECT_EQ(outcome.err, alone.err) << bytes << " bytes, " << named;
        }
    }
    EXPECT_GT(tried, 0) << "one thread fits in none of the limits";
}

// Short of processes on a share whose every request waits: the threads the
// system still allows keep more than one request in flight, and the list
// is one thread's.
TEST_F(CliTest, ShortOfProcessesOnAShareKeepsSeveralRequestsInFlight) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's own threads do not fit in the limit";
#endif
    if (geteuid() != 0) GTEST_SKIP() << "a limit of processes binds an ordinary user only: run as root to make one";
    for (int i = 0; i < 120; ++i) tree.Write("many/f" + std::to_string(i) + ".txt", i % 10 == 0 ? "needle" : "hay");
    const TempFolder mountPoint;
    chmod(mountPoint.path().c_str(), 0755);
    const TempFolder statsFolder;
    const std::string stats = statsFolder / "stats";
    std::string listed;
    long mostInFlight = 0;
    {
        // Another user reads it: allow_other, which root may give.
        const testing::FuseMount share(
            TEXTSEARCH_SHARE_FS_PATH,
            {tree.path(), mountPoint.path(), "--round-trip-ms", "0.5", "--stats", stats, "-o", "allow_other"},
            mountPoint.path());
        if (!share.Mounted()) GTEST_SKIP() << "FUSE would not mount here";
        const AsOrdinaryUser user(mountPoint.path(), {"--nproc=4"});
        if (!user.Usable()) GTEST_SKIP() << "no ordinary user can search the share here";
        const Outcome limited = user.Run({mountPoint.path(), "*.*", "needle"});
        EXPECT_EQ(limited.exitCode, 0) << limited.err;
        listed = limited.out;
    }
    const std::string told = TempFolder::Read(stats);
    const std::size_t at = told.find("most in flight ");
    ASSERT_NE(at, std::string::npos) << told;
    EXPECT_GT(std::stol(told.substr(at + 15)), 1);
    const Outcome alone = RunCli({"-j", "1", tree.path(), "*.*", "needle"});
    std::string expected = alone.out;
    for (std::size_t from = 0; (from = expected.find(tree.path(), from)) != std::string::npos;) {
        expected.replace(from, tree.path().size(), mountPoint.path());
        from += mountPoint.path().size();
    }
    EXPECT_EQ(listed, expected);
}

// A read that fails (a share whose server answers an input/output error) is
// a failure of that file, named with the system's text, and the exit status
// says so; the other hits are listed.
TEST_F(CliTest, AReadThatFailsIsNamedAndExitsTwo) {
    const TempFolder mountPoint;
    const testing::FuseMount share(TEXTSEARCH_SHARE_FS_PATH,
                                   {tree.path(), mountPoint.path(), "--stats", "/dev/null", "--fail-reads", "/a.txt"},
                                   mountPoint.path());
    if (!share.Mounted()) GTEST_SKIP() << "FUSE would not mount here";
    tree.Write("sub/d.txt", "a needle");
    for (const char* threads : {"1", "3"}) {
        const Outcome r = RunCli({"-j", threads, "-i", mountPoint.path(), ".txt", "needle"});
        EXPECT_EQ(r.exitCode, 2) << threads << " threads";
        EXPECT_EQ(r.out, mountPoint / "sub/d.txt" + "\n") << threads << " threads";
        EXPECT_EQ(r.err, "textsearch-cli: " + mountPoint / "a.txt" + ": Input/output error\n") << threads << " threads";
    }
}

// A low limit of open descriptors is shared out: the walk keeps fewer folder
// handles, the workers open fewer files at once, and no hit is lost.
TEST_F(CliTest, EveryHitUnderALowLimitOfOpenFiles) {
    // Deeper than the folder handles a walk keeps where the limit allows.
    std::string folder = "deep";
    for (int level = 0; level < 45; ++level, folder += "/d")
        for (const char* name : {"/f1.txt", "/f2.txt", "/f3.txt"}) tree.Write(folder + name, "x Needle");
    const Outcome alone = RunCli({"-j", "1", tree.path(), ".txt", "Needle"});
    ASSERT_EQ(alone.exitCode, 0);
    ASSERT_EQ(std::count(alone.out.begin(), alone.out.end(), '\n'), 136);
    // 16 and no more; 16 that the program may raise; and from a pool too
    // small for any thread to share folders (the walk goes alone) up to a
    // few more than every thread's file, where threads take turns.
    for (const char* limit :
         {"--nofile=16", "--nofile=16:4096", "--nofile=8", "--nofile=9", "--nofile=10", "--nofile=12", "--nofile=24"}) {
        for (const char* threads : {"1", "3", "8", "64"}) {
            const Outcome r = testing::RunProgram(
                "/usr/bin/prlimit", {limit, "--", TEXTSEARCH_CLI_PATH, "-j", threads, tree.path(), ".txt", "Needle"});
            EXPECT_EQ(r.exitCode, 0) << limit << ", " << threads << " threads: " << r.err;
            EXPECT_EQ(r.out, alone.out) << limit << ", " << threads << " threads";
        }
    }
}

// The first failure to write the results ends the search: a full disk is
// not written to again for every later hit.
TEST_F(CliTest, FailureToWriteEndsTheSearch) {
    // Long hits, with a dangling link after every eighth: whatever the
    // listing's order, most links come after the output has overflowed the
    // first buffer.
    const std::string longName(100, 'n');
    int links = 0;
    for (int i = 0; i < 400; ++i) {
        tree.Write("many/" + longName + std::to_string(i) + ".txt", "needle");
        if (i % 8 == 0) {
            const std::string link = tree / ("many/gone" + std::to_string(links++) + ".txt");
            ASSERT_EQ(symlink("nowhere", link.c_str()), 0);
        }
    }
    const Outcome r = testing::RunProgram(
        "/bin/sh", {"-c", "exec \"$0\" \"$@\" >/dev/full", TEXTSEARCH_CLI_PATH, tree.path(), "*.*", "needle"});
    EXPECT_EQ(r.exitCode, 2);
    const std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
    EXPECT_EQ(last, "textsearch-cli: cannot write the results: No space left on device\n") << r.err;
    const auto linkMessages = std::count(r.err.begin(), r.err.end(), '\n') - 1;
    EXPECT_LT(linkMessages, links / 2) << r.err;
}
#endif

#ifndef _WIN32
// ICU, which decodes the legacy code pages, is loaded when a file first
// needs it: where it cannot be loaded, plain ASCII and UTF-8 files are
// searched as ever, and a file in a legacy page fails by its name, with the
// reason, never taken for a file without the text.
TEST_F(CliTest, OnlyALegacyCodePageFileNeedsIcu) {
    TempFolder libraries;
    libraries.Write("libicuuc.so." U_ICU_VERSION_SHORT, "not a library");
    TempFolder folder;
    folder.Write("plain.txt", "a needle in plain text\n");
    folder.Write("utf8.txt", "\xEF\xBB\xBFneedle caf\xC3\xA9");
    folder.Write("legacy.txt", "caf\xE9 needle");
    for (const char* threads : {"1", "4"}) {
        const Outcome r = testing::RunProgram(
            "/usr/bin/env", {"LC_ALL=C", "LD_LIBRARY_PATH=" + libraries.path(), TEXTSEARCH_CLI_PATH, "-j", threads,
                             folder.path(), "*.*", "needle"});
        EXPECT_EQ(r.exitCode, 2) << threads;
        EXPECT_NE(r.out.find(folder / "plain.txt"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(folder / "utf8.txt"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("legacy.txt"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(folder / "legacy.txt"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("No converter for code page 1252"), std::string::npos) << r.err;
    }
}
#endif

TEST_F(CliTest, CodePageAndNonUtf8Names) {
#ifdef _WIN32
    const std::string gbkName = "gbk_.txt";  // Windows names are UTF-16, never GBK
#else
    const std::string gbkName = "\xD6\xD0\xCE\xC4.txt";  // a GBK-named file
#endif
    tree.Write(gbkName, "\xD6\xD0\xCE\xC4 text");  // 中文 in GBK
    const Outcome gbk = RunCli({"--code-page", "936", tree.path(), gbkName.substr(4), "中文"});
    EXPECT_EQ(gbk.out, tree / gbkName + "\n");
    const Outcome western = RunCli({"--code-page=1252", tree.path(), "*.*", "中文"});
    EXPECT_EQ(western.exitCode, 1);
}

#ifdef _WIN32
TEST_F(CliTest, FileHeldOpenForWritingIsNotListed) {
    const std::string writing = tree.Write("writing.txt", "Needle");
    const std::string reading = tree.Write("reading.txt", "Needle");
    auto hold = [](const std::string& path, DWORD access, DWORD sharing) {
        const std::u16string wide = U16(path);
        return CreateFileW(reinterpret_cast<LPCWSTR>(wide.c_str()), access, sharing, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const HANDLE writer = hold(writing, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    const HANDLE reader = hold(reading, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const Outcome held = RunCli({tree.path(), "*.*", "Needle"});
    CloseHandle(writer);
    CloseHandle(reader);
    // In the listing's order, which is the file system's.
    EXPECT_NE(held.out.find(reading + "\n"), std::string::npos) << held.out;
    EXPECT_EQ(held.out.find(writing), std::string::npos) << held.out;
    EXPECT_EQ(std::count(held.out.begin(), held.out.end(), '\n'), 2) << held.out;
    EXPECT_EQ(held.exitCode, 2);
    EXPECT_EQ(held.err.rfind("textsearch-cli: " + writing + ": ", 0), 0u) << held.err;
    const Outcome released = RunCli({tree.path(), "*.*", "Needle"});
    EXPECT_NE(released.out.find(writing), std::string::npos);
}

TEST_F(CliTest, UnicodeArgumentsAndNames) {
    const std::string path = tree.Write("中文 名字.txt", "数据库 needle");
    const Outcome r = RunCli({"-u", tree.path(), ".txt", "数据库"});
    EXPECT_EQ(r.out, path + "\n");
}
#endif

}  // namespace
}  // namespace textsearch
