// The strict UTF-8 and code-page conversions on Windows: MultiByteToWideChar
// with code page 65001 and MB_ERR_INVALID_CHARS, and with the ANSI code page
// and no flags.
#include <windows.h>

#include <climits>
#include <memory>

#include "text/code_page_traits.h"
#include "text/decoding.h"
#include "textsearch/errors.h"

namespace textsearch {

namespace {

// The system converts at most INT_MAX bytes a call; longer input goes in
// pieces that end where a character ends, found by `PieceEnd`.
template <typename PieceEnd>
bool Convert(UINT codePage, DWORD flags, const unsigned char* bytes, std::size_t size, std::u16string& out,
             PieceEnd pieceEnd) {
    out.clear();
    constexpr std::size_t kMostPerCall = std::size_t{1} << 30;
    std::size_t done = 0;
    while (done < size) {
        std::size_t piece = size - done;
        if (piece > kMostPerCall) piece = pieceEnd(bytes + done, kMostPerCall);
        const auto* from = reinterpret_cast<const char*>(bytes + done);
        const int units = MultiByteToWideChar(codePage, flags, from, static_cast<int>(piece), nullptr, 0);
        if (units == 0) return false;
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(units));
        MultiByteToWideChar(codePage, flags, from, static_cast<int>(piece), reinterpret_cast<LPWSTR>(&out[at]), units);
        done += piece;
    }
    return true;
}

}  // namespace

void DecodeStrictUtf8(const unsigned char* bytes, std::size_t size, std::u16string& out) {
    auto utf8PieceEnd = [](const unsigned char* p, std::size_t n) {
        std::size_t end = n;
        while (end > 0 && (p[end] & 0xC0) == 0x80) --end;  // not inside a sequence
        return end > 0 ? end : n;
    };
    if (!Convert(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, size, out, utf8PieceEnd)) out.clear();
}

// The system's own conversion needs no state; only the page is kept.
class Decoder::HostConverter {
public:
    explicit HostConverter(int codePage)
        : page_(static_cast<UINT>(codePage) == GetACP() ? CP_ACP : static_cast<UINT>(codePage)) {}
    UINT Page() const { return page_; }

private:
    UINT page_;
};

Decoder::Decoder(int codePage) : codePage_(codePage), converter_(std::make_unique<HostConverter>(codePage)) {}

Decoder::~Decoder() = default;

void Decoder::OpenConverter() {}  // the system's, open from the start

void Decoder::DecodeCodePage(const unsigned char* bytes, std::size_t size, std::u16string& out) {
    const int codePage = codePage_;
    auto codePagePieceEnd = [codePage](const unsigned char* p, std::size_t n) {
        const std::size_t end = CodePageCut(TraitsOfCodePage(codePage), p, n);
        return end > 0 ? end : n;
    };
    const UINT page = converter_->Page();
    if (!Convert(page, 0, bytes, size, out, codePagePieceEnd) && size > 0) {
        throw Exception(u"Code page conversion failed");
    }
}

}  // namespace textsearch
