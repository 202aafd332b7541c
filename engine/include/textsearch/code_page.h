// The legacy ("ANSI") code page used for files without a byte-order mark.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace textsearch {

// The Windows code pages the engine can decode: 1252, 936, 950, 932, 949,
// 1250-1258 and 874.
inline constexpr std::array kSupportedCodePages{1252, 936, 950, 932, 949, 1250, 1251,
                                                1253, 1254, 1255, 1256, 1257, 1258, 874};
inline std::span<const int> SupportedCodePages() { return kSupportedCodePages; }
bool IsSupportedCodePage(int codePage);

// The code page a locale name such as "zh_CN.UTF-8" or "sr_RS@latin"
// implies, the way Windows derives its ANSI code page from the system
// locale: 936 for zh_CN, 950 for zh_TW, 1251 for ru, ... and 1252 for every
// other locale, C and POSIX included.
int CodePageForLocale(std::string_view localeName);

// The code page the system implies: on Windows its own, elsewhere the one
// the environment's locale implies (LC_ALL, then LC_CTYPE, then LANG), read
// anew at each call.
int SystemAnsiCodePage();

}  // namespace textsearch
