// Tests of applying a catalog view straight from the catalog to a grid and of saving a grid's settings under a view.
#include "controls/uAppEnvWindows.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridHeader.h"
#include "core/uAppEnv.h"
#include "core/uNativeSQLLite3.h"
#include "platform/uExceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Builds a small catalog in a temporary directory, applies its view -101 to a grid and checks the
// resulting columns and grid options. ApplyGridView's first argument decides whether settings
// saved for the view override the catalog's values. SaveGridSettings writes those settings under
// "tables/", the grid's object name and the view id, so a second grid of the same name picks them
// up. The environment must be set up before any statement runs, and the object name set before a
// view is applied.
class GridViewApply : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        InitAppEnv(Dir.path());
        // The column records are stored out of order: FORDER puts "№" first, then "Тема", then
        // "Материал". The last has no field name of its own and gets "fatt_str1" through attrsetup
        // record 3.
        Exec({"CREATE TABLE attrsetup (_id INTEGER PRIMARY KEY, ffieldname TEXT, ffieldtype INTEGER, fdatatype "
              "INTEGER, fvaluestype INTEGER)",
              "CREATE TABLE PRODVIDLIST (FID INTEGER PRIMARY KEY, FTYPE INTEGER, FORDER INTEGER, FSORTCHANGE INTEGER, "
              "FTITLE TEXT, FCOMMENTS TEXT, FHEIGHT INTEGER, fcollines INTEGER, frowlines INTEGER, FHEIGHTFIXED "
              "INTEGER, FACCESSEDITOR INTEGER, FACCESSCLIENT INTEGER)",
              "CREATE TABLE PRODVIDDATA (FID INTEGER PRIMARY KEY, FIDPRODVIDLIST INTEGER, FIDATTRSETUP INTEGER, "
              "FORDER INTEGER, ffieldname TEXT, FTITLE TEXT, FWIDTH INTEGER, FWIDTHFIXED INTEGER, FALIGN INTEGER, "
              "FCALCTOTAL INTEGER, FISHTML INTEGER, FSCRIPT TEXT, FSORTORDER INTEGER, FFILTERCOLUMN INTEGER, FTYPE "
              "INTEGER)",
              "INSERT INTO attrsetup VALUES (3, 'fatt_str1', 0, -1, 2)",
              "INSERT INTO PRODVIDLIST VALUES (-101, 0, 1, 1, 'Вопросы', '', 26, 2, 0, 0, 0, 0)",
              "INSERT INTO PRODVIDDATA VALUES (1, -101, 0, 2, 'fticket_theme', 'Тема', 250, 0, 0, 0, 1, 'a\nb', 0, 0, "
              "0)",
              "INSERT INTO PRODVIDDATA VALUES (2, -101, 0, 1, 'fticket_number', '№', 80, 1, 2, 1, 0, '', 0, 0, 0)",
              "INSERT INTO PRODVIDDATA VALUES (3, -101, 3, 3, '', 'Материал', 90, 1, 1, 0, 0, '', 0, 0, 0)"});
        // The name becomes part of the settings path, "tables/tickets/...", which the tests spell
        // out.
        Grid.setObjectName("tickets");
        Grid.resize(600, 200);
    }

    // Runs the statements in list order on one query object, so tables must come before their
    // inserts.
    static void Exec(const QStringList &statements)
    {
        TNativeQuerySqlite3 query(CatalogDBFile);
        for (const QString &statement : statements) {
            query.SetSQL(statement);
            query.ExecSQL();
        }
    }

    // Declared before the grid and so destroyed after it: the directory still exists while the
    // grid goes away.
    QTemporaryDir Dir;
    TVTGrid Grid;
};

TEST_F(GridViewApply, ReplacesTheColumnsByTheViewsColumns)
{
    Grid.AddColumn("старая", "fold", Qt::AlignLeft, 10, false);
    // A saved width that differs from the catalog's 80, to show that it is ignored when the first
    // argument is false.
    ConfigWriteInteger("tables/tickets/view-101/column/fticket_number/width", 99);
    ApplyGridView(false, Grid, -101);
    // Three and not four: the old column is gone. A fatal check, since the lines below index the
    // columns.
    ASSERT_EQ(Grid.ColumnCount(), 3);
    EXPECT_EQ(Grid.Tag(), -101);
    EXPECT_EQ(Grid.DefaultNodeHeight(), 26);
    EXPECT_TRUE(Grid.ShowVertGridLines()); // any value but 0
    EXPECT_FALSE(Grid.ShowHorzGridLines());
    const TVTGridColumn &number = *Grid.GridColumnByIndex(0);
    EXPECT_EQ(number.Text(), "№");
    EXPECT_EQ(number.FieldName(), "fticket_number");
    EXPECT_EQ(number.Width(), 80); // settings unused
    EXPECT_EQ(number.Alignment(), Qt::AlignRight);
    EXPECT_TRUE(number.Totals());
    const TVTGridColumn &theme = *Grid.GridColumnByIndex(1);
    EXPECT_TRUE(theme.IsHTML());
    // The stored script has a line break between the letters, which is dropped on loading.
    EXPECT_EQ(theme.Script(), "ab");
    EXPECT_EQ(Grid.GridColumnByIndex(2)->FieldName(), "fatt_str1");
    EXPECT_EQ(Grid.GridColumnByIndex(2)->Alignment(), Qt::AlignHCenter);
    // "Тема" at index 1 is the only column whose FWIDTHFIXED is 0.
    EXPECT_EQ(Grid.AutoSizeIndex(), 1);
    EXPECT_TRUE(Grid.AutoResize());
}

TEST_F(GridViewApply, SavedSettingsComeBackUnderTheView)
{
    ApplyGridView(true, Grid, -101);
    // The width is changed through the header, as a user's drag would, so saving must pick it up
    // from there.
    Grid.Header()->resizeSection(0, 123);
    Grid.GridColumnByIndex(2)->SetSortState(1, 1);
    Grid.SetSearchBeginLine(false);
    SaveGridSettings(Grid, -101);
    EXPECT_EQ(ConfigReadInteger("tables/tickets/view-101/column/fticket_number/width", 0), 123);
    EXPECT_EQ(ConfigReadInteger("tables/tickets/view-101/column/fatt_str1/sortorder", 0), 1);
    EXPECT_EQ(ConfigReadInteger("tables/tickets/view-101/column/fatt_str1/sortdirection", 0), 1);
    // The default of 1 differs from the expected 0, so a setting that was not written would fail
    // here.
    EXPECT_EQ(ConfigReadInteger("tables/tickets/view-101/seachmode", 1), 0);
    // Written by hand after saving, to hide the column only through the stored settings.
    ConfigWriteString("tables/tickets/view-101/column/fatt_str1/visible", "0");

    TVTGrid other;
    other.setObjectName("tickets");
    ApplyGridView(true, other, -101);
    EXPECT_EQ(other.GridColumnByIndex(0)->Width(), 123);
    EXPECT_EQ(other.GridColumnByIndex(2)->SortPosition(), 1);
    EXPECT_EQ(other.GridColumnByIndex(2)->SortDirection(), 1);
    EXPECT_FALSE(other.GridColumnByIndex(2)->Visible());
    EXPECT_FALSE(other.SearchBeginLine());
    // Applying again without settings must rebuild from the catalog, so the hidden column shows
    // again on the same grid.
    ApplyGridView(false, other, -101);
    EXPECT_TRUE(other.GridColumnByIndex(2)->Visible());
}

TEST_F(GridViewApply, AFailingStatementRaisesAndLeavesTheGridUsable)
{
    // The view's own record stays in PRODVIDLIST; only the table of its columns is missing.
    Exec({"DROP TABLE PRODVIDDATA"});
    EXPECT_THROW(ApplyGridView(true, Grid, -101), EDatabaseError);
    // Updates must be on even when an exception leaves ApplyGridView, or the grid would stop
    // repainting.
    EXPECT_TRUE(Grid.updatesEnabled());
    EXPECT_EQ(Grid.ColumnCount(), 0);
}

} // namespace
