/*
 * Implements a child window that collects the paths of items dropped from the shell and passes
 * them to a handler. The constructor creates the window and turns dropping on; from then on
 * HandleMessage routes WM_DROPFILES to WithDropFIles, which refills FileList before running the
 * handler. It also paints the panel and relays child controls' messages to the parent window.
 */
#include "FileDropPan.h"

#include <shellapi.h>

#include "application.h"
#include "textsearch/errors.h"
#include "window_class.h"

namespace textsearch::ui {

namespace {

constexpr wchar_t kClassName[] = L"TAIFileDropPan";

// The full path of a drop's item `index`, however long: its length first.
std::u16string DroppedPath(HDROP drop, UINT index) {
    // With a null buffer the call returns the length without the terminator, so the buffer gets
    // one more: for C:\a.txt the length is 8 and the buffer 9, and the resize to the 8 characters
    // copied drops the terminator.
    const UINT length = DragQueryFileW(drop, index, nullptr, 0);
    std::u16string path(static_cast<std::size_t>(length) + 1, u'\0');
    path.resize(DragQueryFileW(drop, index, reinterpret_cast<wchar_t*>(path.data()), length + 1));
    return path;
}

}  // namespace

TAIFileDropPan::TAIFileDropPan(HWND AOwner) {
    if (AOwner == nullptr || !IsWindow(AOwner)) throw Exception(u"Control '' has no parent window");
    // The redraw styles repaint the whole panel when its size changes; without them the old edge
    // would stay visible inside a grown panel.
    WindowClass<TAIFileDropPan>::Register(kClassName, LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr,
                                          CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    // A control parent: the dialog keys move into and out of its children.
    CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                    0, 0, 0, 0, AOwner, nullptr, GetModuleHandleW(nullptr), this);
    if (Handle == nullptr) throw Exception(u"Error creating window");
    WriteAcceptFile(true);
}

TAIFileDropPan::~TAIFileDropPan() {
    if (Handle == nullptr) return;  // gone with its parent: nothing to withdraw
    if (FAcceptFile) WriteAcceptFile(false);
    DestroyWindow(Handle);
}

void TAIFileDropPan::WriteAcceptFile(bool value) {
    FAcceptFile = value;
    DragAcceptFiles(Handle, value ? TRUE : FALSE);
}

void TAIFileDropPan::WithDropFIles(TMessage& Message) {
    const auto drop = reinterpret_cast<HDROP>(Message.WParam);
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    FileList.clear();
    // Holds an exception from copying the paths until DragFinish has released the drop, so both
    // outcomes free it. After a failure the handler is not run, and FileList keeps the paths read
    // so far.
    std::exception_ptr failure;
    try {
        for (UINT index = 0; index < count; ++index) FileList.push_back(DroppedPath(drop, index));
    } catch (...) {
        failure = std::current_exception();
    }
    DragFinish(drop);
    if (failure) {
        ShowErrorBox(FailureMessage(failure));
        return;
    }
    if (FDragFileEvent) RunHandler([&] { FDragFileEvent(this, FileList); });
}

void TAIFileDropPan::Paint() {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(Handle, &paint);
    RECT client;
    GetClientRect(Handle, &client);
    DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
    EndPaint(Handle, &paint);
}

LRESULT TAIFileDropPan::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DROPFILES: {
            TMessage drop{message, wParam, lParam, 0};
            WithDropFIles(drop);
            return drop.Result;
        }
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(Handle, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        case WM_PAINT:
            Paint();
            return 0;
        // The children's notifications and colours are the owner's business.
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
            // Sent rather than posted because the child waits for the parent's answer, such as the
            // brush for a colour message.
            return SendMessageW(GetParent(Handle), message, wParam, lParam);
    }
    return DefWindowProcW(Handle, message, wParam, lParam);
}

}  // namespace textsearch::ui
