/*
 * Maps a POSIX-style locale name to a Windows ANSI code page. The name is cut into language,
 * territory and modifier; Chinese is decided by territory, Serbian in Latin script by modifier,
 * and the rest by a table of languages, with one default for what the table lacks. A separate
 * check tells whether a page is in the supported list.
 */
#include "textsearch/code_page.h"

#include <algorithm>
#include <array>
#include <string>

namespace textsearch {

namespace {

struct LanguageCodePage {
    std::string_view language;
    int codePage;
};

// Locales whose language alone decides the code page.
constexpr std::array kByLanguage{
    LanguageCodePage{"ja", 932},   LanguageCodePage{"ko", 949},   LanguageCodePage{"th", 874},
    LanguageCodePage{"vi", 1258},  LanguageCodePage{"cs", 1250},  LanguageCodePage{"hr", 1250},
    LanguageCodePage{"hu", 1250},  LanguageCodePage{"pl", 1250},  LanguageCodePage{"ro", 1250},
    LanguageCodePage{"sk", 1250},  LanguageCodePage{"sl", 1250},  LanguageCodePage{"sq", 1250},
    LanguageCodePage{"bs", 1250},  LanguageCodePage{"ru", 1251},  LanguageCodePage{"uk", 1251},
    LanguageCodePage{"be", 1251},  LanguageCodePage{"bg", 1251},  LanguageCodePage{"sr", 1251},
    LanguageCodePage{"mk", 1251},  LanguageCodePage{"kk", 1251},  LanguageCodePage{"el", 1253},
    LanguageCodePage{"tr", 1254},  LanguageCodePage{"az", 1254},  LanguageCodePage{"he", 1255},
    LanguageCodePage{"ar", 1256},  LanguageCodePage{"fa", 1256},  LanguageCodePage{"ur", 1256},
    LanguageCodePage{"et", 1257},  LanguageCodePage{"lv", 1257},  LanguageCodePage{"lt", 1257},
};

constexpr int kDefaultCodePage = 1252;

}  // namespace

bool IsSupportedCodePage(int codePage) {
    return std::find(kSupportedCodePages.begin(), kSupportedCodePages.end(), codePage) != kSupportedCodePages.end();
}

int CodePageForLocale(std::string_view localeName) {
    // "sr_RS.UTF-8@latin" gives language "sr", territory "RS" and modifier "latin". For "C"
    // nothing is found, so substr takes the whole name and the other two stay empty.
    const std::size_t languageEnd = localeName.find_first_of("_.@");
    const std::string_view language = localeName.substr(0, languageEnd);
    std::string_view territory;
    if (languageEnd != std::string_view::npos && localeName[languageEnd] == '_') {
        const std::string_view rest = localeName.substr(languageEnd + 1);
        territory = rest.substr(0, rest.find_first_of(".@"));
    }
    const std::size_t at = localeName.find('@');
    const std::string_view modifier = at == std::string_view::npos ? "" : localeName.substr(at + 1);

    // zh_TW gives 950; zh_CN, or zh with no territory, gives 936.
    if (language == "zh") {
        return territory == "TW" || territory == "HK" || territory == "MO" ? 950 : 936;
    }
    // Serbian in Latin script uses the Central European page.
    if (language == "sr" && modifier == "latin") return 1250;
    // The table lists sr as 1251, so this lookup must come after the Latin case.
    for (const auto& entry : kByLanguage) {
        if (entry.language == language) return entry.codePage;
    }
    // Reached by "C", "en_US" and an empty name.
    return kDefaultCodePage;
}

}  // namespace textsearch
