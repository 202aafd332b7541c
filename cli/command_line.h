// The command line of textsearch-cli.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace textsearch::cli {

struct Options {
    std::string folder;
    std::string extensions;
    std::string text;
    bool utf8 = false;
    bool ignoreCase = false;
    std::optional<int> codePage;
    int threads = 0;  // 0: one per usable core
    bool nullTerminated = false;
    bool noMessages = false;
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is valid
};

// Options may stand anywhere before "--"; short flags may be grouped (-ui).
// FOLDER, EXTENSIONS and TEXT are kept byte for byte, empty ones included.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

extern const char kUsage[];

}  // namespace textsearch::cli
