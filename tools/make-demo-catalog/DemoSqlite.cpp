// A small SQLite writer for the catalog builder: every failure raises with SQLite's message.
#include "DemoSqlite.h"

#include "platform/uExceptions.h"

#include <QFile>

namespace
{

// SQLite reports the connection's latest error, so call this before any other call on the same
// connection.
[[noreturn]] void Fail(sqlite3 *Db, const QString &What)
{
    throw EDatabaseError(QString("SQLite3 error: %1 (%2)").arg(QString::fromUtf8(sqlite3_errmsg(Db)), What));
}

} // namespace

// Db is borrowed and must stay open as long as the statement is used. Only the first SQL statement
// of the text is compiled.
TDemoStatement::TDemoStatement(sqlite3 *Db, const QString &Sql) : FDb(Db)
{
    sqlite3_stmt *statement = nullptr;
    const int rc = sqlite3_prepare_v2(FDb, Sql.toUtf8().constData(), -1, &statement, nullptr);
    FStmt.reset(statement);
    if (rc != SQLITE_OK)
        Fail(FDb, Sql);
}

void TDemoStatement::Run(std::initializer_list<QVariant> Values)
{
    // SQLite refuses to bind to a statement that has been stepped and not reset. A reset keeps old
    // bindings, so pass a value for each parameter on every run.
    sqlite3_reset(FStmt);
    // SQLite counts parameters from 1, hence the increment before binding.
    int index = 0;
    for (const QVariant &v : Values) {
        ++index;
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(FStmt, index, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(FStmt, index, v.toDouble());
            break;
        default: {
            const QByteArray text = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since text is gone before the
            // statement runs.
            rc = sqlite3_bind_text(FStmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
        if (rc != SQLITE_OK)
            Fail(FDb, "bind");
    }
    // A statement that returns a row gives SQLITE_ROW and raises here too, so Run suits inserts
    // and not queries.
    if (sqlite3_step(FStmt) != SQLITE_DONE)
        Fail(FDb, QString::fromUtf8(sqlite3_sql(FStmt)));
}

TDemoDatabase::TDemoDatabase(const QString &FileName, bool Fresh)
{
    if (Fresh && QFile::exists(FileName) && !QFile::remove(FileName))
        throw EFileError(QString("Не удалось заменить файл %1").arg(FileName));
    sqlite3 *db = nullptr;
    const int rc =
        sqlite3_open_v2(FileName.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually supplies a handle even when opening fails; it is stored first because the
    // error text is read from it.
    FDb.reset(db);
    if (rc != SQLITE_OK)
        throw EDatabaseError(QString("SQLite3 error: %1 (%2)").arg(QString::fromUtf8(sqlite3_errmsg(FDb)), FileName));
    // Waits up to five seconds for another connection's lock before failing.
    sqlite3_busy_timeout(FDb, 5000);
}

void TDemoDatabase::Exec(const QString &Sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(FDb, Sql.toUtf8().constData(), nullptr, nullptr, &message);
    // Takes over SQLite's message before the check, so that raising doesn't leave it behind.
    const TSqliteText error(message);
    if (rc != SQLITE_OK)
        throw EDatabaseError(QString("SQLite3 error: %1 (%2)").arg(QString::fromUtf8(error.get()), Sql.left(200)));
}
