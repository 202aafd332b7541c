// libFuzzer target: the fast matcher and the literal path must agree on any
// bytes, search text and settings.
//   input: [flags] [units|chunk] unit*2... file bytes...
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "textsearch/code_page.h"
#include "differential.h"

namespace {

std::string ScratchPath() {
    static const std::string path = "/tmp/textsearch-fuzz-" + std::to_string(getpid());
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    textsearch::testing::DifferentialCase c;
    c.useUtf8 = data[0] & 1;
    c.ignoreCase = data[0] & 2;
    const auto codePages = textsearch::SupportedCodePages();
    c.codePage = codePages[(data[0] >> 2) % codePages.size()];
    const std::size_t units = data[1] % 8;
    // Small pieces put the file's cuts everywhere; 0 reads it whole.
    const std::size_t chunks[] = {0, 4, 5, 7, 16, 64, 0, 0};
    c.chunkBytes = chunks[data[1] / 8 % 8];
    // The top bit: three threads search the file in blocks of 1 to 8 bytes.
    c.blockBytes = data[0] & 0x80 ? 1 + (data[1] >> 6) * 2 + (data[0] >> 6 & 1) : 0;
    std::size_t at = 2;
    for (std::size_t i = 0; i < units && at + 1 < size; ++i, at += 2) {
        c.searchText += static_cast<char16_t>(data[at] | data[at + 1] << 8);
    }
    c.bytes.assign(reinterpret_cast<const char*>(data + at), size - at);
    const auto outcome = textsearch::testing::DecideBothWays(c, ScratchPath());
    if (outcome.fast != outcome.literal) {
        std::fprintf(stderr, "fast=%d literal=%d\n", outcome.fast, outcome.literal);
        std::abort();
    }
    return 0;
}
