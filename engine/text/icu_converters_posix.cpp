#include "text/icu_converters_posix.h"

#include <dlfcn.h>

#include <unicode/uvernum.h>

#include <string>
#include <type_traits>

#include "textsearch/errors.h"
#include "textsearch/host_path.h"

// A function's name as the library exports it: ICU's headers rename each
// function with its version ("ucnv_open" stands for "ucnv_open_72").
#define TEXTSEARCH_EXPORTED_NAME_OF(function) TEXTSEARCH_QUOTED(function)
#define TEXTSEARCH_QUOTED(name) #name

namespace textsearch {

namespace {

constexpr const char* kLibrary = "libicuuc.so." U_ICU_VERSION_SHORT;

Exception NoConverter(int codePage, const std::string& why) {
    return Exception(u"No converter for code page " + TextFromHostBytes(std::to_string(codePage)) + u": " +
                     TextFromHostBytes(why));
}

}  // namespace

IcuConverters::IcuConverters(int codePage) {
    // Never unloaded: ICU keeps its converters' data cached for the process,
    // which a decoder made later (every thread's, every text loading) takes
    // again, and which unloading would leave behind.
    library_ = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (library_ == nullptr) {
        const char* reason = dlerror();
        throw NoConverter(codePage, reason != nullptr ? reason : kLibrary);
    }
    const auto find = [this, codePage](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library_, name));
        if (function != nullptr) return;
        dlclose(library_);
        throw NoConverter(codePage, std::string(kLibrary) + " has no " + name);
    };
    find(open, TEXTSEARCH_EXPORTED_NAME_OF(ucnv_open));
    find(close, TEXTSEARCH_EXPORTED_NAME_OF(ucnv_close));
    find(resetToUnicode, TEXTSEARCH_EXPORTED_NAME_OF(ucnv_resetToUnicode));
    find(toUnicode, TEXTSEARCH_EXPORTED_NAME_OF(ucnv_toUnicode));
}

IcuConverters::~IcuConverters() { dlclose(library_); }

}  // namespace textsearch
