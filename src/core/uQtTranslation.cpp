// Qt's own translations (see uQtTranslation.h).
#include "core/uQtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

// Keeps at most one Qt translator installed: each call first takes out the previous one, then
// tries the two catalog names in the translations folder and installs the first that loads.
QString QtTranslationsDir()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallQtTranslation(const QString &Code)
{
    // The application object owns the translator; this pointer turns null when the owner deletes
    // it, so a later call does not delete it again.
    static QPointer<QTranslator> Installed;
    if (Installed) {
        QCoreApplication::removeTranslator(Installed);
        delete Installed;
    }
    if (!QCoreApplication::instance() || Code.isEmpty())
        return false;
    auto *Translator = new QTranslator(QCoreApplication::instance());
    // "de-AT" becomes "de_at", the form in which load can drop the last part.
    const QString Name = Code.toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
    // QTranslator::load tries the name with its last "_part" removed in turn ("de_at" -> "de").
    if (!Translator->load(QStringLiteral("qt_") + Name, QtTranslationsDir()) &&
        !Translator->load(QStringLiteral("qtbase_") + Name, QtTranslationsDir())) {
        delete Translator;
        return false;
    }
    QCoreApplication::installTranslator(Translator);
    Installed = Translator;
    return true;
}
