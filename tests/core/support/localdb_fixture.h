// Test fixture for the local and catalog databases: a fresh data folder per test and raw statement helpers that
// bypass the code under test.
#pragma once

#include "core/uAppEnv.h"
#include "core/uNativeSQLLite3.h"
#include "platform/uExceptions.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TLocalDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        InitAppEnv(FDir.path());
    }

public:
    // Runs statements on a database file without the code under test.
    static void RawExec(const QString &File, const QStringList &Statements)
    {
        TNativeQuerySqlite3 query(File);
        for (const QString &statement : Statements) {
            query.SetSQL(statement);
            query.ExecSQL();
        }
    }

    // The rows of a statement, each row's columns joined by "|".
    static QStringList RawRows(const QString &File, const QString &Sql)
    {
        TNativeQuerySqlite3 query(File);
        query.SetSQL(Sql);
        query.Open();
        QStringList rows;
        for (; !query.Eof(); query.Next()) {
            QStringList columns;
            for (int i = 0; i < query.FieldCount(); ++i)
                columns << query.AsString(i);
            rows << columns.join('|');
        }
        return rows;
    }

    static QString RawValue(const QString &File, const QString &Sql)
    {
        const QStringList rows = RawRows(File, Sql);
        return rows.isEmpty() ? QString() : rows.first();
    }

    // Column names of a table in declaration order.
    static QStringList Columns(const QString &File, const QString &Table)
    {
        QStringList names;
        for (const QString &row : RawRows(File, QString("pragma table_info(%1)").arg(Table)))
            names << row.section('|', 1, 1);
        return names;
    }

protected:
    QTemporaryDir FDir;
};
