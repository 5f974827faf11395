// The updater's file work: putting "sqlite3.new" in place of "sqlite3.dll" in its own folder, with rollback, and the
// checked restart of the main program from that folder. No widgets: the window only runs this after its wait.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The file operations of the swap; tests replace them to fail at a chosen step. Each gives false and the reason.
struct TFreshenFileOps {
    std::function<bool(const QString &From, const QString &To, QString &Error)> Rename;
    std::function<bool(const QString &FileName, QString &Error)> Remove;

    // Renames and removals through the file system.
    static TFreshenFileOps System();
};

struct TSwapResult {
    // "sqlite3.new" was there, so a swap was tried.
    bool Attempted = false;
    bool Swapped = false;
    // After a failure: "sqlite3.new" is still in place, so the main program would hand over to the updater again.
    bool NewFileRemains = false;
    // Empty when the swap succeeded or there was nothing to do; otherwise what failed and what was done about it.
    QString Error;
};

// Name the failed new library is moved to, so that the next start of the main program does not try again.
QString FailedNewFileName();

// In Folder: removes "sqlite3.old", renames "sqlite3.dll" to "sqlite3.old" (when there is one) and "sqlite3.new" to
// "sqlite3.dll". When the second rename fails the first is undone. After any failure "sqlite3.new" is moved aside
// as FailedNewFileName(). Without "sqlite3.new" nothing happens.
TSwapResult SwapLibraryFiles(const QString &Folder, const TFreshenFileOps &Ops = TFreshenFileOps::System());

// The value of the first "--restart=" argument; none when no argument has that form.
std::optional<QString> RestartOption(const QStringList &Arguments);

// File name of the main program that the updater may start again ("catalog"; "catalog.exe" on Windows).
QString MainProgramFileName();
// The absolute path of the program named by "--restart=": only the main program's bare file name is accepted, and
// only when it is an executable file in Folder. Otherwise empty, with Error saying why.
QString RestartProgramPath(const QString &Folder, const QString &Name, QString &Error);

// Starts Program with Arguments, detached; false when it could not be started.
using TStartProgram = std::function<bool(const QString &Program, const QStringList &Arguments)>;

// What the updater does once its wait is over: the swap, then, when "--restart=" was given (RestartName set), the
// main program with every argument the updater received. After a failed swap that leaves "sqlite3.new" in place
// nothing is started, since the main program would only hand over again. Returns the one message to show the user,
// empty when everything went well.
QString RunFreshen(const QString &Folder, const QString *RestartName, const QStringList &Arguments,
                   const TStartProgram &Start, const TFreshenFileOps &Ops = TFreshenFileOps::System());
