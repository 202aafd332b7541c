// textsearch-cli: one search, as the window's search button runs it, with the
// hits printed in walk order.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "code_page.h"
#include "command_line.h"
#include "host_path.h"
#include "kelFindFile.h"
#include "output.h"
#include "search_run.h"
#include "system_error_text.h"

namespace {

using namespace textsearch;

constexpr char kProgram[] = "textsearch-cli";
constexpr char kVersion[] = "1.0.0.0";

// Exit statuses, as grep has them.
constexpr int kListed = 0;
constexpr int kNoneListed = 1;
constexpr int kTrouble = 2;

// What the search has met so far, for the exit status; the engine's hooks
// are plain procedures, so they reach it here.
bool g_quiet = false;
bool g_somethingFailed = false;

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

void Complain(std::u16string_view what, std::u16string_view reason) {
    if (g_quiet) return;
    FlushResults();
    cli::WriteText(stderr, TextFromHostBytes(kProgram) + u": " + std::u16string(what) + u": " +
                               std::u16string(reason) + u"\n");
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

// Named pipes, sockets and devices are passed over without a word, as grep
// does when it walks a tree: they are not files that failed.
void ReportLoadFailure(const std::u16string& path, const Exception& failure) {
    if (dynamic_cast<const ESpecialFile*>(&failure) != nullptr) return;
    g_somethingFailed = true;
    const auto* open = dynamic_cast<const EFOpenError*>(&failure);
    Complain(path, open != nullptr ? open->Reason() : failure.Message());
}

void ReportListingFailure(const std::u16string& folder, int code) {
    g_somethingFailed = true;
    Complain(folder, SystemErrorText(code));
}

int Run(const std::vector<std::string>& arguments) {
    cli::PrepareStandardStreams();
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
    if (options.codePage) SetAnsiCodePage(*options.codePage);
    g_quiet = options.noMessages;
    if (options.folder.empty()) {
        Complain(u"FOLDER", u"the folder name is empty");
        return kTrouble;
    }

    PrintedLines printed(options.nullTerminated ? u'\0' : u'\n');
    ResultLines = &printed;
    OnLoadFailure = ReportLoadFailure;
    StoreSearchSettings(TextFromHostBytes(options.text), options.utf8, options.ignoreCase);
    FindFiles(TextFromHostBytes(options.folder), TextFromHostBytes(options.extensions), MatchFile,
              ReportListingFailure);
    ResultLines = nullptr;
    OnLoadFailure = nullptr;
    FlushResults();
    if (g_somethingFailed) return kTrouble;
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
