// The words of the results box's menu, in the window's language (Simplified
// Chinese), as the desktop's own menus say them.
#pragma once

#include <QString>

namespace textsearch::ui {

// Copy and Select All as Qt's own text boxes say them in Simplified Chinese,
// from Qt's translations (Debian's qt6-translations-l10n). Where those are
// not installed, Qt's English words, and a warning on the first call.
QString CopyWords();
QString SelectAllWords();

// The box's own items: open the hit, open its folder with it selected.
QString OpenHitWords();
QString ShowHitInFolderWords();

}  // namespace textsearch::ui
