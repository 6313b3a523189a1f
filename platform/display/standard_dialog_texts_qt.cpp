#include "platform/display/standard_dialog_texts_qt.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qtview {

void InstallStandardDialogTexts(QApplication& app) {
    // Without a translation for the locale (or its package) the English texts stay.
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else delete translator;
}

}  // namespace qtview
