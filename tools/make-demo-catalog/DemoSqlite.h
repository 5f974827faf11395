// A small SQLite writer for the catalog builder: one connection, checked statements, prepared inserts.
#pragma once

#include "core/uSqliteHandle.h"

#include <QString>
#include <QVariant>
#include <initializer_list>

class TDemoStatement
{
public:
    TDemoStatement(sqlite3 *Db, const QString &Sql);

    // Binds the values in order (int, qlonglong, double or text) and runs the statement once.
    void Run(std::initializer_list<QVariant> Values);

private:
    sqlite3 *FDb;
    TSqliteStatement FStmt;
};

class TDemoDatabase
{
public:
    // Opens (creating) the file; an existing file is removed first when Fresh is true.
    TDemoDatabase(const QString &FileName, bool Fresh);

    void Exec(const QString &Sql);
    sqlite3 *Handle() const { return FDb; }

private:
    TSqliteConnection FDb;
};
