// Tests of new and deleted grid rows and of the export of every row to a CSV file (a golden file with awkward cells,
// a folder that cannot be written, an older file kept when writing fails).
#include "TestFiles.h"
#include "platform/uExceptions.h"
#include "support/gridtest.h"

#include <QFile>

namespace
{

// Four rows whose values each try something in the export: a separator inside a text, quotes, line
// breaks written as LF, CRLF and a lone CR, texts that begin like formulas, and a price with three
// decimals. The ids run from 1 in row order, so node 0 holds id 1, and tests can tell a node from
// an id.
const QString Rows = "SELECT 1 AS _id, 'Болт; M8' AS fname, 1.5 AS fprice, 'сталь' AS fnote "
                     "UNION ALL SELECT 2, 'Гайка \"Люкс\"', -2, 'строка1' || char(10) || 'строка2' "
                     "UNION ALL SELECT 3, '=1+2', 0, 'a' || char(13) || char(10) || 'b' || char(13) || 'c' "
                     "UNION ALL SELECT 4, '-5', 3.333, '@SUM(A1)'";

// Loads the four rows before each test and records the grid's callbacks as texts in Events, so a
// test can check both which callbacks ran and in what order.
class GridRecords : public TGridTest
{
protected:
    void SetUp() override
    {
        TGridTest::SetUp();
        // Defaults are given as text whatever the column holds: "9.75" below is read back as the
        // number 9.75. The note column gets none, so a new row's note is empty.
        Grid->AddColumn("Наименование", "fname", Qt::AlignLeft, 150, false)->SetDefaultValue("Новый товар");
        Grid->AddColumn("Цена", "fprice", Qt::AlignRight, 80, false)->SetDefaultValue("9.75");
        Grid->AddColumn("Примечание", "fnote", Qt::AlignLeft, 0, true);
        Grid->OnNewRecord = [this](TVTGrid &, TVTGridDataClass *data) { Events << QString("new %1").arg(data->ID()); };
        Grid->OnAfterDataDelete = [this](TVTGrid &) { Events << "deleted"; };
        ASSERT_TRUE(Load(Rows));
    }

    // Ids in node order, joined by commas; an empty grid gives an empty string.
    QString Ids() const
    {
        QStringList ids;
        for (int node = 0; node < Grid->GetRecordCount(); ++node)
            ids << QString::number(Grid->NodeData(node)->ID());
        return ids.join(',');
    }

    // Returns 0 when no row is focused, which is unambiguous because no test row has id 0.
    int FocusedId() const { return Grid->FocusedData() ? Grid->FocusedData()->ID() : 0; }

    QStringList Events;
};

TEST_F(GridRecords, ANewRowGoesBelowTheFocusedOneWithTheColumnsDefaults)
{
    // Node 1 is id 2, so the new row becomes node 2 and ids 3 and 4 move down by one.
    Grid->FocusNode(1, false);
    Grid->NewRecord(7);
    EXPECT_EQ(Ids(), "1,2,7,3,4");
    EXPECT_EQ(FocusedId(), 7);
    EXPECT_EQ(Grid->FocusedNode(), 2);
    EXPECT_EQ(Grid->FocusedAsInteger("_id"), 7);
    EXPECT_EQ(Grid->FocusedAsString("fname"), "Новый товар");
    EXPECT_DOUBLE_EQ(Grid->FocusedAsFloat("fprice"), 9.75);
    EXPECT_EQ(Grid->FocusedAsString("fnote"), "");
    EXPECT_EQ(Events, QStringList{"new 7"});
    EXPECT_EQ(Grid->VisibleCount(), 5);

    // Without a focused row it goes last.
    Grid->FocusNode(-1, false);
    Grid->NewRecord(8);
    EXPECT_EQ(Ids(), "1,2,7,3,4,8");
    EXPECT_EQ(FocusedId(), 8);
}

TEST_F(GridRecords, AnOwnerThatRaisesOnTheNewRowStillGetsItFocused)
{
    // Replaces the handler from SetUp. The exception must reach the caller of NewRecord, yet the
    // row stays inserted and focused: node 3 was the last, so the new one is node 4.
    Grid->OnNewRecord = [](TVTGrid &, TVTGridDataClass *) { throw Exception("отказ"); };
    Grid->FocusNode(3, false);
    EXPECT_THROW(Grid->NewRecord(9), Exception);
    EXPECT_EQ(Ids(), "1,2,3,4,9");
    EXPECT_EQ(Grid->FocusedNode(), 4);
}

TEST_F(GridRecords, DeletingTheFocusedRowFocusesTheNextOrTheOneBefore)
{
    Grid->FocusNode(1, false);
    Grid->DeleteFocusedRecord();
    EXPECT_EQ(Ids(), "1,3,4");
    EXPECT_EQ(FocusedId(), 3);
    // Node 2 is now id 4, the last row, so there is no next row and the focus falls back to id 3.
    Grid->FocusNode(2, false);
    Grid->DeleteFocusedRecord();
    EXPECT_EQ(Ids(), "1,3");
    EXPECT_EQ(FocusedId(), 3);
    EXPECT_EQ(Events, (QStringList{"deleted", "deleted"}));
    // Two more deletions empty the grid: id 3 goes, then id 1.
    Grid->DeleteFocusedRecord();
    Grid->DeleteFocusedRecord();
    EXPECT_EQ(Ids(), "");
    EXPECT_EQ(FocusedId(), 0);
    EXPECT_EQ(Grid->FocusedNode(), -1);
    // Nothing is focused: nothing happens.
    Grid->DeleteFocusedRecord();
    // Four deletions gave four events; the fifth call added none.
    EXPECT_EQ(Events.size(), 4);
}

TEST_F(GridRecords, DeletingRecomputesTheTotals)
{
    Grid->GridColumnByIndex(1)->SetTotals(true);
    Grid->CalcTotals();
    // 1.5 - 2 + 0 + 3.333 is 2.833, so the expected 2.83 shows a total rounded to two decimals.
    // Deleting the 3.333 row leaves -0.5 without another call of CalcTotals.
    EXPECT_DOUBLE_EQ(Grid->GridColumnByIndex(1)->Total(), 2.83);
    Grid->FocusNode(3, false);
    Grid->DeleteFocusedRecord();
    EXPECT_DOUBLE_EQ(Grid->GridColumnByIndex(1)->Total(), -0.5);
}

TEST_F(GridRecords, ExportWritesEveryRowAndQuotesAwkwardCells)
{
    // A row hidden by a filter is written too.
    Grid->SetQuickFilter("Болт", false);
    ASSERT_EQ(Grid->VisibleCount(), 1);
    const QString file = Dir.filePath("export.csv");
    Grid->ExportToCSV(file);
    EXPECT_EQ(ReadFile(file), ReadFile(CATALOG_SOURCE_DIR "/tests/controls/fixtures/grid_export.csv"));
}

// A spreadsheet opening the file would run a text cell starting with "=", "+", "-", "@", a tab or a carriage return
// as a formula: such texts, the column titles among them, start with an apostrophe; numbers stay numbers.
TEST_F(GridRecords, ExportedTextsThatASpreadsheetWouldRunStartWithAnApostrophe)
{
    Grid->GridColumnByIndex(0)->SetText("=HYPERLINK(\"http://example.com\")");
    ASSERT_TRUE(Load("SELECT 1 AS _id, '+7 (495) 123' AS fname, -2.5 AS fprice, char(9) || '=1+2' AS fnote "
                     "UNION ALL SELECT 2, '-x', 0.5, char(13) || '=1+2' "
                     "UNION ALL SELECT 3, '-5', -0.25, '@SUM(A1)' "
                     "UNION ALL SELECT 4, 'a=b', 1, ' =1+2'"));
    const QString file = Dir.filePath("export.csv");
    Grid->ExportToCSV(file);
    // The text "-5" reads as a number and gets no apostrophe, while "-x" and the phone number do.
    // A leading carriage return is written as a space but still earns the apostrophe; a text that
    // began with a space does not.
    EXPECT_EQ(ReadFile(file).toStdString(), "\xEF\xBB\xBF"
                                            "\"'=HYPERLINK(\"\"http://example.com\"\")\";Цена;Примечание\r\n"
                                            "'+7 (495) 123;-2.50;'\t=1+2\r\n"
                                            "'-x;0.50;' =1+2\r\n"
                                            "-5;-0.25;'@SUM(A1)\r\n"
                                            "a=b;1.00; =1+2\r\n");
}

TEST_F(GridRecords, AFailedExportKeepsTheOlderFileAndAnEmptyGridWritesNone)
{
    EXPECT_THROW(Grid->ExportToCSV(Dir.filePath("missing/folder/export.csv")), EFileError);
    EXPECT_FALSE(QFile::exists(Dir.filePath("missing/folder/export.csv")));

    const QString file = Dir.filePath("old.csv");
    ASSERT_TRUE(WriteFile(file, "old"));
    // Only the folder loses its write permission, not old.csv, so the export is expected to fail
    // because it cannot create a file there, before the old content is touched.
    QFile::setPermissions(Dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFile(Dir.filePath("probe")).open(QIODevice::WriteOnly)) { // not when the tests run as root
        EXPECT_THROW(Grid->ExportToCSV(file), EFileError);
        EXPECT_EQ(ReadFile(file), "old");
    }
    // Without write permission restored, the missing empty.csv below would prove nothing about the
    // empty grid.
    QFile::setPermissions(Dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    Grid->CloseData();
    Grid->ExportToCSV(Dir.filePath("empty.csv"));
    EXPECT_FALSE(QFile::exists(Dir.filePath("empty.csv")));
}

} // namespace
