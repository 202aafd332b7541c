// A file's text as the search sees it.
#pragma once

#include <string>
#include <vector>

namespace textsearch {

// Reads the whole file at `Path`, decodes it (strict UTF-8 when `UseUtf8` is
// set, otherwise by its byte-order mark, else the ANSI code page the system
// implies), cuts the
// text at its first U+0000 and returns it as lines, each followed by CR LF:
// CR LF, a lone CR and a lone LF each end one line, and a last line without
// an end gets one. The result is empty or ends in CR LF, and never holds
// U+0000. Ill-formed strict UTF-8 gives the empty text.
// Fails with EFOpenError when the file cannot be opened, EReadError when a
// read of it fails, EOutOfMemory when memory for it runs out; the file is
// always closed before it returns. What a file that shrank while it was read
// no longer holds reads as zero bytes.
std::u16string LoadFileText(const std::u16string& Path, bool UseUtf8);

// The same with `codePage` (a supported one) standing for the ANSI code page.
std::u16string LoadFileText(const std::u16string& Path, bool UseUtf8, int codePage);

// The two halves of rebuilding decoded text: the split at line ends (after the
// cut at the first U+0000), and the join with CR LF after every line.
std::vector<std::u16string> SplitLines(std::u16string_view decoded);
std::u16string JoinLines(const std::vector<std::u16string>& lines);

}  // namespace textsearch
