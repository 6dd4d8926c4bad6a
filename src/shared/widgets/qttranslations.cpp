/*
 * Sets the default locale to Chinese (China) and installs Qt's own Chinese translation, loaded
 * from the translations folder of the Qt installation.
 */
#include "shared/widgets/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool LoadQtChineseTranslations()
{
    // The locale is set even when no application exists, so locale-dependent formatting follows it
    // whatever this returns.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* app = QCoreApplication::instance();
    if (app == nullptr)
        return false;
    // Owned by the application: the texts are needed until it ends.
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QtTranslationsFolder())) {
        // A translator that failed to load is deleted rather than left parented to the
        // application.
        delete translator;
        qWarning(
            "Qt's Chinese translation (qtbase_zh_CN.qm) is not in %s: install the "
            "distribution's Qt translations (./zelmor setup)",
            qUtf8Printable(QtTranslationsFolder()));
        return false;
    }
    // Returns installTranslator's result, so true only once the translation is both loaded and
    // installed.
    return QCoreApplication::installTranslator(translator);
}

QString QtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}
