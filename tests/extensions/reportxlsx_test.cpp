// Spreadsheet export of reports: the body's tables and paragraphs become sheet rows read back by the spreadsheet
// reader, pictures go into the package as PNG, and a file that cannot be written leaves the old one.
#include "TestFiles.h"
#include "support/ReportTestData.h"

#include "extensions/reportengine.h"
#include "extensions/reportpages.h"
#include "extensions/reportxlsx.h"
#include "extensions/uSheetZip.h"
#include "extensions/uSpreadSheetRW.h"
#include "platform/uExceptions.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

class ReportXlsx : public testing::Test
{
protected:
    ReportXlsx() { FReport.RunTime = QDateTime(QDate(2024, 3, 5), QTime(9, 30)); }

    QString Path(const QString &Name) const { return QDir(FFolder.path()).filePath(Name); }

    std::unique_ptr<TPreparedReport> Prepare(const QString &Body)
    {
        FReport.LoadFromText(
            QStringLiteral("<html><head><title>Прайс-лист</title></head><body>%1</body></html>").arg(Body),
            Path(QStringLiteral("reports/price.fr3")));
        return FReport.Prepare();
    }

    QTemporaryDir FFolder;
    TReport FReport;
};

TEST_F(ReportXlsx, TableRowsAndParagraphsBecomeRowsWithTheirPicturesAsPng)
{
    QDir().mkpath(Path(QStringLiteral("reports")));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(Path(QStringLiteral("reports/logo.png"))));
    std::vector<std::vector<QVariant>> rows;
    for (int i = 1; i <= 3; ++i)
        rows.push_back({QStringLiteral("Товар-%1 & <Ко>").arg(i), 10.5 * i});
    auto products = MakeDataSet(QStringLiteral("qProducts"), {QStringLiteral("fname"), QStringLiteral("fprice")}, rows);
    FReport.AddDataSet(products.get());
    const auto prepared = Prepare(QStringLiteral(
        "<!--#pagefooter--><p>Страница [Page] из [TotalPages]</p><!--#end-->"
        "<p><img src=\"logo.png\" width=\"80\" height=\"40\"> Прайс-лист</p><p> </p>"
        "<table><tr><th>Наименование</th><th>Цена</th></tr><!--#band qProducts--><tr>"
        "<td>[qProducts.\"fname\"]</td><td>[FormatFloat('#,##0.00', qProducts.\"fprice\")]</td></tr><!--#end-->"
        "<tr><td colspan=\"2\">Итого</td></tr></table><p>Конец<br>отчёта</p>"));

    const QString file = Path(QStringLiteral("price.xlsx"));
    WriteReportXlsx(*prepared, file);
    TSpreadSheetRW sheet = TSpreadSheetRW::CreateReader();
    sheet.Open(file);
    const std::vector<QStringList> expected = {{"Прайс-лист", ""},          {"Наименование", "Цена"},
                                               {"Товар-1 & <Ко>", "10.50"}, {"Товар-2 & <Ко>", "21.00"},
                                               {"Товар-3 & <Ко>", "31.50"}, {"Итого", ""},
                                               {"Конец\nотчёта", ""}};
    ASSERT_EQ(sheet.RowCount(), int(expected.size()));
    for (int r = 0; r < int(expected.size()); ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(sheet.GetCellText(r, c), expected[std::size_t(r)][c]) << r << "," << c;
    // The page footer belongs to pages, which a sheet has not.
    for (int r = 0; r < sheet.RowCount(); ++r)
        EXPECT_FALSE(sheet.GetCellText(r, 0).startsWith("Страница"));

    // The picture is in the package as PNG, red as drawn.
    TSheetZip zip(file, 10 << 20);
    ASSERT_TRUE(zip.Has(QStringLiteral("xl/media/image1.png")));
    auto stream = zip.OpenPart(QStringLiteral("xl/media/image1.png"));
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(stream->readAll(), "PNG"));
    EXPECT_EQ(stored.pixelColor(stored.width() / 2, stored.height() / 2), QColor(Qt::red));
}

TEST_F(ReportXlsx, AFileThatCannotBeWrittenLeavesTheOldOne)
{
    const auto prepared = Prepare(QStringLiteral("<p>Строка</p>"));
    EXPECT_THROW(WriteReportXlsx(*prepared, Path(QStringLiteral("no/such/folder/a.xlsx"))), EFileError);
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("folder.xlsx"))));
    EXPECT_THROW(WriteReportXlsx(*prepared, Path(QStringLiteral("folder.xlsx"))), EFileError);
    const QString old = Path(QStringLiteral("old.xlsx"));
    ASSERT_TRUE(WriteFile(old, "OLD"));
    WriteReportXlsx(*prepared, old);
    TSpreadSheetRW sheet = TSpreadSheetRW::CreateReader();
    sheet.Open(old);
    EXPECT_EQ(sheet.GetCellText(0, 0), "Строка");
    EXPECT_EQ(QDir(FFolder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";
}

} // namespace
