/*
 * Composes the UTF-16 messages of the exceptions; file errors pass theirs up through EFileError to
 * Exception, which also converts the text to host bytes once, at construction.
 */
#include "textsearch/errors.h"

#include <string>
#include <utility>

#include "textsearch/host_path.h"

namespace textsearch {

namespace {
// Widens char by char, which is right for ASCII only, such as the digits and minus sign of
// std::to_string.
std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }
}  // namespace

// Converts message_, as the parameter is already moved from; message_ must therefore be declared
// before utf8_ in the class.
Exception::Exception(std::u16string message)
    : message_(std::move(message)), utf8_(HostBytesFromText(message_)) {}

EFileError::EFileError(std::u16string message, std::u16string_view systemText)
    : Exception(std::move(message)), reason_(systemText) {}

EFOpenError::EFOpenError(std::u16string_view absolutePath, std::u16string_view systemText)
    : EFileError(u"Cannot open file \"" + std::u16string(absolutePath) + u"\". " + std::u16string(systemText),
                 systemText) {}

EReadError::EReadError(std::u16string_view absolutePath, std::u16string_view systemText)
    : EFileError(u"Cannot read file \"" + std::u16string(absolutePath) + u"\". " + std::u16string(systemText),
                 systemText) {}

ESpecialFile::ESpecialFile(std::u16string_view absolutePath)
    : EFOpenError(absolutePath, u"Not a regular file") {}

EOutOfMemory::EOutOfMemory() : Exception(u"Out of memory") {}

// An index of -1 gives "List index out of bounds (-1)".
EStringListError EStringListError::IndexOutOfBounds(long long index) {
    return EStringListError(u"List index out of bounds (" + Ascii(std::to_string(index)) + u")");
}

}  // namespace textsearch
