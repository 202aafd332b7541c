// ICU's code-page converters, which the decodings on POSIX hosts go
// through, loaded when one is first needed: a run that decodes no legacy
// code page (the smallest search, a file read as ASCII or UTF-8) never
// pays for loading ICU and its data. Each object holds its own reference
// to the library, so that nothing is shared beyond what the system's
// loader itself keeps.
#pragma once

#include <unicode/ucnv.h>

#include <string>

namespace textsearch {

class IcuConverters {
public:
    // Loads ICU's common library, of the version the engine was built
    // with. Fails with Exception naming `codePage` (the page that needs
    // it) and the loader's reason when the library or one of its
    // functions is missing.
    explicit IcuConverters(int codePage);
    ~IcuConverters();
    IcuConverters(const IcuConverters&) = delete;
    IcuConverters& operator=(const IcuConverters&) = delete;

    // ICU's functions of the same names.
    decltype(&ucnv_open) open = nullptr;
    decltype(&ucnv_close) close = nullptr;
    decltype(&ucnv_resetToUnicode) resetToUnicode = nullptr;
    decltype(&ucnv_toUnicode) toUnicode = nullptr;

private:
    void* library_ = nullptr;
};

}  // namespace textsearch
