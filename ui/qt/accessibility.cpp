#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>

#include "FileDropPan.h"
#include "link_label.h"

namespace textsearch::ui {

namespace {

// A link: named by its caption, pressed as a click presses it.
class TLinkLabelAccessible : public QAccessibleWidget {
public:
    explicit TLinkLabelAccessible(TLinkLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return Label()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction()) Label()->click();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TLinkLabel* Label() const { return static_cast<TLinkLabel*>(widget()); }
};

QAccessibleInterface* OwnWidgets(const QString& className, QObject* object) {
    if (className == QLatin1StringView(TAIFileDropPan::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Pane);
    }
    if (className == QLatin1StringView(TLinkLabel::staticMetaObject.className())) {
        return new TLinkLabelAccessible(static_cast<TLinkLabel*>(object));
    }
    return nullptr;
}

}  // namespace

void InstallAccessibleFactories() { QAccessible::installFactory(OwnWidgets); }

}  // namespace textsearch::ui
