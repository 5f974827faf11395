// The updater's library swap with rollback, and the checks before the main program is started again.
#include "updater/uFreshen.h"

#include "platform/uPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

QString Quoted(const QString &Name)
{
    return QStringLiteral("«%1»").arg(Name);
}

} // namespace

// Builds the operations on QFile. Each one writes the system's error text to Error only when it
// fails, so after a success the string keeps whatever it held before.
TFreshenFileOps TFreshenFileOps::System()
{
    TFreshenFileOps ops;
    ops.Rename = [](const QString &From, const QString &To, QString &Error) {
        QFile file(From);
        if (file.rename(To))
            return true;
        Error = file.errorString();
        return false;
    };
    ops.Remove = [](const QString &FileName, QString &Error) {
        QFile file(FileName);
        if (file.remove())
            return true;
        Error = file.errorString();
        return false;
    };
    return ops;
}

// Gives "sqlite3.new.failed", a name that the existence test for sqlite3.new no longer matches.
QString FailedNewFileName()
{
    return SqliteNewFileName() + QStringLiteral(".failed");
}

// Moves sqlite3.dll to sqlite3.old, then sqlite3.new to sqlite3.dll. Without a new file nothing is
// touched and the result keeps its defaults. The first failing step stops the swap, and the new
// file is then put aside. Error collects one line per event, successful recovery steps included.
TSwapResult SwapLibraryFiles(const QString &Folder, const TFreshenFileOps &Ops)
{
    TSwapResult result;
    const QString newFile = PathJoin(Folder, SqliteNewFileName());
    const QString libFile = PathJoin(Folder, SqliteLibFileName());
    const QString oldFile = PathJoin(Folder, SqliteOldFileName());
    if (!QFileInfo::exists(newFile))
        return result;
    result.Attempted = true;

    QString reason;
    QStringList errors;
    bool failed = false;
    // The old backup has to go first, because QFile's rename refuses a target that already exists.
    // If it cannot be removed, the current library has not been touched yet.
    if (QFileInfo::exists(oldFile) && !Ops.Remove(oldFile, reason)) {
        errors << QStringLiteral("Не удалось удалить файл %1: %2").arg(Quoted(oldFile), reason);
        failed = true;
    }
    bool libMoved = false;
    // A missing library is no error: libMoved stays false and the new file simply takes the free
    // name.
    if (!failed && QFileInfo::exists(libFile)) {
        if (Ops.Rename(libFile, oldFile, reason))
            libMoved = true;
        else {
            errors << QStringLiteral("Не удалось переименовать %1 в %2: %3")
                          .arg(Quoted(libFile), Quoted(SqliteOldFileName()), reason);
            failed = true;
        }
    }
    if (!failed && !Ops.Rename(newFile, libFile, reason)) {
        errors << QStringLiteral("Не удалось переименовать %1 в %2: %3")
                      .arg(Quoted(newFile), Quoted(SqliteLibFileName()), reason);
        failed = true;
        // Only a library moved away in this run can be moved back; its name is still free because
        // the rename onto it has just failed.
        if (libMoved) {
            if (Ops.Rename(oldFile, libFile, reason))
                errors << QStringLiteral("Прежняя библиотека возвращена на место.");
            else
                errors << QStringLiteral("Не удалось вернуть прежнюю библиотеку на место: %1").arg(reason);
        }
    }
    if (!failed) {
        result.Swapped = true;
        return result;
    }

    // Put the new library aside, so that the next start of the main program does not hand over again.
    const QString failedFile = PathJoin(Folder, FailedNewFileName());
    // The result is not checked here: if an earlier failed file stays, the rename below fails too
    // and reports its own reason.
    if (QFileInfo::exists(failedFile))
        Ops.Remove(failedFile, reason);
    if (Ops.Rename(newFile, failedFile, reason))
        errors << QStringLiteral("Новая библиотека отложена как %1.").arg(Quoted(FailedNewFileName()));
    else {
        // RunFreshen reads this flag and then does not start the program.
        result.NewFileRemains = true;
        errors << QStringLiteral("Файл %1 не удалось отложить (%2): удалите его, иначе программа снова начнёт "
                                 "обновление.")
                      .arg(Quoted(newFile), reason);
    }
    result.Error = errors.join(u'\n');
    return result;
}

// The first match wins: "--restart=catalog" gives "catalog", and a bare "--restart=" gives an
// empty name, which still counts as a request, unlike nullopt.
std::optional<QString> RestartOption(const QStringList &Arguments)
{
    static const QString prefix = QStringLiteral("--restart=");
    for (const QString &argument : Arguments)
        if (argument.startsWith(prefix))
            return argument.mid(prefix.size());
    return std::nullopt;
}

QString MainProgramFileName()
{
    return PlatformExecutableName(QStringLiteral("catalog.exe"));
}

// Returns the absolute path, or an empty string with Error set. Name must equal the main program's
// file name as a whole, so "other" and "../catalog" are both refused before the disk is looked at.
QString RestartProgramPath(const QString &Folder, const QString &Name, QString &Error)
{
    const Qt::CaseSensitivity caseRule =
#ifdef Q_OS_WIN
        Qt::CaseInsensitive;
#else
        Qt::CaseSensitive;
#endif
    if (Name.compare(MainProgramFileName(), caseRule) != 0) {
        Error = QStringLiteral("Программа %1 не запускается: после обновления запускается только %2 из папки "
                               "обновления.")
                    .arg(Quoted(Name), Quoted(MainProgramFileName()));
        return QString();
    }
    const QFileInfo program(QDir(Folder).absoluteFilePath(Name));
    if (!program.isFile() || !program.isExecutable()) {
        Error = QStringLiteral("Программа %1 не найдена.").arg(Quoted(program.absoluteFilePath()));
        return QString();
    }
    return program.absoluteFilePath();
}

// A null RestartName means that nothing is started. A failed swap alone does not prevent the
// start, and Arguments reach Start unchanged. The returned text is empty when there is nothing to
// report.
QString RunFreshen(const QString &Folder, const QString *RestartName, const QStringList &Arguments,
                   const TStartProgram &Start, const TFreshenFileOps &Ops)
{
    const TSwapResult swap = SwapLibraryFiles(Folder, Ops);
    QStringList messages;
    if (!swap.Error.isEmpty())
        messages << QStringLiteral("Не удалось обновить библиотеку SQLite.") << swap.Error;
    if (RestartName) {
        QString error;
        const QString program = RestartProgramPath(Folder, *RestartName, error);
        // Tested first, so this message takes precedence over an error about the program's name or
        // path.
        if (swap.NewFileRemains)
            messages << QStringLiteral("Программа не запущена, чтобы обновление не началось снова.");
        else if (program.isEmpty())
            messages << error;
        else if (!Start(program, Arguments))
            messages << QStringLiteral("Не удалось запустить программу %1.").arg(Quoted(program));
    }
    return messages.join(u'\n');
}
