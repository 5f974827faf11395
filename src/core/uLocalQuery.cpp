// Short forms for statements on the local and the catalog database.
#include "core/uLocalQuery.h"

#include "core/uAppEnv.h"
#include "core/uNativeSQLLite3.h"

// Turns SQL text and a list of typed values into bound and executed statements. Every statement
// passes through PrepareStatement, after which it is either executed for its effect or opened to
// read column 0 of its first row. The Local forms do the same on a query from NewOrdersQuery that
// lives for one call.
void TSqlValue::Bind(TNativeQuery &Query, int Index) const
{
    switch (FKind) {
    case Integer:
        Query.BindInteger(Index, FInt);
        break;
    case Float:
        Query.BindFloat(Index, FFloat);
        break;
    case Text:
        Query.BindString(Index, FText);
        break;
    }
}

void PrepareStatement(TNativeQuery &Query, const QString &Sql, TSqlValues Values)
{
    // Closing drops the previous result's field definitions, which would otherwise name this result's columns.
    Query.Close();
    Query.SetSQL(Sql);
    // Positions count from 0 in list order: {"abc", 5} binds the text at 0 and the integer at 1.
    int index = 0;
    for (const TSqlValue &value : Values)
        value.Bind(Query, index++);
}

void ExecStatement(TNativeQuery &Query, const QString &Sql, TSqlValues Values)
{
    PrepareStatement(Query, Sql, Values);
    Query.ExecSQL();
}

bool OpenStatement(TNativeQuery &Query, const QString &Sql, TSqlValues Values)
{
    PrepareStatement(Query, Sql, Values);
    Query.Open();
    // Eof straight after Open means that no row came. Otherwise the query stays on its first row,
    // which the single-value forms read without a further step.
    return !Query.Eof();
}

int QueryInteger(TNativeQuery &Query, const QString &Sql, TSqlValues Values, int Default)
{
    return OpenStatement(Query, Sql, Values) ? Query.AsInteger(0) : Default;
}

double QueryFloat(TNativeQuery &Query, const QString &Sql, TSqlValues Values, double Default)
{
    return OpenStatement(Query, Sql, Values) ? Query.AsFloat(0) : Default;
}

QString QueryText(TNativeQuery &Query, const QString &Sql, TSqlValues Values)
{
    return OpenStatement(Query, Sql, Values) ? Query.AsString(0) : QString();
}

void ExecLocal(const QString &Sql, TSqlValues Values)
{
    auto query = NewOrdersQuery();
    ExecStatement(*query, Sql, Values);
}

int LocalInteger(const QString &Sql, TSqlValues Values, int Default)
{
    auto query = NewOrdersQuery();
    return QueryInteger(*query, Sql, Values, Default);
}

double LocalFloat(const QString &Sql, TSqlValues Values)
{
    auto query = NewOrdersQuery();
    return QueryFloat(*query, Sql, Values);
}
