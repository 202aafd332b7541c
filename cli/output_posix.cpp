#include <string>

#include "textsearch/host_path.h"
#include "output.h"

namespace textsearch::cli {

void PrepareStandardStreams() {}

void WriteText(std::FILE* stream, std::u16string_view text) {
    const std::string bytes = HostBytesFromText(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

}  // namespace textsearch::cli
