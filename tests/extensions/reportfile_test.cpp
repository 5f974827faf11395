// Saved prepared reports: a report saved and read back shows and prints every page as it was (texts, tables,
// pictures, bar codes, gradients, page headers and footers), keeps its outline and spreadsheet cells, and needs no
// data; damaged, cut and hostile files give a clear error and nothing else.
#include "TestFiles.h"
#include "TestPrint.h"
#include "support/BarCodeReader.h"
#include "support/ReportTestData.h"

#include "extensions/reportengine.h"
#include "extensions/reportfile.h"
#include "extensions/reportpdf.h"
#include "extensions/reportxlsx.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <random>

namespace
{

// Each test starts from the same input: a fixed run time, a logo in a temporary folder and 120
// rows with valid bar codes. Prepared() lays these out as a report of several pages, which two
// tests save and then load again, either whole or cut and altered. LoadFailure turns the outcome
// of a load into a message, so a refusal can be checked as text, and an empty message means that
// the file loaded and painted. The last test needs no prepared report and puts its files together
// byte by byte.
class ReportFile : public testing::Test
{
protected:
    ReportFile()
    {
        // The template prints [Date] in its page header, so the run time is set here and not taken
        // from the clock.
        FReport.RunTime = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
        QImage logo(60, 30, QImage::Format_RGB32);
        logo.fill(QColor(200, 30, 30));
        logo.save(FFolder.filePath(QStringLiteral("logo.png")));
        std::vector<std::vector<QVariant>> rows;
        // Gives each row the first twelve digits of its code, ending in the last digit of i, so
        // the codes repeat every ten rows. Row 120 gets 460123456780 and the price 1230.
        for (int i = 1; i <= 120; ++i)
            rows.push_back({QStringLiteral("46012345678%1").arg(i % 10), QStringLiteral("Товар %1").arg(i), 10.25 * i});
        // Valid EAN-13 numbers: the check digit of 46012345678d for each last digit d.
        static const int checks[] = {0, 7, 4, 1, 8, 5, 2, 9, 6, 3};
        // Here i starts at 0 and not at 1, so i + 1 restores the digit the code ends in. For the
        // first row, 460123456781, the weights 1 and 3 in turn give 24 + 3 * 23 = 93, so the check
        // digit is 7, which is checks[1].
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i][0] = rows[i][0].toString() + QString::number(checks[(i + 1) % 10]);
        FRows = MakeDataSet(QStringLiteral("qRows"),
                            {QStringLiteral("fbarcode"), QStringLiteral("fname"), QStringLiteral("fprice")}, rows);
        // The report gets a bare pointer and FRows keeps the ownership, so the rows must live at
        // least until Prepare() has run.
        FReport.AddDataSet(FRows.get());
    }

    // Lays the template out over the rows. The path names a file that is never written; it lies in
    // the folder where the constructor saved logo.png, which the template names without a folder.
    // Every row brings an outline entry and a bar code, and [TotalPages] in the footer can be
    // filled in only when the number of pages is known.
    std::unique_ptr<TPreparedReport> Prepared()
    {
        FReport.LoadFromText(
            QStringLiteral(
                "<html><head><title>Ценники</title><style>td { font-size: 9pt }</style></head><body>"
                "<!--#pageheader--><p><img src=\"logo.png\" width=\"60\" height=\"30\"> Ценники от "
                "[Date]</p><!--#end-->"
                "<!--#pagefooter--><p align=\"right\">Страница [Page] из [TotalPages]</p><!--#end-->"
                "<h1 style=\"background-color: [Gradient('#ffffff', '#3060c0', 'horizontal')]\">Ценники</h1>"
                "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
                "<!--#band qRows--><!--#outline qRows.\"fname\"--><tr><td><b>[qRows.\"fname\"]</b><br>"
                "<i>[FormatFloat('#,##0.00', qRows.\"fprice\")] р.</i></td>"
                "<td><!--#barcode type=ean13 value=[qRows.\"fbarcode\"] width=38 height=14--></td></tr>"
                "<!--#end--></table><p align=\"justify\">Цены действительны до конца месяца, если иное не указано "
                "отдельно, и включают налог на добавленную стоимость по ставке, действующей на день продажи.</p>"
                "</body></html>"),
            FFolder.filePath(QStringLiteral("tags.fr3")));
        return FReport.Prepare();
    }

    QString Path(const QString &Name) const { return FFolder.filePath(Name); }

    QTemporaryDir FFolder;
    TReport FReport;
    std::unique_ptr<TReportMemoryDataSet> FRows;
};

TEST_F(ReportFile, ASavedReportShowsPrintsAndExportsEveryPageAsItWas)
{
    auto prepared = Prepared();
    ASSERT_GT(prepared->PageCount(), 3);
    SavePreparedReport(*prepared, Path(QStringLiteral("tags.prpt")));
    // The data is gone: the report is read from the file alone.
    FRows.reset();
    // The report must drop the address too, as the data set behind it has just been destroyed.
    // Both prepared and loaded are used from here on, so neither may go back to the rows.
    FReport.ClearDataSets();
    auto loaded = LoadPreparedReport(Path(QStringLiteral("tags.prpt")));

    EXPECT_FALSE(loaded->CanLayOut());
    EXPECT_EQ(loaded->Title(), QStringLiteral("Ценники"));
    EXPECT_TRUE(loaded->PageLayout().isEquivalentTo(prepared->PageLayout()));
    // Asserted, because the loop below asks both reports for the same page numbers.
    ASSERT_EQ(loaded->PageCount(), prepared->PageCount());
    for (int i = 0; i < prepared->PageCount(); ++i)
        EXPECT_EQ(loaded->RenderPage(i, 150), prepared->RenderPage(i, 150)) << "page " << i + 1;
    // The expected code is that of the first row: 460123456781 with the check digit 7.
    QStringList codes = ReadBarCodes(loaded->RenderPage(0, 300));
    EXPECT_TRUE(codes.contains(QStringLiteral("EAN-13 4601234567817"))) << codes.join(", ").toStdString();

    ASSERT_EQ(loaded->Outline().size(), prepared->Outline().size());
    for (std::size_t i = 0; i < loaded->Outline().size(); ++i) {
        EXPECT_EQ(loaded->Outline()[i].Text, prepared->Outline()[i].Text);
        EXPECT_EQ(loaded->Outline()[i].Page, prepared->Outline()[i].Page);
        EXPECT_DOUBLE_EQ(loaded->Outline()[i].Y, prepared->Outline()[i].Y);
    }

    // Printed to PDF, both give the same text on every page.
    WriteReportPdf(*prepared, Path(QStringLiteral("a.pdf")));
    WriteReportPdf(*loaded, Path(QStringLiteral("b.pdf")));
    const QString text = RunPdfTool(QStringLiteral("pdftotext"), {Path(QStringLiteral("a.pdf")), QStringLiteral("-")});
    // This is the last row, so finding it shows that the text reaches the end of the table and
    // that the comparison below is not between two empty texts.
    EXPECT_TRUE(text.contains(QStringLiteral("Товар 120"))) << text.toStdString();
    EXPECT_EQ(RunPdfTool(QStringLiteral("pdftotext"), {Path(QStringLiteral("b.pdf")), QStringLiteral("-")}), text);

    // The spreadsheet export has the same cells.
    const std::vector<TReportSheetCell> before = prepared->SheetCells(), after = loaded->SheetCells();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].Row, before[i].Row);
        EXPECT_EQ(after[i].Col, before[i].Col);
        EXPECT_EQ(after[i].Text, before[i].Text);
        // Only the number of pictures in a cell is compared, not what they show.
        EXPECT_EQ(after[i].Pictures.size(), before[i].Pictures.size());
    }
    WriteReportXlsx(*loaded, Path(QStringLiteral("b.xlsx")));
    EXPECT_GT(QFileInfo(Path(QStringLiteral("b.xlsx"))).size(), 0);

    // Saved again, it gives the same file.
    SavePreparedReport(*loaded, Path(QStringLiteral("again.prpt")));
    // Equal bytes are possible only while the saved form depends on nothing but the report.
    // Writing the time of saving or an unordered container would break this check.
    EXPECT_EQ(ReadFile(Path(QStringLiteral("again.prpt"))), ReadFile(Path(QStringLiteral("tags.prpt"))));
}

// The message of loading a file with these bytes; empty when it loads.
QString LoadFailure(const QString &File, const QByteArray &Bytes)
{
    WriteFile(File, Bytes);
    return ReportFailure([&] {
        auto loaded = LoadPreparedReport(File);
        // What loads must also paint.
        for (int i = 0; i < loaded->PageCount(); ++i)
            loaded->RenderPage(i, 20);
        // The result of the search is dropped; the call is here so that a failure in it also ends
        // up in the returned message.
        loaded->Find(QStringLiteral("Товар"), TReportFindHit(), true);
    });
}

TEST_F(ReportFile, ACutOrDamagedFileGivesAClearErrorAndNothingElse)
{
    auto prepared = Prepared();
    SavePreparedReport(*prepared, Path(QStringLiteral("tags.prpt")));
    const QByteArray good = ReadFile(Path(QStringLiteral("tags.prpt")));
    const QString file = Path(QStringLiteral("bad.prpt"));
    // Cut anywhere: the first bytes one by one, then every few hundred.
    for (qsizetype length = 0; length < good.size(); length += length < 300 ? 1 : 277) {
        const QString message = LoadFailure(file, good.left(length));
        EXPECT_FALSE(message.isEmpty()) << length;
        EXPECT_TRUE(message.startsWith(QStringLiteral("Файл «bad.prpt» не является сохранённым отчётом")) ||
                    message.startsWith(QStringLiteral("Сохранённый отчёт «bad.prpt» повреждён: ")))
            << length << ": " << message.toStdString();
    }
    // Bytes changed at random: it loads and paints, or it is refused; it never crashes or hangs.
    std::mt19937 random(39);
    // The generator has a fixed seed, so a failing round comes back on the next run. Another
    // standard library may draw other values, as the distributions are not laid down exactly.
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = good;
        // Changes one to four bytes: one in round 0, four in round 3, one again in round 4.
        // Positions start at 8, which keeps the opening bytes that mark the format, so the message
        // about a foreign file is not expected here.
        for (int k = 0; k < 1 + round % 4; ++k)
            damaged[std::uniform_int_distribution<qsizetype>(8, good.size() - 1)(random)] =
                char(std::uniform_int_distribution<int>(0, 255)(random));
        const QString message = LoadFailure(file, damaged);
        if (!message.isEmpty()) {
            ++refused;
            // This beginning is shorter than the one for cut files, because the version number
            // after the opening bytes can be hit too, and another version has its own message.
            EXPECT_TRUE(message.startsWith(QStringLiteral("Сохранённый отчёт «bad.prpt»"))) << message.toStdString();
        }
    }
    // With no refusal at all, the check of the message would never have run.
    EXPECT_GT(refused, 0);
}

TEST_F(ReportFile, HostileFilesAreRefusedBeforeTheyTakeMemory)
{
    const QString file = Path(QStringLiteral("hostile.prpt"));
    const QByteArray magic("CATRPT\x1a\n", 8);
    // The file holds its numbers in little-endian order whatever the machine, so the bytes are
    // placed explicitly.
    const auto u32 = [](quint32 Value) {
        QByteArray bytes(4, 0);
        qToLittleEndian(Value, bytes.data());
        return bytes;
    };
    const auto f64 = [](double Value) {
        QByteArray bytes(8, 0);
        qToLittleEndian(Value, bytes.data());
        return bytes;
    };
    // A header with a title and an A4 page, then Tables.
    const auto report = [&](const QByteArray &Tables) {
        // The title is stored as its length and then its text. With the opening bytes, the
        // version, the page size, one zero byte and four lengths of 10 this makes 68 bytes, and
        // Tables follows directly.
        return magic + u32(1) + u32(3) + "abc" + f64(210) + f64(297) + '\0' + f64(10) + f64(10) + f64(10) + f64(10) +
               Tables;
    };
    // A PNG that claims to be 100 000 pixels square.
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    // In a PNG the width stands at offset 16 and the height at 20, both big-endian. At four bytes
    // a pixel the claimed picture would need 40 GB, although the file itself stays tiny.
    qToBigEndian<quint32>(100000, png.data() + 16);
    qToBigEndian<quint32>(100000, png.data() + 20);

    // Each entry is right up to the field it is about, so the expected message shows which check
    // stopped the load. Version 2 is refused though nothing follows it, so the version is judged
    // before the title is read. The counts 0x7fffffff and 0xffffffff have no data behind them and
    // must be refused without reserving room for them. After the header the first count belongs to
    // the fonts, the third to the gradients and the fourth to the pictures.
    const struct {
        QByteArray Bytes;
        const char *Said;
    } cases[] = {
        {QByteArray(), "не является сохранённым отчётом"},
        {"<html><body>report</body></html>", "не является сохранённым отчётом"},
        {magic + u32(2), "записан другой версией программы"},
        {magic + u32(1) + u32(0x7fffffff), "слишком длинная запись"},
        {report(u32(0xffffffff)), "слишком большое число записей"},
        {report(u32(0) + u32(0) + u32(0) + u32(1) + u32(png.size()) + png), "рисунок не читается или слишком велик"},
        {report(u32(0) + u32(0) + u32(0) + u32(0) + u32(1) + u32(0) + u32(1) + QByteArray(1, '\0') +
                QByteArray(1, '\0') + u32(0xffffffff) + u32(0) + u32(0) + u32(0) + f64(0) + f64(0) + f64(1) + f64(1) +
                f64(0)),
         "ссылка на несуществующую запись"},
        {report(u32(1) + u32(5) + "x,1,1" + u32(0) + u32(0) + u32(0) + u32(0)), "неверный шрифт"},
        {report(u32(0) + u32(0) + u32(1) + QByteArray(1, char(Qt::LinearGradientPattern)) + u32(0) + f64(qInf())),
         "число вне допустимых пределов"},
    };
    for (const auto &c : cases) {
        const QString message = LoadFailure(file, c.Bytes);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.Said))) << c.Said << ": " << message.toStdString();
    }
}

} // namespace
