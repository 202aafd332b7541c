#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "textsearch/host_path.h"
#include "output.h"

namespace textsearch::cli {

namespace {

// The console behind a stream, or null when the stream goes elsewhere.
HANDLE ConsoleOf(std::FILE* stream) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

void PrepareStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void WriteText(std::FILE* stream, std::u16string_view text) {
    if (const HANDLE console = ConsoleOf(stream)) {
        std::fflush(stream);
        DWORD written;
        WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const std::string bytes = HostBytesFromText(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

}  // namespace textsearch::cli
