// The maker's fixed values that both windows show or use.
#pragma once

#include <string_view>

namespace textsearch::ui {

// The maker's home page, opened by the link label.
inline constexpr std::u16string_view kMakerHomePage = u"https://www.example.com/";

}  // namespace textsearch::ui
