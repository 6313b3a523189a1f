/*
 * Cuts the name at the first dot or at sign, so "de_DE.UTF-8" becomes "de_DE", and has QLocale
 * turn the rest into a language and its English name.
 */
#include "platform/display/locale_names.h"

#include <QLocale>

std::wstring EnglishLanguageName(const std::string& localeName) {
    // "ll_CC.codeset@modifier": the language and country are what name the language.
    const std::string base = localeName.substr(0, localeName.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX") return {};
    const QLocale::Language language = QLocale(QString::fromStdString(base)).language();
    if (language == QLocale::C || language == QLocale::AnyLanguage) return {};
    return QLocale::languageToString(language).toStdWString();
}
