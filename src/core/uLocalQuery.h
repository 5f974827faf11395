// Short forms for the local store, the application constants and the catalog helpers: a query on the local or the
// catalog database, statements with positional values, single values and transactions.
#pragma once

#include "core/uNativeSQL.h"

#include <QString>
#include <initializer_list>
#include <type_traits>
#include <utility>

// One positional statement value: an integer, a number or a text.
class TSqlValue
{
public:
    TSqlValue(int Value) : FKind(Integer), FInt(Value) {}
    TSqlValue(double Value) : FKind(Float), FFloat(Value) {}
    TSqlValue(const QString &Value) : FKind(Text), FText(Value) {}
    TSqlValue(const char *Value) : FKind(Text), FText(QString::fromUtf8(Value)) {}
    void Bind(TNativeQuery &Query, int Index) const;

private:
    enum { Integer, Float, Text } FKind;
    int FInt = 0;
    double FFloat = 0;
    QString FText;
};

using TSqlValues = std::initializer_list<TSqlValue>;

// Compiles Sql on Query and binds Values in order.
void PrepareStatement(TNativeQuery &Query, const QString &Sql, TSqlValues Values = {});
// Runs a statement without rows; a failure raises.
void ExecStatement(TNativeQuery &Query, const QString &Sql, TSqlValues Values = {});
// Opens a statement with rows; true when a first row came.
bool OpenStatement(TNativeQuery &Query, const QString &Sql, TSqlValues Values = {});
// The first column of the first row as integer, number or text; Default when no row came.
int QueryInteger(TNativeQuery &Query, const QString &Sql, TSqlValues Values = {}, int Default = 0);
double QueryFloat(TNativeQuery &Query, const QString &Sql, TSqlValues Values = {}, double Default = 0);
QString QueryText(TNativeQuery &Query, const QString &Sql, TSqlValues Values = {});

// The same on a query of the local database made for the one statement.
void ExecLocal(const QString &Sql, TSqlValues Values = {});
int LocalInteger(const QString &Sql, TSqlValues Values = {}, int Default = 0);
double LocalFloat(const QString &Sql, TSqlValues Values = {});

// Runs Body between "BEGIN IMMEDIATE" and "COMMIT" on the query's connection; when Body raises, the transaction is
// rolled back and the failure passes on.
template <class Fn> decltype(auto) InTransaction(TNativeQuery &Query, Fn &&Body)
{
    ExecStatement(Query, "BEGIN IMMEDIATE");
    try {
        if constexpr (std::is_void_v<decltype(Body())>) {
            Body();
            ExecStatement(Query, "COMMIT");
        } else {
            auto result = Body();
            ExecStatement(Query, "COMMIT");
            return result;
        }
    } catch (...) {
        try {
            ExecStatement(Query, "ROLLBACK");
        } catch (...) {
            // The transaction may already be gone (SQLite ends it on some errors); the first failure counts.
        }
        throw;
    }
}
