/*
 * Turns a failure into the text for an error box and closes that text with a full stop where it
 * needs one.
 */
#include "error_text.h"

#include <new>

#include "textsearch/errors.h"
#include "textsearch/host_path.h"

namespace textsearch::ui {

std::u16string ErrorBoxText(std::u16string_view message) {
    std::u16string text(message);
    // "failed" gains a full stop; text ending in "." or "!" sorts no higher and stays unchanged.
    if (!text.empty() && text.back() > u'.') text += u'.';
    return text;
}

std::u16string FailureMessage(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return EOutOfMemory().Message();
    } catch (const std::exception& e) {
        return TextFromHostBytes(e.what());
    } catch (...) {
        return u"Unknown failure";
    }
}

}  // namespace textsearch::ui
