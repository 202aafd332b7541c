// Writing the program's text to its standard streams.
#pragma once

#include <cstdio>
#include <string_view>

namespace textsearch::cli {

// Readies stdout and stderr for WriteText; call once, before any output.
// Line ends are written as they are, on every host.
void PrepareStandardStreams();

// Writes `text` to `stream` (stdout or stderr): to a console as characters,
// to a pipe or a file as the host's bytes for file names (UTF-8 on Windows).
void WriteText(std::FILE* stream, std::u16string_view text);

}  // namespace textsearch::cli
