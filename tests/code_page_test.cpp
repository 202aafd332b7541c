/*
 * Checks which Windows code page a locale name leads to, and which code page numbers are
 * supported.
 */
#include <gtest/gtest.h>

#include "textsearch/code_page.h"

namespace textsearch {
namespace {

TEST(CodePage, LocaleImpliesTheWindowsAnsiCodePage) {
    struct Case { const char* locale; int codePage; };
    // The language and region pick the page here: zh_HK.Big5 gives 950, en_US.UTF-8 gives 1252. A
    // modifier can matter: sr_RS gives 1251, sr_RS@latin 1250.
    const Case cases[] = {
        {"zh_CN.UTF-8", 936}, {"zh_SG", 936},          {"zh_TW.UTF-8", 950}, {"zh_HK.Big5", 950},
        {"zh_MO", 950},       {"ja_JP.UTF-8", 932},    {"ko_KR.EUC-KR", 949}, {"th_TH", 874},
        {"vi_VN", 1258},      {"pl_PL.UTF-8", 1250},   {"cs_CZ", 1250},      {"sr_RS@latin", 1250},
        {"ru_RU.UTF-8", 1251}, {"uk_UA", 1251},        {"sr_RS", 1251},      {"el_GR", 1253},
        {"tr_TR", 1254},      {"az_AZ", 1254},         {"he_IL", 1255},      {"ar_EG.UTF-8", 1256},
        {"fa_IR", 1256},      {"lt_LT", 1257},         {"en_US.UTF-8", 1252}, {"de_DE@euro", 1252},
        {"C", 1252},          {"POSIX", 1252},         {"C.UTF-8", 1252},    {"", 1252},
    };
    for (const Case& c : cases) EXPECT_EQ(CodePageForLocale(c.locale), c.codePage) << c.locale;
}

TEST(CodePage, SupportedSet) {
    for (int cp : {1252, 936, 950, 932, 949, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258, 874}) {
        EXPECT_TRUE(IsSupportedCodePage(cp)) << cp;
    }
    // 1249 and 1259 lie just outside 1250 to 1258, so a range check that is one off at either end
    // fails here.
    for (int cp : {0, 65001, 437, 1249, 1259, 54936}) EXPECT_FALSE(IsSupportedCodePage(cp)) << cp;
}

}  // namespace
}  // namespace textsearch
