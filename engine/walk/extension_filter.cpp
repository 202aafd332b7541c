/*
 * Lower-cases the filter once, then looks for each name's lower-cased extension in it as a plain
 * substring, so "a.C" passes the filter "*.cpp".
 */
#include "walk/extension_filter.h"

#include "textsearch/runtime.h"

namespace textsearch {

namespace {

constexpr std::u16string_view kCatchAll = u"*.*";

}  // namespace

ExtensionFilter::ExtensionFilter(std::u16string_view filterText)
    : lowered_(LowerCase(filterText)), passesAll_(Pos(kCatchAll, lowered_) > 0) {}

bool ExtensionFilter::Passes(std::u16string_view name, std::u16string& scratch) const {
    scratch.assign(ExtractFileExt(name));
    LowerCaseInPlace(scratch);
    return Pos(scratch, lowered_) > 0 || passesAll_;
}

}  // namespace textsearch
