// A small SQLite writer for the catalog builder: one connection, checked statements, prepared inserts.
#pragma once

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <sqlite3.h>

class TDemoStatement
{
public:
    TDemoStatement(sqlite3 *Db, const QString &Sql);
    ~TDemoStatement();
    TDemoStatement(const TDemoStatement &) = delete;
    TDemoStatement &operator=(const TDemoStatement &) = delete;

    // Binds the values in order (int, qlonglong, double or text) and runs the statement once.
    void Run(std::initializer_list<QVariant> Values);

private:
    sqlite3 *FDb;
    sqlite3_stmt *FStmt = nullptr;
};

class TDemoDatabase
{
public:
    // Opens (creating) the file; an existing file is removed first when Fresh is true.
    TDemoDatabase(const QString &FileName, bool Fresh);
    ~TDemoDatabase();
    TDemoDatabase(const TDemoDatabase &) = delete;
    TDemoDatabase &operator=(const TDemoDatabase &) = delete;

    void Exec(const QString &Sql);
    sqlite3 *Handle() const { return FDb; }

private:
    sqlite3 *FDb = nullptr;
};
