// A panel that takes files and folders dropped from the shell and hands
// their full paths to its owner through OnDragFile. It holds child controls;
// their notifications go on to the panel's parent, as if they were its own.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace textsearch::ui {

using TStringList = std::vector<std::u16string>;

class TAIFileDropPan;

// Called once per drop with the panel and its own FileList.
using TDragFileEvent = std::function<void(TAIFileDropPan* Sender, const TStringList& FileList)>;

// A window message as the handler sees it; Result is what the window answers.
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

class TAIFileDropPan {
public:
    // Makes the panel's window as a child of `AOwner` and registers it as a
    // drop target. Fails with "Control '' has no parent window" when
    // `AOwner` is no window.
    explicit TAIFileDropPan(HWND AOwner);
    // Withdraws the registration while the window is still there.
    ~TAIFileDropPan();
    TAIFileDropPan(const TAIFileDropPan&) = delete;
    TAIFileDropPan& operator=(const TAIFileDropPan&) = delete;

    const TDragFileEvent& OnDragFile() const { return FDragFileEvent; }
    void SetOnDragFile(TDragFileEvent handler) { FDragFileEvent = std::move(handler); }

    bool AcceptFile() const { return FAcceptFile; }
    // Registers the window as a drop target (true) or withdraws it (false).
    void WriteAcceptFile(bool value);

    HWND Handle = nullptr;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // WM_DROPFILES: every dropped item's full path, whole and in the drop's
    // order, goes into FileList; the drop is released, then OnDragFile runs
    // (a failure of it goes to the error box). The result stays 0.
    void WithDropFIles(TMessage& Message);

    TStringList FileList;

private:
    void Paint();

    TDragFileEvent FDragFileEvent;
    bool FAcceptFile = false;
};

}  // namespace textsearch::ui
