// textsearch-cli: one search, as the window's search button runs it, with the
// hits printed in walk order.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "output.h"
#include "textsearch/errors.h"
#include "textsearch/host_path.h"
#include "textsearch/process_limits.h"
#include "textsearch/search.h"
#include "textsearch/version.h"

namespace {

using namespace textsearch;

constexpr char kProgram[] = "textsearch-cli";

// Exit statuses, as grep has them.
constexpr int kListed = 0;
constexpr int kNoneListed = 1;
constexpr int kTrouble = 2;

// The first failure to write the results ends the program: nothing later
// could reach the reader either.
[[noreturn]] void FailToWrite(int code) {
    std::fprintf(stderr, "%s: cannot write the results: %s\n", kProgram, std::strerror(code));
    std::_Exit(kTrouble);
}

// Call right after each write to stdout, while errno still tells why it failed.
void CheckResults() {
    if (std::ferror(stdout)) FailToWrite(errno != 0 ? errno : EIO);
}

void FlushResults() {
    if (std::fflush(stdout) != 0) FailToWrite(errno != 0 ? errno : EIO);
}

// Prints each hit as the host's bytes as soon as it is found.
class PrintedLines : public TResultLines {
public:
    explicit PrintedLines(char16_t terminator) : terminator_(terminator) {}
    void Clear() override {}
    void Append(const std::u16string& line) override {
        cli::WriteText(stdout, line);
        CheckResults();
        cli::WriteText(stdout, std::u16string_view(&terminator_, 1));
        CheckResults();
        ++count;
    }
    long long count = 0;

private:
    char16_t terminator_;
};

// Names each file and folder that could not be read on stderr, unless told
// to be quiet, and remembers that something failed, for the exit status.
class Complaints : public TSearchProblems {
public:
    explicit Complaints(bool quiet) : quiet_(quiet) {}

    // Named pipes, sockets and devices are passed over without a word, as
    // grep does when it walks a tree: they are not files that failed.
    void FileFailed(const std::u16string& path, const Exception& failure) override {
        if (dynamic_cast<const ESpecialFile*>(&failure) != nullptr) return;
        const auto* unreadable = dynamic_cast<const EFileError*>(&failure);
        Complain(path, unreadable != nullptr ? unreadable->Reason() : failure.Message());
    }

    void FolderFailed(const std::u16string& folder, const std::u16string& reason) override {
        Complain(folder, reason);
    }

    void Complain(std::u16string_view what, std::u16string_view reason) {
        somethingFailed = true;
        if (quiet_) return;
        FlushResults();
        cli::WriteText(stderr, TextFromHostBytes(kProgram) + u": " + std::u16string(what) + u": " +
                                   std::u16string(reason) + u"\n");
    }

    bool somethingFailed = false;

private:
    bool quiet_;
};

int Run(const std::vector<std::string>& arguments) {
    cli::PrepareStandardStreams();
    RaiseOpenFileLimit();
    const cli::ParseResult parsed = cli::ParseCommandLine(arguments);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s (try '%s --help')\n", kProgram, parsed.error.c_str(), kProgram);
        return kTrouble;
    }
    const cli::Options& options = parsed.options;
    if (options.help) {
        std::fputs(cli::kUsage, stdout);
        return kListed;
    }
    if (options.version) {
        std::printf("%s %s\n", kProgram, kVersion);
        return kListed;
    }
    Complaints complaints(options.noMessages);
    if (options.folder.empty()) {
        complaints.Complain(u"FOLDER", u"the folder name is empty");
        return kTrouble;
    }
    SearchSettings settings;
    settings.searchText = TextFromHostBytes(options.text);
    settings.useUtf8 = options.utf8;
    settings.ignoreCase = options.ignoreCase;
    settings.codePage = options.codePage.value_or(0);
    settings.threads = options.threads;
    PrintedLines printed(options.nullTerminated ? u'\0' : u'\n');
    try {
        Search search(settings, printed, &complaints);
        search.Run(TextFromHostBytes(options.folder), TextFromHostBytes(options.extensions));
    } catch (const Exception& failure) {
        complaints.Complain(u"the search", failure.Message());  // no decoder for the code page
        return kTrouble;
    }
    FlushResults();
    if (complaints.somethingFailed) return kTrouble;
    return printed.count > 0 ? kListed : kNoneListed;
}

}  // namespace

#ifdef _WIN32
// Windows hands the arguments over as UTF-16; they are parsed as UTF-8.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(HostBytesFromText(reinterpret_cast<const char16_t*>(argv[i])));
    }
    return Run(arguments);
}
#else
int main(int argc, char** argv) { return Run(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
