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
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Builds small reports from HTML text in a temporary folder, exports them with WriteReportXlsx and
// checks the result from two sides: cell texts as TSpreadSheetRW reads them, and raw package parts
// through TSheetZip. The fixture's tests follow one path: data sets, if needed, go into FReport,
// Prepare loads the body and runs the bands, then the prepared report is written to a file. Data
// sets must be added before Prepare, which expands the bands at once. ReadShownNumber is tested
// alone, without a report.
class ReportXlsx : public testing::Test
{
protected:
    // A fixed run time keeps the report independent of the clock.
    ReportXlsx() { FReport.RunTime = QDateTime(QDate(2024, 3, 5), QTime(9, 30)); }

    QString Path(const QString &Name) const { return QDir(FFolder.path()).filePath(Name); }

    // Wraps Body in a whole page and prepares it; the caller owns the result. The second argument
    // gives the report a file name in the reports folder, and a relative picture source such as
    // logo.png is looked up beside it. The file itself need not exist, since the text is passed
    // in.
    std::unique_ptr<TPreparedReport> Prepare(const QString &Body)
    {
        FReport.LoadFromText(
            QStringLiteral("<html><head><title>Прайс-лист</title></head><body>%1</body></html>").arg(Body),
            Path(QStringLiteral("reports/price.fr3")));
        return FReport.Prepare();
    }

    // Removed with its contents when the fixture is destroyed, after FReport, which is declared
    // later.
    QTemporaryDir FFolder;
    TReport FReport;
};

TEST_F(ReportXlsx, TableRowsAndParagraphsBecomeRowsWithTheirPicturesAsPng)
{
    // QImage::save does not create folders, so this one has to exist before the logo is saved.
    QDir().mkpath(Path(QStringLiteral("reports")));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(Path(QStringLiteral("reports/logo.png"))));
    // The names hold & and <, which must be escaped in the sheet's XML and come back unchanged.
    // The prices are 10.5, 21 and 31.5.
    std::vector<std::vector<QVariant>> rows;
    for (int i = 1; i <= 3; ++i)
        rows.push_back({QStringLiteral("Товар-%1 & <Ко>").arg(i), 10.5 * i});
    auto products = MakeDataSet(QStringLiteral("qProducts"), {QStringLiteral("fname"), QStringLiteral("fprice")}, rows);
    FReport.AddDataSet(products.get());
    // Seven rows are expected: the picture paragraph, the table's heading, three band rows, the
    // total and the last paragraph. The blank paragraph yields no row, and the line break inside
    // the last one stays within its cell as a newline.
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
    // Prices are number cells (read back in the general number format).
    const std::vector<QStringList> expected = {{"Прайс-лист", ""},         {"Наименование", "Цена"},
                                               {"Товар-1 & <Ко>", "10.5"}, {"Товар-2 & <Ко>", "21"},
                                               {"Товар-3 & <Ко>", "31.5"}, {"Итого", ""},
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
    // Naming the format makes the load fail if the part holds another picture format under a .png
    // name.
    ASSERT_TRUE(stored.loadFromData(stream->readAll(), "PNG"));
    // The middle pixel is taken by the stored size, so the check holds whether the picture is kept
    // at 40 by 20 or scaled to the 80 by 40 shown.
    EXPECT_EQ(stored.pixelColor(stored.width() / 2, stored.height() / 2), QColor(Qt::red));
}

// The text of a part of an .xlsx package.
QString Part(const QString &File, const QString &Name)
{
    TSheetZip zip(File, 10 << 20);
    auto stream = zip.OpenPart(Name);
    // A part that is not found gives an empty string, so the caller's text checks fail instead of
    // a null stream being read.
    return stream ? QString::fromUtf8(stream->readAll()) : QString();
}

TEST_F(ReportXlsx, NumbersAreNumberCellsWithTheFormatTheyShowAndTextsStayText)
{
    // The first column holds texts made of digits, the other two real numbers, among them a
    // negative price and a quantity long enough to be grouped.
    std::vector<std::vector<QVariant>> rows = {{QStringLiteral("0123"), 2726.98, qint64(12)},
                                               {QStringLiteral("4601234567893"), -0.5, qint64(1000000)}};
    auto lines = MakeDataSet(QStringLiteral("qLines"),
                             {QStringLiteral("fnumber"), QStringLiteral("fprice"), QStringLiteral("fqty")}, rows);
    FReport.AddDataSet(lines.get());
    const auto prepared =
        Prepare(QStringLiteral("<table><!--#band qLines--><tr><td>[qLines.\"fnumber\"]</td>"
                               "<td>[FormatFloat('#,##0.00', qLines.\"fprice\")]</td><td>[qLines.\"fqty\"] шт.</td>"
                               "<td>[FormatFloat('#,##0', qLines.\"fqty\")]</td></tr><!--#end--></table>"));
    const QString file = Path(QStringLiteral("numbers.xlsx"));
    WriteReportXlsx(*prepared, file);
    const QString sheet = Part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString styles = Part(file, QStringLiteral("xl/styles.xml"));
    // A number cell carries no type "s" (shared text) and holds the value itself.
    const auto number = [&](const QString &Cell, const QString &Value, const QString &Format) {
        // The pattern allows nothing between the style and the closing bracket, so a cell with
        // t="s" does not match. The second capture is the stored value.
        const QRegularExpression cell(QStringLiteral("<c r=\"%1\" s=\"(\\d+)\"><v>([^<]*)</v></c>").arg(Cell));
        const QRegularExpressionMatch match = cell.match(sheet);
        // A failed ASSERT leaves just this lambda, so the calls for the other cells still run.
        ASSERT_TRUE(match.hasMatch()) << Cell.toStdString() << ": " << sheet.toStdString();
        EXPECT_EQ(match.captured(2), Value) << Cell.toStdString();
        // The cell's style names the number format that shows the value as the report did.
        EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"%1\"").arg(Format.toHtmlEscaped())))
            << Format.toStdString() << ": " << styles.toStdString();
    };
    number(QStringLiteral("B1"), QStringLiteral("2726.98"), QStringLiteral("#,##0.00"));
    number(QStringLiteral("B2"), QStringLiteral("-0.5"), QStringLiteral("#,##0.00"));
    // The cell shows "12 шт.": the value is 12 and the unit moves into the format as a quoted
    // literal. In the styles part those quotes are escaped, hence toHtmlEscaped above.
    number(QStringLiteral("C1"), QStringLiteral("12"), QStringLiteral("0\" шт.\""));
    number(QStringLiteral("D2"), QStringLiteral("1000000"), QStringLiteral("#,##0"));
    // An article with a leading zero and a bar code number stay texts.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A1\" s=\"")) && sheet.contains(QStringLiteral("t=\"s\"")));
    for (const char *cell : {"A1", "A2"})
        EXPECT_TRUE(QRegularExpression(QStringLiteral("<c r=\"%1\" s=\"\\d+\" t=\"s\">").arg(QLatin1String(cell)))
                        .match(sheet)
                        .hasMatch())
            << cell;
}

TEST(ReportSheetNumbers, ShownNumbersAreReadWithTheirFormatAndLookAlikesStayTexts)
{
    // Value and Format count only where Number is true. Groups after a space need three digits, so
    // "2 726.98" is a number and "1 23" is not. A whole number of 12 digits is read, one of 13
    // stays text like a bar code. A percent sign divides by 100: "15%" gives 0.15.
    const struct {
        const char *Text;
        bool Number;
        double Value;
        const char *Format;
    } cases[] = {
        {"2 726.98", true, 2726.98, "#,##0.00"},
        {"2\u00a0726,98", true, 2726.98, "#,##0.00"},
        {"-1 000 000", true, -1000000, "#,##0"},
        {"0", true, 0, "0"},
        {"0.05", true, 0.05, "0.00"},
        {"15%", true, 0.15, "0%"},
        {"12 шт.", true, 12, "0\" шт.\""},
        {"1 299.00 р.", true, 1299, "#,##0.00\" р.\""},
        {"9.5₽", true, 9.5, "0.0\"₽\""},
        {"123456789012", true, 123456789012.0, "0"},
        {"1234567890123", false, 0, ""},
        {"0123", false, 0, ""},
        {"1 23", false, 0, ""},
        {"12 3456", false, 0, ""},
        {"05.03.2024", false, 0, ""},
        {"5.03.2024", false, 0, ""},
        {"+7 495 000-00-00", false, 0, ""},
        {"12:30", false, 0, ""},
        {"1e5", false, 0, ""},
        {"Товар 12", false, 0, ""},
        {"12 штук товара", false, 0, ""},
        {"", false, 0, ""},
        {"-", false, 0, ""},
        {"1234567890123456.5", false, 0, ""},
    };
    for (const auto &c : cases) {
        // No case expects -1, so a call that reports a number without setting the value fails.
        double value = -1;
        QString format;
        EXPECT_EQ(ReadShownNumber(QString::fromUtf8(c.Text), value, format), c.Number) << c.Text;
        if (c.Number) {
            EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
            EXPECT_EQ(format, QString::fromUtf8(c.Format)) << c.Text;
        }
    }
}

TEST_F(ReportXlsx, AFileThatCannotBeWrittenLeavesTheOldOne)
{
    const auto prepared = Prepare(QStringLiteral("<p>Строка</p>"));
    EXPECT_THROW(WriteReportXlsx(*prepared, Path(QStringLiteral("no/such/folder/a.xlsx"))), EFileError);
    // A folder under the target's name cannot be replaced by a file, even though its parent can be
    // written to.
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("folder.xlsx"))));
    EXPECT_THROW(WriteReportXlsx(*prepared, Path(QStringLiteral("folder.xlsx"))), EFileError);
    const QString old = Path(QStringLiteral("old.xlsx"));
    // The old bytes are no workbook, so reading the cell below proves that a successful export
    // replaced them.
    ASSERT_TRUE(WriteFile(old, "OLD"));
    WriteReportXlsx(*prepared, old);
    TSpreadSheetRW sheet = TSpreadSheetRW::CreateReader();
    sheet.Open(old);
    EXPECT_EQ(sheet.GetCellText(0, 0), "Строка");
    // Hidden files are counted too, so a leftover with a leading dot would show; folder.xlsx is a
    // folder and is not counted.
    EXPECT_EQ(QDir(FFolder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";
}

} // namespace
