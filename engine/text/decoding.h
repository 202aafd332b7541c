// Turning a file's bytes into UTF-16 text: the choice of decoding from the
// byte-order mark and the UTF-8 setting, and the decodings themselves.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace textsearch {

enum class Decoding { Utf16LittleEndian, Utf16BigEndian, StrictUtf8, AnsiCodePage };

struct DecodingChoice {
    Decoding decoding;
    std::size_t markLength;  // bytes of the mark to skip
};

// With `useUtf8` set: strict UTF-8, skipping EF BB BF when present. Otherwise
// the first mark that the bytes begin with in full (FF FE, FE FF, EF BB BF),
// else the ANSI code page with nothing skipped.
DecodingChoice ChooseDecoding(const unsigned char* bytes, std::size_t size, bool useUtf8);

// Decodes bytes with one legacy code page standing for the ANSI code page.
// It holds the host's converter for that page, opened when the page's bytes
// are first decoded, so whoever decodes (a matcher, one text loading) keeps
// a decoder of its own: nothing is shared.
class Decoder {
public:
    // `codePage` must be supported.
    explicit Decoder(int codePage);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    int CodePage() const { return codePage_; }

    // Replaces `out` with the decoded text. UTF-16 takes every whole pair as
    // it is (a last odd byte is ignored); strict UTF-8 gives the empty text
    // when any part is ill-formed; the code page never fails (invalid bytes
    // become substitute characters). A zero byte always becomes U+0000.
    void Decode(Decoding decoding, const unsigned char* bytes, std::size_t size, std::u16string& out);

    // The code page's conversion alone. Fails with Exception when the host
    // has no converter for the page (on POSIX hosts: ICU cannot be loaded).
    void DecodeCodePage(const unsigned char* bytes, std::size_t size, std::u16string& out);

    // Opens the host's converter now, where the host opens one (POSIX: ICU
    // loaded, whose data maps tens of megabytes), rather than at the first
    // decoding: a search under a limit of address space does it before its
    // threads' stacks take the room. Fails as DecodeCodePage would.
    void OpenConverter();

private:
    class HostConverter;
    int codePage_;
    std::unique_ptr<HostConverter> converter_;
};

// The host's strict UTF-8 conversion beneath Decode.
void DecodeStrictUtf8(const unsigned char* bytes, std::size_t size, std::u16string& out);

}  // namespace textsearch
