// The face the window's text is drawn in, and its fonts in that face.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace textsearch::ui {

// The face the window was designed with.
inline constexpr wchar_t kDesignFace[] = L"宋体";

// "宋体" wherever the system has it. Where it has not (a Windows without the
// Simplified Chinese fonts, a Wine prefix without a Chinese font set up),
// the system would draw the captions in a face without their glyphs: then
// the first installed face that has a glyph for every character of
// `captions`, of the other Song and Hei faces of Simplified Chinese Windows
// first, then of every face that covers GB2312; "宋体" still when none has
// them all.
std::wstring FormFaceName(std::initializer_list<std::wstring_view> captions);

// A font of the window's kind in `face`, `height` (as CreateFontW takes it)
// high; the caller deletes it.
HFONT CreateFormFont(const std::wstring& face, int height, bool italic, bool underline);

}  // namespace textsearch::ui
