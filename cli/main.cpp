// textsearch-cli: one search, as the window's search button runs it, with the
// hits printed in walk order.
#include <cstdio>
#include <string>
#include <vector>

#include "code_page.h"
#include "command_line.h"
#include "host_path.h"
#include "kelFindFile.h"
#include "output.h"
#include "search_run.h"

namespace {

using namespace textsearch;

constexpr char kProgram[] = "textsearch-cli";
constexpr char kVersion[] = "1.0.0.0";

// Prints each hit as the host's bytes as soon as it is found.
class PrintedLines : public TResultLines {
public:
    explicit PrintedLines(char16_t terminator) : terminator_(terminator) {}
    void Clear() override {}
    void Append(const std::u16string& line) override {
        cli::WriteText(stdout, line);
        cli::WriteText(stdout, std::u16string_view(&terminator_, 1));
        ++count;
    }
    long long count = 0;

private:
    char16_t terminator_;
};

void ReportLoadFailure(const std::u16string& /*path*/, const Exception& failure) {
    std::fflush(stdout);
    cli::WriteText(stderr, TextFromHostBytes(kProgram) + u": " + failure.Message() + u"\n");
}

int Run(const std::vector<std::string>& arguments) {
    cli::PrepareStandardStreams();
    const cli::ParseResult parsed = cli::ParseCommandLine(arguments);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s (try '%s --help')\n", kProgram, parsed.error.c_str(), kProgram);
        return 2;
    }
    const cli::Options& options = parsed.options;
    if (options.help) {
        std::fputs(cli::kUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", kProgram, kVersion);
        return 0;
    }
    if (options.codePage) SetAnsiCodePage(*options.codePage);

    PrintedLines printed(options.nullTerminated ? u'\0' : u'\n');
    ResultLines = &printed;
    if (!options.noMessages) OnLoadFailure = ReportLoadFailure;
    StoreSearchSettings(TextFromHostBytes(options.text), options.utf8, options.ignoreCase);
    FindFiles(TextFromHostBytes(options.folder), TextFromHostBytes(options.extensions), MatchFile);
    ResultLines = nullptr;
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "%s: cannot write the results\n", kProgram);
        return 2;
    }
    return printed.count > 0 ? 0 : 1;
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
