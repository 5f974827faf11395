// PDF export of reports, read back with poppler: text and page numbers of every page, the document information,
// pictures as pixels, and files that cannot be written.
#include "TestFiles.h"
#include "TestLocks.h"
#include "support/ReportTestData.h"

#include "extensions/reportengine.h"
#include "extensions/reportpdf.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

QString Page(const QString &Body)
{
    // Percent signs inside Body, as in width="100%", are left alone, because arg replaces the
    // marker of the template and does not scan the inserted text.
    return QStringLiteral("<html><head><title>Прайс-лист</title></head><body>%1</body></html>").arg(Body);
}

QImage Square(QColor Color)
{
    // A new QImage has undefined contents until it is filled.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Color);
    return image;
}

// How many pixels of an image are close to Color.
int Pixels(const QImage &Image, QColor Color)
{
    int count = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QColor pixel = Image.pixelColor(x, y);
            // Every channel has to differ by less than 40. For pure red, (216, 39, 39) still
            // counts and (215, 0, 0) does not. This allows for colours shifted by scaling, while
            // white paper matches none of the pure colours used here.
            if (std::abs(pixel.red() - Color.red()) < 40 && std::abs(pixel.green() - Color.green()) < 40 &&
                std::abs(pixel.blue() - Color.blue()) < 40)
                ++count;
        }
    return count;
}

class ReportPdf : public testing::Test
{
protected:
    ReportPdf() { FReport.RunTime = QDateTime(QDate(2024, 3, 5), QTime(9, 30)); }

    // Name may contain subfolders, but they are not created; a test that writes into one makes it
    // first.
    QString Path(const QString &Name) const { return QDir(FFolder.path()).filePath(Name); }

    // The page rendered by pdftoppm at a low resolution.
    QImage PageImage(const QString &Pdf, int PageNumber)
    {
        // Every call writes the same page.png, so a later call overwrites the file of an earlier
        // one. PageNumber counts from 1, as pdftoppm does, and is passed as both the first and the
        // last page.
        const QString prefix = Path(QStringLiteral("page"));
        RunPdfTool(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"),
                    QString::number(PageNumber), QStringLiteral("-l"), QString::number(PageNumber),
                    QStringLiteral("-singlefile"), Pdf, prefix});
        return QImage(prefix + QStringLiteral(".png"));
    }

    QTemporaryDir FFolder;
    TReport FReport;
};

TEST_F(ReportPdf, EveryRowAndPageNumberIsInTheTextAndTheInformationIsSet)
{
    // So many rows spread the table over several pages, which the checks of repeated headings and
    // page totals need.
    std::vector<std::vector<QVariant>> rows;
    for (int i = 1; i <= 250; ++i)
        rows.push_back({QStringLiteral("Товар-%1").arg(i), 10.0 * i});
    // The report receives a bare pointer, so this data set has to live until the report is
    // prepared.
    auto products = MakeDataSet(QStringLiteral("qProducts"), {QStringLiteral("fname"), QStringLiteral("fprice")}, rows);
    FReport.AddDataSet(products.get());
    FReport.LoadFromText(Page(QStringLiteral("<!--#pagefooter--><p align=\"right\">Страница [Page] из [TotalPages]</p>"
                                             "<!--#end--><table width=\"100%\"><thead><tr><th>Наименование</th>"
                                             "<th>Цена</th></tr></thead><!--#band qProducts--><tr>"
                                             "<td>[qProducts.\"fname\"]</td><td>[FormatFloat('#,##0.00', "
                                             "qProducts.\"fprice\")]</td></tr><!--#end--></table>")),
                         Path(QStringLiteral("price.fr3")));
    const auto prepared = FReport.Prepare();
    const QString pdf = Path(QStringLiteral("out/price.pdf"));
    QDir().mkpath(Path(QStringLiteral("out")));
    WriteReportPdf(*prepared, pdf);

    // pdfinfo pads its labels with spaces, hence \s+ in the patterns. The line end after the page
    // count keeps a count of 6 from matching 60.
    const QString info = RunPdfTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Заказ\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+velmora\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Subject:\\s+velmora PDF export\\n"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("PDF version:\\s+1.6"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(prepared->PageCount()))));
    // At least three pages means that there is one that is neither the first nor the last.
    ASSERT_GT(prepared->PageCount(), 2);

    // The -layout option keeps the cells of a table row on one text line, so a name and its price
    // can be matched together below. The final "-" sends the text to standard output.
    const QString text = RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // pdftotext ends every page with a form feed, so the list has an empty item after the last
    // page and the indexes used below are in range.
    const QStringList pages = text.split(u'\f');
    for (int i = 0; i < prepared->PageCount(); ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Страница %1 из %2").arg(i + 1).arg(prepared->PageCount())));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Наименование"))) << "the table heading repeats on page " << i;
    }
    for (int i = 1; i <= 250; ++i) {
        // The inner replacement sets off the thousands: row 100 has the price 1000 and is expected
        // as "1 000.00", while 990 in row 99 stays as it is. One separator is enough, because the
        // highest price is 2500. The space required after the number keeps Товар-1 from matching
        // Товар-10.
        const QRegularExpression row(
            QStringLiteral("Товар-%1\\s+%2\\.00\\n")
                .arg(i)
                .arg(QString::number(10 * i).replace(QRegularExpression(QStringLiteral("(\\d)(\\d{3})$")),
                                                     QStringLiteral("\\1 \\2"))));
        // Exactly one match means that a row was neither lost nor printed twice at a page break.
        EXPECT_EQ(text.count(row), 1) << "row " << i;
    }
}

TEST_F(ReportPdf, PicturesComeOnlyFromTheAllowedFoldersAndMissingOnesAreLeftOut)
{
    const QString products = Path(QStringLiteral("images/product"));
    QDir().mkpath(products);
    QDir().mkpath(Path(QStringLiteral("reports")));
    // Each square has its own colour, so the colours on the page tell which files were used: red
    // lies beside the template, blue in the allowed folder, and green exists but lies in neither.
    ASSERT_TRUE(Square(Qt::red).save(Path(QStringLiteral("reports/logo.png"))));
    ASSERT_TRUE(Square(Qt::blue).save(products + QStringLiteral("/p1.png")));
    ASSERT_TRUE(Square(Qt::green).save(Path(QStringLiteral("outside.png"))));
    const QString zero = QStringLiteral("|00000000000000000000000000000000");
    // The first field lists two pictures separated by a semicolon, and the second of them has no
    // file. The other field holds a full path to an existing picture outside the allowed folder.
    auto rows = MakeDataSet(QStringLiteral("qProducts"), {QStringLiteral("fpicture"), QStringLiteral("fother")},
                            {{QStringLiteral("p1.png") + zero + QStringLiteral(";missing.png") + zero,
                              Path(QStringLiteral("outside.png"))}});
    // The folder of the template is not listed here, yet logo.png is expected on the page. That is
    // why this template is saved and loaded from a real file, which gives the report a folder to
    // find the logo in.
    FReport.PictureFolders = {products};
    FReport.Functions.PictureFolder = products;
    FReport.AddDataSet(rows.get());
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("reports/pictures.fr3")),
                          Page(QStringLiteral("<p><img src=\"logo.png\" width=\"40\" height=\"40\"></p>"
                                              "<!--#band qProducts-->"
                                              "<img src=\"[GetProdPictureNameByIndex(qProducts.\"fpicture\", 1)]\" "
                                              "width=\"40\" height=\"40\">"
                                              "<img src=\"[GetProdPictureNameByIndex(qProducts.\"fpicture\", 2)]\" "
                                              "width=\"40\" height=\"40\">"
                                              "<img src=\"[qProducts.\"fother\"]\" width=\"40\" height=\"40\">"
                                              "<!--#end-->"))
                              .toUtf8()));
    FReport.LoadFromFile(Path(QStringLiteral("reports/pictures.fr3")));
    const auto prepared = FReport.Prepare();
    // The template yields four pictures for its single row, and two must remain: the logo and
    // p1.png. The pixel counts below show which two they are.
    EXPECT_EQ(prepared->BodyHtml().count(QStringLiteral("<img")), 2) << prepared->BodyHtml().toStdString();
    const QString pdf = Path(QStringLiteral("pictures.pdf"));
    WriteReportPdf(*prepared, pdf);
    const QImage page = PageImage(pdf, 1);
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(Pixels(page, Qt::red), 20);
    EXPECT_GT(Pixels(page, Qt::blue), 20);
    EXPECT_EQ(Pixels(page, Qt::green), 0);
}

TEST_F(ReportPdf, FileThatCannotBeWrittenIsReportedAndLeavesNothing)
{
    FReport.LoadFromText(Page(QStringLiteral("<p>Текст</p>")), QStringLiteral("x.fr3"));
    const auto prepared = FReport.Prepare();
    // A plain file standing where a folder is needed makes the write fail whatever rights the user
    // has.
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("plain-file")), "x"));
    const QString underFile = Path(QStringLiteral("plain-file/report.pdf"));
    // The exception is caught by hand because its text is checked too. The comparison stops after
    // the colon, leaving the reason that follows unchecked.
    try {
        WriteReportPdf(*prepared, underFile);
        FAIL() << "a PDF was written under a plain file";
    } catch (const EFileError &error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Не удалось записать файл «%1»: ").arg(underFile)));
    }

    // A folder that does not let files be created keeps the old file as it was, and no temporary file is left.
    const QString folder = Path(QStringLiteral("locked"));
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/report.pdf");
    ASSERT_TRUE(WriteFile(target, "OLD"));
    {
        // The lock lasts until the end of this block, so the checks after it work on an unlocked
        // folder. If locking does not succeed, the skip leaves the whole test and those checks do
        // not run.
        TLockedPath lock(folder);
        if (!lock.Locked())
            GTEST_SKIP() << "a folder cannot be made read-only here";
        EXPECT_THROW(WriteReportPdf(*prepared, target), EFileError);
    }
    EXPECT_EQ(ReadFile(target), QByteArray("OLD"));
    // Hidden files are listed as well, so a leftover temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.pdf")});
    // The same call now succeeds and replaces the old file, which shows that the lock caused the
    // failure and that the prepared report can still be written after it.
    WriteReportPdf(*prepared, target);
    EXPECT_TRUE(ReadFile(target).startsWith("%PDF-1.6"));
}

} // namespace
