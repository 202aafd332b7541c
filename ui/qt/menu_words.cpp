#include "menu_words.h"

#include <QLibraryInfo>
#include <QTranslator>

#include "hit_words.h"

namespace textsearch::ui {

namespace {

// Qt's catalogue for its read-only and editable text boxes, whose menus
// hold Copy and Select All.
constexpr char kTextBoxContext[] = "QWidgetTextControl";

// The window is Chinese under every locale, so its menu takes the Chinese
// catalogue, not the locale's. The catalogue serves the menu alone: Qt's
// other words (the error box's button) stay as they were.
const QTranslator& QtChinese() {
    static QTranslator translator;
    static const bool loaded = [] {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        const bool found = translator.load(QStringLiteral("qtbase_zh_CN"), folder);
        if (!found) {
            qWarning("Qt's Chinese translations (qtbase_zh_CN.qm, Debian's qt6-translations-l10n) are not in %s: "
                     "the results box's menu says Copy and Select All in English",
                     qUtf8Printable(folder));
        }
        return found;
    }();
    static_cast<void>(loaded);
    return translator;
}

QString QtWords(const char* source) {
    const QString translated = QtChinese().translate(kTextBoxContext, source);
    return translated.isEmpty() ? QString::fromLatin1(source) : translated;
}

QString Own(std::u16string_view words) { return QString::fromUtf16(words.data(), words.size()); }

}  // namespace

QString CopyWords() { return QtWords("&Copy"); }
QString SelectAllWords() { return QtWords("Select All"); }
QString OpenHitWords() { return Own(kOpenHitWords); }
QString ShowHitInFolderWords() { return Own(kShowHitInFolderWords); }

}  // namespace textsearch::ui
