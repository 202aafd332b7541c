/*
 * Chooses a face by asking GDI what is installed and, when the design's face is missing, which
 * substitute can draw the captions. FormFaceName gathers candidates in order of preference through
 * InstalledFaces and takes the first that passes HasGlyphsFor. One screen device context serves
 * all the queries and is released at the end.
 */
#include "form_face.h"

#include <windows.h>

#include <vector>

namespace textsearch::ui {

namespace {

// After 宋体: the faces a Simplified Chinese Windows has, by both names.
constexpr const wchar_t* kChineseFaces[] = {L"SimSun", L"新宋体", L"NSimSun", L"微软雅黑", L"Microsoft YaHei",
                                            L"黑体", L"SimHei"};

// GDI calls this for each match, with the address of the caller's vector in faces. The same name
// may be added more than once.
int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM faces) {
    // "@" faces are the vertical forms of the same fonts.
    if (font->lfFaceName[0] != L'@') reinterpret_cast<std::vector<std::wstring>*>(faces)->emplace_back(font->lfFaceName);
    // A result other than 0 keeps the enumeration going.
    return 1;
}

// Every installed face name that `pattern` matches (its charset and name).
std::vector<std::wstring> InstalledFaces(HDC dc, BYTE charset, const wchar_t* name) {
    // An empty face name in the pattern matches the families of the given charset; lstrcpynW cuts
    // a longer name to LF_FACESIZE - 1 characters and ends it with a null.
    LOGFONTW pattern{};
    pattern.lfCharSet = charset;
    if (name != nullptr) lstrcpynW(pattern.lfFaceName, name, LF_FACESIZE);
    std::vector<std::wstring> faces;
    EnumFontFamiliesExW(dc, &pattern, &CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
    return faces;
}

bool IsInstalled(HDC dc, const wchar_t* face) { return !InstalledFaces(dc, DEFAULT_CHARSET, face).empty(); }

bool HasGlyphsFor(HDC dc, const std::wstring& face, std::initializer_list<std::wstring_view> captions) {
    constexpr int kAnyHeight = -16;  // glyphs do not depend on it
    const HFONT font = CreateFormFont(face, kAnyHeight, false, false);
    const HGDIOBJ before = SelectObject(dc, font);
    bool all = true;
    std::vector<WORD> glyphs;
    for (const std::wstring_view caption : captions) {
        glyphs.assign(caption.size(), 0);
        if (GetGlyphIndicesW(dc, caption.data(), static_cast<int>(caption.size()), glyphs.data(),
                             GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
            all = false;
            break;
        }
        // The flag above makes GDI report a missing character as 0xFFFF, and one such glyph rules
        // the face out.
        for (const WORD glyph : glyphs) all = all && glyph != 0xFFFF;
    }
    SelectObject(dc, before);
    DeleteObject(font);
    return all;
}

}  // namespace

std::wstring FormFaceName(std::initializer_list<std::wstring_view> captions) {
    const HDC screen = GetDC(nullptr);
    // Set in advance, so it remains the answer when no candidate fits.
    std::wstring chosen = kDesignFace;
    if (!IsInstalled(screen, kDesignFace)) {
        std::vector<std::wstring> candidates;
        for (const wchar_t* face : kChineseFaces)
            if (IsInstalled(screen, face)) candidates.emplace_back(face);
        // These may repeat faces from the list above, which costs another check but does not
        // change which one comes first.
        for (std::wstring& face : InstalledFaces(screen, GB2312_CHARSET, nullptr)) candidates.push_back(std::move(face));
        for (const std::wstring& face : candidates) {
            if (HasGlyphsFor(screen, face, captions)) {
                chosen = face;
                break;
            }
        }
    }
    ReleaseDC(nullptr, screen);
    return chosen;
}

HFONT CreateFormFont(const std::wstring& face, int height, bool italic, bool underline) {
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, italic, underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

}  // namespace textsearch::ui
