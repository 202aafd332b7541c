/*
 * Turns the program's arguments into an Options value or one error message. A single pass over the
 * arguments sets options as it meets them and gathers everything else as operands, which are
 * assigned to folder, extensions and text only after the pass succeeds. The helpers share one
 * convention: they write into the Options they are given and return an empty string on success, a
 * message otherwise. Callers should check the error before using the options, since those may be
 * partly filled when parsing fails.
 */
#include "command_line.h"

#include <charconv>
#include <string_view>

#include "textsearch/code_page.h"

namespace textsearch::cli {

const char kUsage[] =
    "Usage: textsearch-cli [options] FOLDER EXTENSIONS TEXT\n"
    "Lists every file under FOLDER and its subfolders whose extension occurs in\n"
    "EXTENSIONS (\"*.*\" for all files) and whose text contains TEXT.\n"
    "\n"
    "  -u, --utf8           decode every file as strict UTF-8\n"
    "  -i, --ignore-case    fold A-Z to a-z in the text and the files\n"
    "      --code-page N    legacy code page for files without a byte-order mark\n"
    "                       (1252, 936, 950, 932, 949, 1250-1258, 874);\n"
    "                       default: the one the locale implies\n"
    "  -j, --threads N      search with N threads at once (default: as many\n"
    "                       as the cores the program may use); while some\n"
    "                       wait for the disk or a share others stand in, as\n"
    "                       many as its round trip wants (up to 256 threads\n"
    "                       in all, or N when N is more, beside the\n"
    "                       program's own); the hits come in walk order still\n"
    "  -0, --null           end each path with a NUL byte instead of a newline\n"
    "  -s, --no-messages    say nothing about files and folders that could not\n"
    "                       be read (the exit status still tells)\n"
    "  -h, --help           show this help\n"
    "      --version        show the version\n"
    "\n"
    "\n"
    "Named pipes, sockets and devices are never opened. Exit status: 0 when a\n"
    "file was listed, 1 when none was, 2 when a file or folder could not be\n"
    "read (also when files were listed), the results could not be written, or\n"
    "the command line is wrong.\n";

namespace {

// from_chars must consume the whole value, so "936x" is refused although it starts with a
// supported number. Empty, overflowing and space-led values fail too, and options.codePage is
// written only after every check has passed.
std::string ParseCodePage(std::string_view value, Options& options) {
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || !IsSupportedCodePage(number)) {
        return "unknown code page '" + std::string(value) + "'";
    }
    options.codePage = number;
    return {};
}

// Works like ParseCodePage but with a range: "0", "-4" and "1025" all parse as numbers and are
// then refused by the bounds.
std::string ParseThreads(std::string_view value, Options& options) {
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || number < 1 || number > 1024) {
        return "the number of threads must be from 1 to 1024, not '" + std::string(value) + "'";
    }
    options.threads = number;
    return {};
}

// Takes the letters after the dash, so "-ui0" sets three options. Letters ahead of an unknown one
// stay set: "-ux" turns on utf8 and then reports 'x'.
std::string ParseShortFlags(std::string_view flags, Options& options) {
    for (const char flag : flags) {
        switch (flag) {
            case 'u': options.utf8 = true; break;
            case 'i': options.ignoreCase = true; break;
            case '0': options.nullTerminated = true; break;
            case 's': options.noMessages = true; break;
            case 'h': options.help = true; break;
            default: return std::string("unknown option '-") + flag + "'";
        }
    }
    return {};
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    Options& options = result.options;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    // The first error ends the loop, so no later argument can overwrite its message.
    for (std::size_t i = 0; i < arguments.size() && result.error.empty(); ++i) {
        const std::string_view argument = arguments[i];
        // An empty argument and a lone "-" count as operands. Operands and options may be mixed,
        // and after "--" even a search text such as "-v" is taken literally.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            operands.emplace_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--utf8") {
            options.utf8 = true;
        } else if (argument == "--ignore-case") {
            options.ignoreCase = true;
        } else if (argument == "--null") {
            options.nullTerminated = true;
        } else if (argument == "--no-messages") {
            options.noMessages = true;
        } else if (argument == "--help") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--code-page") {
            if (i + 1 == arguments.size()) {
                result.error = "option '--code-page' needs a number";
            } else {
                // The increment consumes the next argument as the value whatever it looks like, so
                // "--code-page --utf8" complains about the code page '--utf8'.
                result.error = ParseCodePage(arguments[++i], options);
            }
        } else if (argument.starts_with("--code-page=")) {
            // 12 is the length of "--code-page=", leaving just the number.
            result.error = ParseCodePage(argument.substr(12), options);
        } else if (argument == "--threads" || argument == "-j") {
            if (i + 1 == arguments.size()) {
                result.error = "option '" + std::string(argument) + "' needs a number";
            } else {
                result.error = ParseThreads(arguments[++i], options);
            }
        } else if (argument.starts_with("--threads=")) {
            result.error = ParseThreads(argument.substr(10), options);
        } else if (argument.starts_with("-j") && argument.size() > 2 && argument[2] >= '0' && argument[2] <= '9') {
            // "-j8" passes "8". Without a digit after the j, as in "-jx", the argument reaches
            // ParseShortFlags, which refuses 'j'; so does "-uj8", as j cannot be grouped with
            // other letters.
            result.error = ParseThreads(argument.substr(2), options);
        } else if (argument.starts_with("--")) {
            // Must come before the short flags, which would otherwise read the second dash as a
            // letter.
            result.error = "unknown option '" + std::string(argument) + "'";
        } else {
            result.error = ParseShortFlags(argument.substr(1), options);
        }
    }
    // Help and version return before the operand count, so "--help" works alone.
    if (!result.error.empty() || options.help || options.version) return result;
    if (operands.size() != 3) {
        result.error = "expected FOLDER EXTENSIONS TEXT, got " + std::to_string(operands.size()) +
                       " argument" + (operands.size() == 1 ? "" : "s");
        return result;
    }
    options.folder = operands[0];
    options.extensions = operands[1];
    options.text = operands[2];
    return result;
}

}  // namespace textsearch::cli
