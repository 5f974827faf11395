// Operating-system services used by the rest of the program: program and user folders, path joining, process start,
// opening links and documents, debug output, the per-machine id and the names of the updater and library-swap files.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QUrl>

// Path separator of every folder value the program builds; folder values end with it.
inline constexpr QChar PathDelim = u'/';

// Joins a folder and a name with exactly one separator between them; an empty folder gives the name unchanged.
QString PathJoin(const QString &folder, const QString &name);
// The folder with one separator at its end (an empty folder stays empty).
QString IncludeTrailingPathDelimiter(const QString &folder);

// Full path of the running program file.
QString ProgramFilePath();
// File name of the running program (name and extension, no folder).
QString ProgramFileName();
// Base name of the running program (no folder, no extension), e.g. "catalog".
QString ProgramBaseName();
// Folder of the running program, ending with the separator.
QString ProgramDir();

// True when the current user can create files in the folder (tested by creating and removing a file there).
bool IsFolderWritable(const QString &folder);

// The per-user data folder of the program: XDG data home + "/" + baseName + "/" (not created here).
QString UserDataDir(const QString &baseName = ProgramBaseName());

// Starts a program without a shell, detached from this process; false when it could not be started.
bool StartDetachedProcess(const QString &program, const QStringList &arguments, const QString &workingDir = QString());

// Opens an http, https or mailto address with the desktop's handler; any other scheme is refused (false). A mailto
// address passes with its addresses, subject and body only (PlainMailAddress).
bool OpenUrl(const QString &url);
// A mailto link reduced to its addresses and its first "subject" and "body" parameters.
QUrl PlainMailAddress(const QUrl &Mail);
// Opens an existing local file with the desktop's handler; false when the file is missing or nothing opened it.
bool OpenDocument(const QString &fileName);

// Writes one line of diagnostic text to stderr.
void DebugOutput(const QString &text);

// A stable id of this machine: 32 lower-case hex digits, a hash of /etc/machine-id (never the raw id). Without a
// readable machine id a random id is generated once and kept in the per-user data folder.
QString MachineId();
// The same derivation from explicit files: the first readable, non-empty machine id file wins; fallbackFile holds
// (or receives) the generated id. Used by MachineId() and by tests.
QString MachineIdFromFiles(const QStringList &machineIdFiles, const QString &fallbackFile);

// Maps an executable name of the Windows installation to this platform's name: "x.exe" becomes "x" on Linux.
QString PlatformExecutableName(const QString &windowsName);
// The auxiliary library-swap program beside the client ("libfreshen.exe" on Windows, "libfreshen" here).
QString FreshenHelperFileName();
// The client's updater program: program base name + "update" (+ ".exe" on Windows).
QString UpdaterFileName(const QString &baseName = ProgramBaseName());
// The SQLite library swap files keep their literal names on every platform.
inline QString SqliteNewFileName()
{
    return QStringLiteral("sqlite3.new");
}
inline QString SqliteLibFileName()
{
    return QStringLiteral("sqlite3.dll");
}
inline QString SqliteOldFileName()
{
    return QStringLiteral("sqlite3.old");
}
