// The hand-over of a waiting SQLite library: when "sqlite3.new" lies in the program folder next to the swap program,
// the swap program is started to put it in place and restart this program, and this start ends before any window.
#pragma once

#include <QString>
#include <QStringList>

// True when the swap is to be handed over: the file "sqlite3.new" (a folder of that name does not count) and the swap
// program both exist in Folder, and this run was not started by the swap program itself (a "--restart=" argument),
// so that a swap that failed never starts the program over and over.
bool SqliteSwapWaiting(const QString &Folder, const QStringList &Arguments);
// Starts the swap program of Folder with "--restart=" and the file name of the running program; true when it
// started (the caller ends the process with exit code 0 either way).
bool StartSqliteSwap(const QString &Folder);
// SqliteSwapWaiting, then StartSqliteSwap; true when the process must end now.
bool CheckSqliteSwap(const QString &Folder, const QStringList &Arguments);
