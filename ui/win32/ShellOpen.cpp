/*
 * Passes the request to ShellExecuteW, whose return value is an error code up to 32 and means
 * success above that.
 */
#include "ShellOpen.h"

#include <windows.h>
#include <shellapi.h>

#include "textsearch/runtime.h"
#include "wide.h"

namespace textsearch::ui {

bool ShellOpen(const std::u16string& FileName, const std::u16string& Params, int ShowCmd) {
    const std::u16string folder(ExtractFilePath(FileName));
    const HINSTANCE result =
        ShellExecuteW(GetActiveWindow(), nullptr, Wide(FileName), Wide(Params), Wide(folder), ShowCmd);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace textsearch::ui
