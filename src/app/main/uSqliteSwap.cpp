// The hand-over of a waiting SQLite library to the swap program (see uSqliteSwap.h).
#include "app/main/uSqliteSwap.h"

#include "core/uAppEnv.h"
#include "platform/uPlatform.h"

#include <QFileInfo>

// Decides from the arguments and two files whether a swap is due, then starts the helper with this
// program's file name. The arguments come first, so a restarted run answers false even while the
// new library still lies there.
bool SqliteSwapWaiting(const QString &Folder, const QStringList &Arguments)
{
    for (const QString &Argument : Arguments)
        if (Argument.startsWith(QStringLiteral("--restart=")))
            return false;
    return QFileInfo(PathJoin(Folder, SqliteNewFileName())).isFile() &&
           QFileInfo(PathJoin(Folder, FreshenHelperFileName())).isFile();
}

bool StartSqliteSwap(const QString &Folder)
{
    const QString Helper = PathJoin(Folder, FreshenHelperFileName());
    if (!QFileInfo(Helper).isFile())
        return false;
    return RunProgram(Helper, {QStringLiteral("--restart=") + ProgramFileName()});
}

bool CheckSqliteSwap(const QString &Folder, const QStringList &Arguments)
{
    if (!SqliteSwapWaiting(Folder, Arguments))
        return false;
    // The result is dropped: the caller gets true even if the helper did not start.
    StartSqliteSwap(Folder);
    return true;
}
