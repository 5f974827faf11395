// Grid test fixture: a grid that loads through SQLite queries on a scratch database file (statements of literal rows
// need no tables), counts its stages and waits for them as events.
#pragma once

#include "controls/uLoadingPanel.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridDataThread.h"
#include "core/uIniFile.h"
#include "core/uNativeSQLLite3.h"
#include "core/uVTGridViewport.h"
#include "platform/uThread.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

// A column of a view that a test adds to the view registry.
struct TViewColumn {
    QString Field;
    int Width = 80;
    bool Fixed = true;
    int Sort = 0;
    bool Totals = false;
    int ValuesType = 0;
    int AttrId = 0;
    QString Title = "Колонка";
};

inline void AddGridView(int id, const std::vector<TViewColumn> &columns, int rowHeight = 30)
{
    auto view = std::make_unique<TVTGridViewport>();
    view->ID = id;
    view->Title = QString("Вид %1").arg(id);
    view->RowHeight = rowHeight;
    view->RowLines = true;
    for (const TViewColumn &c : columns) {
        auto column = std::make_unique<TVTGridViewportColumn>();
        column->FieldName = c.Field;
        column->Width = c.Width;
        column->WidthFixed = c.Fixed;
        column->SortOrder = c.Sort;
        column->CalcTotal = c.Totals;
        column->ValuesType = c.ValuesType;
        column->AttrSetupID = c.AttrId;
        column->Title = c.Title.isEmpty() ? c.Field : c.Title;
        view->AddColumn(std::move(column));
    }
    ViewportList.Add(std::move(view));
}

class TGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        DbFile = Dir.filePath("grid.sqlite3");
        Grid = std::make_unique<TVTGrid>();
        Grid->setObjectName("gProducts");
        Grid->resize(600, 300);
        Grid->SetDelayOpen(false);
        UseDatabase(Grid.get());
        Grid->OnAfterDataLoad = [this](TVTGrid &) { ++Loads; };
    }

    void TearDown() override
    {
        Grid.reset();
        // No load may outlive its test.
        EXPECT_TRUE(WaitWhile([] { return TVTGridDataThread::RunningCount() > 0; }, 10, 1000));
    }

    // Queries on the scratch database, counted.
    void UseDatabase(TVTGrid *grid)
    {
        const QString file = DbFile;
        std::atomic<int> *created = &QueriesCreated;
        grid->OnCreateNativeQuery = [file, created](TVTGridDataThread &, std::unique_ptr<TNativeQuery> &query) {
            ++*created;
            query = std::make_unique<TNativeQuerySqlite3>(file);
        };
    }

    void Exec(const QStringList &statements)
    {
        TNativeQuerySqlite3 query(DbFile);
        for (const QString &statement : statements) {
            query.SetSQL(statement);
            query.ExecSQL();
        }
    }

    // Loads SQL and waits for the load to complete; false when it did not.
    bool Load(const QString &sql, int selectID = -1)
    {
        const int before = Loads;
        Grid->SetSQL(sql);
        Grid->RefreshData(selectID);
        return WaitWhile([&] { return Loads == before; }, 5, 2000);
    }

    // The displayed texts of a column for the visible rows, in view order, joined by "|".
    QString Column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < Grid->VisibleCount(); ++row)
            texts << Grid->GetCellText(Grid->NodeOfRow(row), column);
        return texts.join('|');
    }

    QTemporaryDir Dir;
    QString DbFile;
    std::unique_ptr<TVTGrid> Grid;
    int Loads = 0;
    std::atomic<int> QueriesCreated{0};
};

// A sorting grid with a settings file and an empty view registry, as the views and saved sorts of a catalog use.
class TGridSettingsTest : public TGridTest
{
protected:
    void SetUp() override
    {
        TGridTest::SetUp();
        ViewportList.Clear();
        Ini = std::make_unique<TIniFile>(Dir.filePath("catalog.ini"));
        Grid->SetIniFile(Ini.get());
        Grid->SetSortSupport(true);
    }
    void TearDown() override
    {
        TGridTest::TearDown();
        ViewportList.Clear();
    }

    std::unique_ptr<TIniFile> Ini;
};
