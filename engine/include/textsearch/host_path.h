// How the host spells paths: its separator, and the lossless conversion
// between the engine's UTF-16 text and the host's own path representation.
#pragma once

#include <string>
#include <string_view>

namespace textsearch {

#ifdef _WIN32
inline constexpr char16_t kPathSeparator = u'\\';
// Characters that end a folder or drive part of a path.
inline constexpr std::u16string_view kPathDelimiters = u"\\:";
inline constexpr std::u16string_view kExtensionDelimiters = u".\\:";
#else
inline constexpr char16_t kPathSeparator = u'/';
// A '\\' or ':' in a POSIX name is an ordinary character.
inline constexpr std::u16string_view kPathDelimiters = u"/";
inline constexpr std::u16string_view kExtensionDelimiters = u"./";
#endif

// Host file names on POSIX are bytes. Valid UTF-8 decodes normally; every byte
// that is not part of valid UTF-8 becomes the lone surrogate U+DC80 + byte, so
// a name in any legacy encoding survives the round trip byte for byte.
std::u16string TextFromHostBytes(std::string_view bytes);
void AppendTextFromHostBytes(std::string_view bytes, std::u16string& out);

// The inverse: U+DC80..U+DCFF become their byte again, everything else is
// encoded as UTF-8 (other lone surrogates as their three-byte form).
std::string HostBytesFromText(std::u16string_view text);
void AppendHostBytesFromText(std::u16string_view text, std::string& out);

}  // namespace textsearch
