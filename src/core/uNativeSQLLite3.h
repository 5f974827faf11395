// Queries over an SQLite 3 database file: one connection per query object, one compiled statement at a time,
// the Unicode "lower" function and the "UTF8_CS"/"UTF8_CIS" collations on every connection.
#pragma once

#include "core/uNativeSQL.h"
#include "core/uSqliteHandle.h"

#include <QByteArray>
#include <vector>

// How a query opens its database file.
enum class TSqliteOpenMode {
    CreateIfMissing, // read-write; a missing file is created (empty)
    MustExist,       // read-write; a missing file is an error
    ReadOnly,        // read-only with a shared cache (connection parameter "DBMode")
};

// Registers "lower" and the collations "UTF8_CS" and "UTF8_CIS" on an open connection.
void SQLite3Dataset_LanguageSupport(sqlite3 *Handle);

// A query on one database file. Connection parameters: "DBName" (file path), "DBMode" (not empty: read-only),
// "DBMustExist" (not empty: never create the file), "BusyTimeout" (ms to wait for another connection's lock,
// default DefaultBusyTimeout), "JournalMode" (a journal mode such as "WAL" that a read-write connection sets on the
// file when it opens). The connection opens at the first Prepare and lives as long as the query; a Prepare
// without a file name raises.
// Failures (open, compile, bind, and every step that ends in an error) raise EDatabaseError "SQLite3 error: %s".
//
// Rows: the first Eof after SetSQL or Open runs the statement and fetches the first row, Next fetches the next one,
// and any further Eof only tells whether a current row exists. A new SQL text starts a new result (its field
// definitions are built afresh); Open on a statement that has run, or binding new values to it, runs it again from
// the start with the same field definitions. ExecSQL runs the statement once and leaves the query at its end.
class TNativeQuerySqlite3 : public TNativeQuery
{
public:
    static constexpr int DefaultBusyTimeout = 5000;

    TNativeQuerySqlite3() = default;
    explicit TNativeQuerySqlite3(const QString &DBName, TSqliteOpenMode Mode = TSqliteOpenMode::CreateIfMissing);
    ~TNativeQuerySqlite3() override;

    using TNativeQuery::AsString;

    bool DoEof() override;
    bool LoadFieldDefs() override;
    void Prepare(const QString &SQL) override;
    int RecordCount() override { return -1; }
    void AsString(int Index, QString &Text) override;
    int AsInteger(int Index) override;
    double AsFloat(int Index) override;
    void BindString(int Index, const QString &Value) override;
    void BindInteger(int Index, int Value) override;
    void BindFloat(int Index, double Value) override;
    void SetParamString(const QString &Name, const QString &Value) override;
    void SetParamInteger(const QString &Name, int Value) override;
    void SetParamFloat(const QString &Name, double Value) override;
    qint64 LastInsertId() override;
    void Next() override;
    void Close() override;
    void Open() override;
    void ExecSQL() override;

    // The connection (null until the first Prepare with a file name) and the current statement (or null).
    sqlite3 *Handle() const { return FHandle; }
    sqlite3_stmt *Statement() const { return FStmt; }

private:
    void OpenConnection();
    void FreeStatement();
    // Steps the statement to its next row; raises when the step fails.
    void Fetch();
    // Resets a statement that has run, so that the next Eof runs it again.
    void Rewind();
    void CheckBind(int ResultCode);
    [[noreturn]] void RaiseError();
    template <class BindFn> void BindByName(const QString &Name, BindFn Bind);

    TSqliteConnection FHandle;
    // The texts bound to the statement's parameters, by index: the engine reads them in place, so they live until
    // the statement is freed (declared before it, so freed after it) or the parameter is bound again.
    std::vector<QByteArray> FBoundTexts;
    TSqliteStatement FStmt; // declared after the connection, so finalized before it closes
    bool FStepped = false;  // stepped since it was compiled or reset
    bool FFetchDue = false; // the next Eof runs the statement
    bool FOnRow = false;    // the last step gave a row, which the reads return
    bool FNewRow = false;   // that row has not been seen by Eof yet
};
