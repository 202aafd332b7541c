// A panel that takes files and folders dropped from the desktop and hands
// their full paths to its owner through OnDragFile.
#pragma once

#include <QFrame>
#include <QStringList>
#include <functional>

class QObject;

namespace textsearch::ui {

// Called once per drop with the panel and its own FileList.
using TDragFileEvent = std::function<void(QObject* Sender, const QStringList& FileList)>;

class TAIFileDropPan : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool AcceptFile READ AcceptFile WRITE WriteAcceptFile)

public:
    explicit TAIFileDropPan(QWidget* AOwner);

    const TDragFileEvent& OnDragFile() const { return FDragFileEvent; }
    void SetOnDragFile(TDragFileEvent handler) { FDragFileEvent = std::move(handler); }

    bool AcceptFile() const { return FAcceptFile; }
    // Takes drops (true) or refuses them (false).
    void WriteAcceptFile(bool value);
    // The name the form description's property setter uses.
    void setAcceptFile(bool value) { WriteAcceptFile(value); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    // Collects every dropped item's full path in FileList, in the drop's
    // order, then calls OnDragFile; a failure of the handler is shown in the
    // error box.
    void dropEvent(QDropEvent* event) override;

    QStringList FileList;

private:
    TDragFileEvent FDragFileEvent;
    bool FAcceptFile = false;
};

}  // namespace textsearch::ui
