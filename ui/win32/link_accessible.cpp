/*
 * Answers a request for a window's accessible object with a wrapper around the system's standard
 * one. AnswerLinkObjectRequest loads the accessibility library, has it create the standard object,
 * wraps that in LinkAccessible and returns the wrapper encoded as a message result. The wrapper
 * changes role, state and default action for the link itself and forwards the other accessibility
 * questions. Its default action comes back to the window as a posted kLinkDefaultAction. A result
 * of 0 means that no object was made, and the window's usual handling should go on.
 */
#include "link_accessible.h"

#include <oleacc.h>

#include <atomic>
#include <new>

namespace textsearch::ui {

namespace {

using CreateStdAccessibleObjectFunction = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using LresultFromObjectFunction = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);

// The system's accessibility library, loaded from the system folder the
// first time assistive technology asks and kept for the life of the process
// (objects it made may be held by a client at any time).
HMODULE AccessibilityLibrary() {
    HMODULE library = nullptr;
    // Succeeds only when the library is already loaded, and then pins it so that it cannot be
    // unloaded.
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, L"oleacc.dll", &library)) return library;
    if (LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32) == nullptr) return nullptr;
    // Loaded just now, so the same call finds it and pins it.
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, L"oleacc.dll", &library) ? library : nullptr;
}

// Questions about the object itself carry CHILDID_SELF as a VT_I4; the overrides below hand other
// children to the standard object.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The standard object of the link's client, with the role, state and
// default action of a link.
class LinkAccessible final : public IAccessible, public IOleWindow {
public:
    // Takes over the caller's one reference to the standard object and gives it up in the
    // destructor.
    LinkAccessible(HWND link, IAccessible* standard) : link_(link), standard_(standard) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) return E_POINTER;
        // IUnknown is a base of both interfaces, so the cast has to name one. Going through
        // IAccessible each time gives the same IUnknown pointer for the same object, as COM
        // identity requires.
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
        } else if (id == __uuidof(IOleWindow)) {
            *object = static_cast<IOleWindow*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the member no longer exists after the delete.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        if (window == nullptr) return E_POINTER;
        *window = link_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IDispatch: the standard object's, which describes IAccessible.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return standard_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override {
        return standard_->Invoke(member, id, locale, flags, parameters, result, exception, badArgument);
    }

    // IAccessible: what makes it a link.
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!IsSelf(child)) return standard_->get_accRole(child, role);
        if (role == nullptr) return E_POINTER;
        // The caller's VARIANT may hold leftovers; it is initialised, not cleared, so nothing in
        // it is freed.
        VariantInit(role);
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_LINK;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const HRESULT result = standard_->get_accState(child, state);
        // The bit is added to what the standard object reports, so its other states remain. The
        // output is read only after the call succeeded and gave an integer.
        if (SUCCEEDED(result) && IsSelf(child) && state->vt == VT_I4) state->lVal |= STATE_SYSTEM_LINKED;
        return result;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!IsSelf(child)) return standard_->get_accDefaultAction(child, action);
        // The string is allocated for the caller, who frees it; a failed allocation is reported
        // instead of returning success with a null string.
        if (action == nullptr) return E_POINTER;
        *action = SysAllocString(L"Jump");
        return *action != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!IsSelf(child)) return standard_->accDoDefaultAction(child);
        // A client may keep this object longer than the label's window exists.
        if (!IsWindow(link_)) return E_FAIL;
        // Posted, not sent: the client gets its answer at once, and the click handler runs later
        // from the window's message loop, where an error box or a slow handler does not hold the
        // client up.
        return PostMessageW(link_, kLinkDefaultAction, 0, 0) ? S_OK : E_FAIL;
    }

    // IAccessible: the standard answers.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return standard_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return standard_->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

private:
    // Private, so the object cannot live on the stack or be deleted from outside; Release ends it.
    ~LinkAccessible() { standard_->Release(); }

    // Not owned, and it may name a window that is already gone.
    HWND link_;
    IAccessible* standard_;  // owned: one reference
    // Starts at 1 for the creator, who must call Release once.
    std::atomic<ULONG> references_{1};
};

}  // namespace

LRESULT AnswerLinkObjectRequest(HWND link, WPARAM wParam, LPARAM lParam) {
    // The object identifier is a signed 32-bit value, and OBJID_CLIENT is -4. Cutting both sides
    // to LONG makes them match whether the 64-bit lParam arrived with its upper half filled with
    // ones or with zeros.
    if (static_cast<LONG>(lParam) != static_cast<LONG>(OBJID_CLIENT)) return 0;
    const HMODULE library = AccessibilityLibrary();
    if (library == nullptr) return 0;
    const auto createStandard = reinterpret_cast<CreateStdAccessibleObjectFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "CreateStdAccessibleObject")));
    const auto lresultFromObject = reinterpret_cast<LresultFromObjectFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "LresultFromObject")));
    // With either function missing, the caller falls back to the static control's own answer.
    if (createStandard == nullptr || lresultFromObject == nullptr) return 0;
    IAccessible* standard = nullptr;
    if (FAILED(createStandard(link, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard))))
        return 0;
    // The nothrow form turns lack of memory into a null pointer, so no exception leaves through
    // the window procedure.
    auto* object = new (std::nothrow) LinkAccessible(link, standard);
    if (object == nullptr) {
        // No wrapper took over the reference, so it has to be given back here.
        standard->Release();
        return 0;
    }
    // wParam comes from the request and is passed on unchanged, since the encoding of the result
    // depends on it.
    const LRESULT answer = lresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
    object->Release();  // the answer holds its own reference
    return answer;
}

}  // namespace textsearch::ui
