// Schema of the local database "orders.sqlite3": the base tables of schema version 1 and the upgrade steps that
// bring a database of any older version to the newest one.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace LocalSchema
{

// The schema version the upgrade steps end at.
inline constexpr int NewestVersion = 16;

// One upgrade step: its statements bring a database at From to To.
struct TUpgradeStep {
    int From;
    int To;
    QStringList Statements;
};

// Statements that create the base tables of version 1 with their indexes and seed rows (local constant SchemaVersion =
// "1"). The seed rows' names (the first cart, the state of a sent order) are in the interface's present language.
QStringList BaseSchemaStatements();

// The upgrade steps in order, 1 -> 2 up to 15 -> 16.
const std::vector<TUpgradeStep> &UpgradeSteps();

// What an upgrade statement adds, so that a step met a second time can see it is already there: a column
// (Table and Column set) or a table (Table set, Column empty); both empty for statements that add nothing.
struct TSchemaObject {
    QString Table;
    QString Column;
};
TSchemaObject AddedObject(const QString &Statement);

} // namespace LocalSchema
