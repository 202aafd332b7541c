// The strict UTF-8 and code-page conversions on POSIX hosts, the latter over
// ICU's "windows-NNN" converters, opened when the first bytes of the page
// are decoded.
#include <memory>
#include <string>

#include "text/decoding.h"
#include "text/icu_converters_posix.h"
#include "textsearch/errors.h"
#include "textsearch/host_path.h"
#include "unicode/utf8.h"

namespace textsearch {

class Decoder::HostConverter {
public:
    explicit HostConverter(int codePage) : icu_(codePage) {
        UErrorCode status = U_ZERO_ERROR;
        const std::string name = "windows-" + std::to_string(codePage);
        converter_ = icu_.open(name.c_str(), &status);
        if (U_FAILURE(status)) {
            converter_ = nullptr;
            // The 8 characters of "windows-" are dropped, leaving the page number. As the
            // constructor throws, ~HostConverter does not run, but icu_ is already built and is
            // destroyed.
            throw Exception(u"No converter for code page " + TextFromHostBytes(name.substr(8)));
        }
    }
    ~HostConverter() { icu_.close(converter_); }
    HostConverter(const HostConverter&) = delete;
    HostConverter& operator=(const HostConverter&) = delete;

    const IcuConverters& Icu() const { return icu_; }
    UConverter* Get() const { return converter_; }

private:
    // Must stay a member of its own object: members are destroyed after the destructor's body, so
    // `close` is called while the library is still held.
    IcuConverters icu_;
    UConverter* converter_;
};

Decoder::Decoder(int codePage) : codePage_(codePage) {}

Decoder::~Decoder() = default;

void DecodeStrictUtf8(const unsigned char* bytes, std::size_t size, std::u16string& out) {
    out.clear();
    // Enough for any input: sequences of one to three bytes give one unit, and four bytes give
    // two.
    out.reserve(size);
    std::size_t i = 0;
    while (i < size) {
        if (bytes[i] < 0x80) {
            out.push_back(bytes[i++]);
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8Sequence(bytes + i, size - i, cp);
        // One bad sequence discards everything decoded before it, so callers never see a partial
        // text.
        if (length == 0) {
            out.clear();
            return;
        }
        AppendUtf16(cp, out);
        i += length;
    }
}

void Decoder::OpenConverter() {
    if (converter_ == nullptr) converter_ = std::make_unique<HostConverter>(codePage_);
}

void Decoder::DecodeCodePage(const unsigned char* bytes, std::size_t size, std::u16string& out) {
    OpenConverter();
    const IcuConverters& icu = converter_->Icu();
    UConverter* converter = converter_->Get();
    // The converter is reused from call to call, so whatever state an earlier text left in it must
    // go first.
    icu.resetToUnicode(converter);
    // These code pages give at most one code unit per byte.
    out.resize(size + 1);
    const char* source = reinterpret_cast<const char*>(bytes);
    const char* const sourceEnd = source + size;
    std::size_t written = 0;
    for (;;) {
        // Worked out anew each round because the resize below may move the buffer; that is why
        // progress is kept as the count `written` and not as a pointer.
        UChar* target = reinterpret_cast<UChar*>(out.data()) + written;
        UChar* const targetEnd = reinterpret_cast<UChar*>(out.data()) + out.size();
        UErrorCode status = U_ZERO_ERROR;
        // The `true` marks the end of input, so a lead byte left alone at the end is settled now
        // and not held for another call. ICU advances `source` and `target` as it goes.
        icu.toUnicode(converter, &target, targetEnd, &source, sourceEnd, nullptr, true, &status);
        written = static_cast<std::size_t>(target - reinterpret_cast<UChar*>(out.data()));
        // Nothing is lost on overflow: the next round goes on from `source` and `written`. The
        // first size is at least 1, so doubling it does make room.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(out.size() * 2);
            continue;
        }
        if (U_FAILURE(status)) throw Exception(u"Code page conversion failed");
        break;
    }
    out.resize(written);
}

}  // namespace textsearch
