// Grid printing: which columns and rows a print takes, the title lines, the table across pages with the page
// number, and the spreadsheet export of the same table.
#include "TestPrint.h"
#include "controls/support/gridtest.h"
#include "support/ReportTestData.h"

#include "controls/uVTGridColumn.h"
#include "extensions/reportpages.h"
#include "extensions/reportpdf.h"
#include "extensions/uSheetZip.h"
#include "extensions/uSpreadSheetRW.h"
#include "extensions/uvtgridprint.h"

#include <QRegularExpression>

namespace
{

// Each test loads products into the grid of the base fixture and hands that grid to Module.
// ShowPreview is replaced in the tests that print, so they get the prepared report themselves.
class GridPrint : public TGridTest
{
protected:
    // A grid of Count products: number, name (hidden or not), price, and a second column captioned "Цена".
    void LoadProducts(int Count)
    {
        // One select is built per product, and arg replaces every %1 in it. Product 2 becomes
        // 'N-2', 'Товар [2] <b>', 2.5 and 'опт 2'.
        QStringList rows;
        for (int i = 1; i <= Count; ++i)
            rows << QStringLiteral("select %1 as _id, 'N-%1' as fnumber, 'Товар [%1] <b>' as fname, %1.5 as fprice, "
                                   "'опт %1' as fprice2")
                        .arg(i);
        Grid->ClearColumns();
        Grid->AddColumn(QStringLiteral("Артикул"), QStringLiteral("fnumber"), Qt::AlignLeft, 80, false);
        Grid->AddColumn(QStringLiteral("Наименование"), QStringLiteral("fname"), Qt::AlignLeft, 200, false);
        Grid->AddColumn(QStringLiteral("Цена"), QStringLiteral("fprice"), Qt::AlignRight, 70, false);
        Grid->AddColumn(QStringLiteral("Цена"), QStringLiteral("fprice2"), Qt::AlignRight, 70, false);
        // A union promises no row order, so the rows are sorted by _id; the tests rely on row i -
        // 1 being product i. A failed assertion here leaves only this helper, not the test that
        // called it.
        ASSERT_TRUE(Load(rows.join(QStringLiteral(" union all ")) + QStringLiteral(" order by 1")));
    }

    // Keeps the table of the last PrintGrid, which ExportTable then writes.
    TdmVTGridPrint Module;
};

TEST_F(GridPrint, ColumnsAreTakenByPositionWhenVisibleAndWide)
{
    LoadProducts(3);
    TGridPrintTable table = GridPrintTable(*Grid);
    // Two columns with the same caption stay apart.
    EXPECT_EQ(table.Captions, QStringList({"Артикул", "Наименование", "Цена", "Цена"}));
    ASSERT_EQ(table.Rows.size(), 3u);
    // The price 3.5 is taken as the grid displays it, "3.50", while the text column passes
    // unchanged.
    EXPECT_EQ(table.Rows[2], QStringList({"N-3", "Товар [3] <b>", "3.50", "опт 3"}));

    // Hiding column 1 and giving column 3 no width are two separate ways to leave a column out.
    // Columns 0 and 2 remain, and "1.50" shows that the "Цена" left is the numeric one and not
    // 'опт 1'.
    Grid->GridColumnByIndex(1)->SetVisible(false);
    Grid->GridColumnByIndex(3)->SetWidth(0);
    table = GridPrintTable(*Grid);
    EXPECT_EQ(table.Captions, QStringList({"Артикул", "Цена"}));
    EXPECT_EQ(table.Rows[0], QStringList({"N-1", "1.50"}));
}

TEST_F(GridPrint, APrintShowsTitleLinesAndTheTableOverPages)
{
    LoadProducts(120);
    std::unique_ptr<TPreparedReport> shown;
    // The hook receives ownership of the report, and moving it out keeps it alive after PrintGrid
    // returns.
    Module.ShowPreview = [&](std::unique_ptr<TPreparedReport> Prepared) { shown = std::move(Prepared); };
    Module.PrintGrid(QStringLiteral("Корзина "), *Grid);
    ASSERT_TRUE(shown);
    ASSERT_GE(shown->PageCount(), 2);
    EXPECT_EQ(shown->PageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_DOUBLE_EQ(shown->PageLayout().margins(QPageLayout::Millimeter).left(), 10);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    WriteReportPdf(*shown, pdf);
    KeepPdfForLook(pdf, QStringLiteral("gridprint"));
    // The options -f and -l limit the text to one page, and -layout keeps the spacing that the
    // searches below depend on.
    const QString first = RunPdfTool(QStringLiteral("pdftotext"), {"-f", "1", "-l", "1", "-layout", pdf, "-"});
    const QString second = RunPdfTool(QStringLiteral("pdftotext"), {"-f", "2", "-l", "2", "-layout", pdf, "-"});
    EXPECT_TRUE(first.contains(u"Корзина")) << qPrintable(first.left(300));
    EXPECT_TRUE(first.contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
    EXPECT_TRUE(first.contains(u"Товар [1] <b>")); // grid texts are shown as they are, never as markup
    // The captions head every page, each row is printed once, and the page number stands below.
    EXPECT_TRUE(second.contains(u"Наименование"));
    const QString all = RunPdfTool(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
    // The space after the number keeps "N-1 " from also matching "N-10" or "N-120".
    for (const int i : {1, 60, 120})
        EXPECT_EQ(all.count(QStringLiteral("N-%1 ").arg(i)), 1) << i;
    // Looks for a line that holds nothing but an indented 2, which a table row cannot be since it
    // has other texts beside it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\n\\s+2\\s*\\n")).match(second).hasMatch());
}

TEST_F(GridPrint, AGridWithoutRowsPrintsTheTitleAndTheCaptionsOnly)
{
    LoadProducts(2);
    std::unique_ptr<TPreparedReport> shown;
    Module.ShowPreview = [&](std::unique_ptr<TPreparedReport> Prepared) { shown = std::move(Prepared); };
    Module.PrintGrid(QStringLiteral("Первая"), *Grid);
    // The same module prints again after the grid is emptied, so a title or rows kept from the
    // first print would show up in the second body.
    Grid->Clear();
    Module.PrintGrid(QStringLiteral("Вторая"), *Grid);
    EXPECT_EQ(shown->PageCount(), 1);
    const QString body = shown->BodyHtml();
    EXPECT_TRUE(body.contains(u"Вторая"));
    EXPECT_FALSE(body.contains(u"Первая"));
    EXPECT_FALSE(body.contains(u"N-1"));
}

TEST_F(GridPrint, TheTableIsExportedAsASpreadsheet)
{
    LoadProducts(2);
    // The report itself is not needed and is dropped, but PrintGrid must still run first to give
    // ExportTable its table.
    Module.ShowPreview = [](std::unique_ptr<TPreparedReport>) {};
    Module.PrintGrid(QStringLiteral("Корзина "), *Grid);
    const QString file = Dir.filePath(QStringLiteral("grid.xlsx"));
    Module.ExportTable(file);
    TSpreadSheetRW sheet = TSpreadSheetRW::CreateReader();
    sheet.Open(file);
    // One caption row and two products. GetCellText counts row and column from 0, so (2, 1) is the
    // name of the second product.
    EXPECT_EQ(sheet.RowCount(), 3);
    EXPECT_EQ(sheet.GetCellText(0, 3), "Цена");
    EXPECT_EQ(sheet.GetCellText(2, 1), "Товар [2] <b>");
    // Prices are numbers a customer can add up, shown as the grid showed them; texts stay texts.
    TSheetZip zip(file, 10 << 20);
    const QString xml = QString::fromUtf8(zip.OpenPart(QStringLiteral("xl/worksheets/sheet1.xml"))->readAll());
    // C3 counts from 1 and is the price of product 2. The cell has no type attribute, which makes
    // it a number: 2.5 is stored, and the "0.00" format shows it as 2.50.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<c r=\"C3\" s=\"\\d+\"><v>2.5</v></c>")).match(xml).hasMatch())
        << xml.toStdString();
    EXPECT_TRUE(QString::fromUtf8(zip.OpenPart(QStringLiteral("xl/styles.xml"))->readAll())
                    .contains(QStringLiteral("formatCode=\"0.00\"")));
    // In a sheet t="s" marks a shared string, so the second price column stays text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<c r=\"D3\" s=\"\\d+\" t=\"s\">")).match(xml).hasMatch());
    EXPECT_THROW(Module.ExportTable(Dir.filePath(QStringLiteral("no/such/folder/grid.xlsx"))), Exception);
}

} // namespace
