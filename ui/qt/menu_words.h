// The words of the results box's menu, in the window's language (Simplified
// Chinese), as the desktop's own menus say them.
#pragma once

#include <QString>
#include <QTranslator>

namespace textsearch::ui {

class MenuWords {
public:
    // Copy and Select All as Qt's own text boxes say them in Simplified
    // Chinese, from Qt's translations (Debian's qt6-translations-l10n),
    // read when first asked for. Where those are not installed, Qt's
    // English words, and a warning the first time.
    QString Copy();
    QString SelectAll();

    // The box's own items: open the hit, open its folder with it selected.
    static QString OpenHit();
    static QString ShowHitInFolder();

private:
    QString QtWords(const char* source);

    // The window is Chinese under every locale, so its menu takes the
    // Chinese catalogue, not the locale's; it serves the menu alone: Qt's
    // other words (the error box's button) stay as they were.
    QTranslator qtChinese_;
    bool looked_ = false;  // for the catalogue
};

}  // namespace textsearch::ui
