/*
 * Supplies the menu's captions from two places: fixed words for the hit items, and a Qt catalogue
 * loaded by the first lookup.
 */
#include "menu_words.h"

#include <QLibraryInfo>

#include "hit_words.h"

namespace textsearch::ui {

namespace {

// Qt's catalogue for its read-only and editable text boxes, whose menus
// hold Copy and Select All.
constexpr char kTextBoxContext[] = "QWidgetTextControl";

QString Own(std::u16string_view words) { return QString::fromUtf16(words.data(), words.size()); }

}  // namespace

QString MenuWords::QtWords(const char* source) {
    if (!looked_) {
        // Set before the load, so a missing catalogue is searched for and warned about once, not
        // at each menu.
        looked_ = true;
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!qtChinese_.load(QStringLiteral("qtbase_zh_CN"), folder)) {
            qWarning("Qt's Chinese translations (qtbase_zh_CN.qm, Debian's qt6-translations-l10n) are not in %s: "
                     "the results box's menu says Copy and Select All in English",
                     qUtf8Printable(folder));
        }
    }
    const QString translated = qtChinese_.translate(kTextBoxContext, source);
    // translate gives an empty string for an unknown source and for a catalogue that failed to
    // load.
    return translated.isEmpty() ? QString::fromLatin1(source) : translated;
}

// The source text is the lookup key, ampersand included.
QString MenuWords::Copy() { return QtWords("&Copy"); }
QString MenuWords::SelectAll() { return QtWords("Select All"); }
QString MenuWords::OpenHit() { return Own(kOpenHitWords); }
QString MenuWords::ShowHitInFolder() { return Own(kShowHitInFolderWords); }

}  // namespace textsearch::ui
