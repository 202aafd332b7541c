/*
 * Turns a Windows error code into the system's message without its trailing blanks and full stops,
 * or into a numbered text when nothing is left.
 */
#include <windows.h>

#include <string>

#include "textsearch/system_error_text.h"

namespace textsearch {

std::u16string SystemErrorText(int code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::u16string message;
    if (length > 0 && text != nullptr) message.assign(reinterpret_cast<const char16_t*>(text), length);
    // FormatMessageW allocated this buffer, so LocalFree must release it, after the copy above.
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() <= u' ' || message.back() == u'.')) message.pop_back();
    if (message.empty()) {
        for (const char c : "System error " + std::to_string(code)) message.push_back(static_cast<char16_t>(c));
    }
    return message;
}

}  // namespace textsearch
