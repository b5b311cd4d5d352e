/*
 * Picks the locale in two steps: a case-insensitive match of the name against Qt's English
 * language names, then, among that language's locales, the first whose AM and PM texts both equal
 * the given ones exactly. If no locale matches both texts, the language's default locale is used.
 */
#include "editor/window/picker_locale.h"

#include <QString>

namespace orlavo::editor {

QLocale pickerLocale(std::u16string_view languageName, std::u16string_view am,
                     std::u16string_view pm) {
    const QString name =
        QString::fromUtf16(languageName.data(), static_cast<qsizetype>(languageName.size()));
    QLocale::Language language = QLocale::AnyLanguage;
    // The loop starts after C so the C pseudo-language never matches, and the first equal name
    // wins.
    for (int value = QLocale::C + 1; value <= QLocale::LastLanguage; ++value) {
        const auto candidate = static_cast<QLocale::Language>(value);
        if (QLocale::languageToString(candidate).compare(name, Qt::CaseInsensitive) == 0) {
            language = candidate;
            break;
        }
    }
    if (language == QLocale::AnyLanguage) return QLocale::c();
    const QString amText = QString::fromUtf16(am.data(), static_cast<qsizetype>(am.size()));
    const QString pmText = QString::fromUtf16(pm.data(), static_cast<qsizetype>(pm.size()));
    for (const QLocale& locale :
         QLocale::matchingLocales(language, QLocale::AnyScript, QLocale::AnyTerritory)) {
        if (locale.amText() == amText && locale.pmText() == pmText) return locale;
    }
    return QLocale(language);
}

}  // namespace orlavo::editor
