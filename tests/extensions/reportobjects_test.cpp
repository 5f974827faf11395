// Bar codes and gradients of report templates: each bar code kind printed on a page and in a PDF file reads back
// with zbar to its value at every zoom, values a kind cannot hold stop the report with a message naming the bar code,
// and gradients fill cells, tables and paragraphs from one colour to the other in the preview and in PDF.
#include "TestPrint.h"
#include "support/BarCodeReader.h"
#include "support/ReportTestData.h"

#include "extensions/reportengine.h"
#include "extensions/reportpdf.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The body goes in without a line break, so a line number in an error message counts the lines of
// Body itself. The tests below that look for "строка 1" and "строка 2" depend on this.
QString Page(const QString &Body)
{
    return QStringLiteral("<html><head><title>Этикетки</title></head><body>%1</body></html>").arg(Body);
}

// Googletest builds a new fixture for each test, so data sets, files and report settings do not
// carry over from one test to the next. Within a test the same FReport may be loaded and prepared
// many times.
class ReportObjects : public testing::Test
{
protected:
    // A fixed run time keeps the output independent of the clock.
    ReportObjects() { FReport.RunTime = QDateTime(QDate(2024, 3, 5), QTime(9, 30)); }

    std::unique_ptr<TPreparedReport> Prepare(const QString &Body)
    {
        // The path is built inside the temporary folder, but nothing is written there. The text
        // comes from memory, and the name matters because error messages quote it as «labels.fr3».
        FReport.LoadFromText(Page(Body), FFolder.filePath(QStringLiteral("labels.fr3")));
        return FReport.Prepare();
    }

    // A band of one paragraph per row of "qLabels" (fields KIND and VALUE) with the row's bar code.
    std::unique_ptr<TPreparedReport> Labels(const std::vector<std::pair<QString, QString>> &Rows,
                                            const QString &Options = QString())
    {
        std::vector<std::vector<QVariant>> rows;
        for (const auto &[kind, value] : Rows)
            rows.push_back({kind, value});
        FLabels = MakeDataSet(QStringLiteral("qLabels"), {QStringLiteral("kind"), QStringLiteral("value")}, rows);
        // A test may call Labels several times on one report. The data set of the previous call
        // has just been destroyed by the assignment above, so its registration is dropped before
        // the new one goes in under the same name.
        FReport.ClearDataSets();
        FReport.AddDataSet(FLabels.get());
        QString body;
        // One marker per kind, each shown only on its own rows.
        QStringList kinds;
        // Kinds are collected once, in order of first use. Without the check, two ean13 rows would
        // make two identical blocks, and both blocks would print for both rows, giving four bar
        // codes instead of two.
        for (const auto &[kind, value] : Rows)
            if (!kinds.contains(kind))
                kinds << kind;
        body += QStringLiteral("<!--#band qLabels-->");
        // The kind is written into the marker as plain text, while the value stays an expression
        // evaluated for the current row. Both places of %1 get the kind, and %2 takes extra marker
        // settings or nothing. The empty paragraph keeps neighbouring bar codes apart.
        for (const QString &kind : kinds)
            body += QStringLiteral("<!--#if qLabels.\"kind\" = '%1'--><p>[qLabels.\"value\"]<br>"
                                   "<!--#barcode type=%1 value=[qLabels.\"value\"] %2--></p><p>&nbsp;</p><!--#end-->")
                        .arg(kind, Options);
        body += QStringLiteral("<!--#end-->");
        return Prepare(body);
    }

    QTemporaryDir FFolder;
    TReport FReport;
    // The report is handed a bare pointer to this data set, so the fixture owns it and keeps it
    // alive while the report is prepared.
    std::unique_ptr<TReportMemoryDataSet> FLabels;
};

TEST_F(ReportObjects, EveryKindOfBarCodeReadsBackAsItsValueAtAnyZoomAndInPdf)
{
    // Retail numbers without their check digit get it.
    const std::vector<std::pair<QString, QString>> rows = {
        {QStringLiteral("ean13"), QStringLiteral("4601234567893")},
        {QStringLiteral("ean13"), QStringLiteral("590123412345")},
        {QStringLiteral("ean8"), QStringLiteral("9638507")},
        {QStringLiteral("upca"), QStringLiteral("036000291452")},
        {QStringLiteral("code39"), QStringLiteral("ART-12 A")},
        {QStringLiteral("code128"), QStringLiteral("Sku-0042/b")},
        {QStringLiteral("qr"), QStringLiteral("https://example.org/p?id=42&q=1")},
        {QStringLiteral("qr"), QStringLiteral("Молоко 3,2% «Весёлый молочник»")}};
    // Entries have the form returned by ReadBarCodes: the symbology, a space and the value. For
    // 590123412345 the digits in odd places sum to 17 and those in even places to 22, so 17 + 3 *
    // 22 = 83 and the check digit is 7, which brings the sum to 90. For 9638507 the weights start
    // with 3, the sum is 86 and the digit is 4.
    const QStringList expected = {QStringLiteral("EAN-13 4601234567893"),
                                  QStringLiteral("EAN-13 5901234123457"),
                                  QStringLiteral("EAN-8 96385074"),
                                  QStringLiteral("UPC-A 036000291452"),
                                  QStringLiteral("CODE-39 ART-12 A"),
                                  QStringLiteral("CODE-128 Sku-0042/b"),
                                  QStringLiteral("QR-Code https://example.org/p?id=42&q=1"),
                                  QStringLiteral("QR-Code Молоко 3,2% «Весёлый молочник»")};
    auto prepared = Labels(rows);
    // Everything must fit on one page, because the checks below render page 0 alone and convert a
    // single page of the PDF.
    ASSERT_EQ(prepared->PageCount(), 1);
    for (const double dpi : {150.0, 300.0, 900.0}) {
        // Sorting both lists makes the comparison independent of the order in which the reader
        // finds the codes, while a missing, extra or doubled code still fails.
        QStringList found = ReadBarCodes(prepared->RenderPage(0, dpi));
        found.sort();
        QStringList sorted = expected;
        sorted.sort();
        EXPECT_EQ(found, sorted) << dpi << " dpi";
    }

    const QString pdf = FFolder.filePath(QStringLiteral("labels.pdf"));
    WriteReportPdf(*prepared, pdf);
    // Bars are shapes, not pictures.
    const QString images = RunPdfTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    // With no pictures in the file, pdfimages prints just its two heading lines, hence two line
    // ends. Each embedded picture would add a line.
    EXPECT_EQ(images.count(u'\n'), 2) << images.toStdString();
    // With -singlefile the output is named p.png, without a page number added to the prefix.
    RunPdfTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("300"),
                                            QStringLiteral("-singlefile"), pdf, FFolder.filePath(QStringLiteral("p"))});
    QStringList fromPdf = ReadBarCodes(QImage(FFolder.filePath(QStringLiteral("p.png"))));
    fromPdf.sort();
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(fromPdf, sorted);
}

// The smallest rectangle holding every pixel of a page that is not white.
QRect Painted(const QImage &Page)
{
    // The box starts null and grows by one pixel at a time, so a blank or unloaded image gives a
    // width and height of 0. Grey levels from 250 up count as white, which ignores faint smoothing
    // at edges.
    QRect box;
    for (int y = 0; y < Page.height(); ++y)
        for (int x = 0; x < Page.width(); ++x)
            if (qGray(Page.pixel(x, y)) < 250)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(ReportObjects, TheGivenSizeIsTheSizePrintedAndAnEmptyValueLeavesTheBarCodeOut)
{
    // The second value is empty and the third is nothing but spaces; both must print no bar code.
    // The template is written out here instead of using Labels, which also prints the value as
    // text and would enlarge the painted box.
    std::vector<std::vector<QVariant>> rows = {{QStringLiteral("A1")}, {QString()}, {QStringLiteral("   ")}};
    FLabels = MakeDataSet(QStringLiteral("qLabels"), {QStringLiteral("value")}, rows);
    FReport.AddDataSet(FLabels.get());
    auto prepared = Prepare(QStringLiteral("<!--#band qLabels--><p><!--#barcode type=code128 "
                                           "value=[qLabels.\"value\"] width=60 height=20 text=no--></p><!--#end-->"));
    // 600 dpi: 60 mm are 1417 pixels, 20 mm 472; only the first row has a bar code.
    const QImage page = prepared->RenderPage(0, 600);
    // The modules are start 11, "A" 11, "1" 11, checksum 11 and stop 13, together 57. With the
    // quiet zones that makes 77 modules over 1417 pixels, so the bars should span about 1049. A
    // bar code from another row would make the box taller than 472.
    const QRect bars = Painted(page);
    // "A1" in Code 128 takes 57 modules, and the quiet zones 10 on each side are part of the 60 mm.
    EXPECT_NEAR(bars.width(), 1417.0 * 57 / 77, 4);
    EXPECT_NEAR(bars.height(), 472, 3);
    EXPECT_EQ(ReadBarCodes(page), QStringList{QStringLiteral("CODE-128 A1")});
}

TEST_F(ReportObjects, AValueTheKindCannotHoldStopsTheReportWithAMessageNamingTheBarCode)
{
    // Said is a fragment of the message, matched anywhere in it. For the first case the sum is 24
    // + 3 * 31 = 117, so the right check digit is 3 and not 0. The third value has 11 digits,
    // which fits neither the full length of 13 nor the 12 without a check digit.
    const struct {
        const char *Kind;
        const char *Value;
        const char *Said;
    } cases[] = {
        {"ean13", "4601234567890",
         "штрихкод EAN-13 для значения «4601234567890»: неверная контрольная цифра 0, "
         "должна быть 3"},
        {"ean13", "46012345678A3", "штрихкод EAN-13 для значения «46012345678A3»: в номере допустимы только цифры"},
        {"ean13", "46012345678", "штрихкод EAN-13 для значения «46012345678»: нужно 13 цифр (или 12 без контрольной)"},
        {"ean8", "963850741", "штрихкод EAN-8 для значения «963850741»: нужно 8 цифр"},
        {"code128", "Молоко", "штрихкод Code 128 для значения «Молоко»: в значении есть знаки, которых нет"},
        {"code39", "a;b", "штрихкод Code 39 для значения «a;b»: в значении есть знаки, которых нет"},
    };
    for (const auto &c : cases) {
        const QString message = ReportFailure([&] { Labels({{QLatin1String(c.Kind), QString::fromUtf8(c.Value)}}); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Шаблон «labels.fr3», строка 1: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.Said))) << message.toStdString();
    }
    // QR itself has room for 2001 digits, so this value is refused by the length limit and not by
    // the capacity of the symbol.
    const QString tooLong = ReportFailure([&] {
        Labels({{QStringLiteral("qr"), QString(TBarCode::MaxValueLength + 1, QLatin1Char('7'))}});
    });
    EXPECT_TRUE(tooLong.contains(QStringLiteral("значение длиннее 2000 знаков"))) << tooLong.toStdString();
    // The message must not quote the long value in full, since that alone would take 2001
    // characters.
    EXPECT_LT(tooLong.size(), 500);
}

TEST_F(ReportObjects, MarkersWithoutKindOrValueOrWithUnknownSettingsAreRefused)
{
    // The values are constants such as ['1'], so no data set is needed and the marker itself is
    // the cause of the failure.
    const struct {
        const char *Marker;
        const char *Said;
    } cases[] = {
        {"<!--#barcode value=['1']-->", "у штрихкода нужны вид и значение"},
        {"<!--#barcode type=ean13-->", "у штрихкода нужны вид и значение"},
        {"<!--#barcode type=pdf417 value=['1']-->", "неизвестный вид штрихкода «pdf417»"},
        {"<!--#barcode type=qr value=['1'] width=0-->", "значение «0» не подходит"},
        {"<!--#barcode type=qr value=['1'] colour=red-->", "нет параметра «colour»"},
        {"<!--#barcode type=qr value=['1' +]-->", "выражение оборвано"},
        {"<!--#barcode type=qr value-->", "ожидалось «имя=значение»"},
    };
    for (const auto &c : cases) {
        const QString message =
            ReportFailure([&] { Prepare(QStringLiteral("<p>\n%1</p>").arg(QLatin1String(c.Marker))); });
        EXPECT_TRUE(message.contains(QStringLiteral("строка 2: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.Said))) << c.Marker << ": " << message.toStdString();
    }
}

// Red, green and blue of a pixel, each from 0 to 255.
std::tuple<int, int, int> Rgb(const QImage &Page, QPoint At)
{
    // At must lie inside the image; the gradient test takes its points from a painted box whose
    // size it has already checked.
    const QColor color = Page.pixelColor(At);
    return {color.red(), color.green(), color.blue()};
}

TEST_F(ReportObjects, GradientsRunFromOneColourToTheOtherInCellsTablesAndParagraphsOnPagesAndInPdf)
{
    // Together the cases cover colours given as hex codes and as names, and a direction written in
    // full or as 'h'. The non-breaking spaces in a large font give the area its size without
    // leaving ink, so the painted box is the gradient alone.
    const struct {
        const char *Body;
        bool Vertical;
    } cases[] = {
        {"<table cellspacing=\"0\" cellpadding=\"0\"><tr><td width=\"300\" style=\"font-size: 150px\" "
         "bgcolor=\"[Gradient('#ff0000', '#0000ff', 'vertical')]\">&nbsp;</td></tr></table>",
         true},
        {"<table cellspacing=\"0\" cellpadding=\"0\" width=\"300\" bgcolor=\"[Gradient('red', 'blue', 'h')]\">"
         "<tr><td style=\"font-size: 150px\">&nbsp;</td></tr></table>",
         false},
        {"<p style=\"background-color: [Gradient('#ff0000', '#0000ff', 'horizontal')]; font-size: 60px\">&nbsp;</p>",
         false},
        {"<p><span style=\"font-size: 150px; background-color: [Gradient('#ff0000', '#0000ff', 'vertical')]\">"
         "&nbsp;&nbsp;&nbsp;</span></p>",
         true},
    };
    for (const auto &c : cases) {
        auto prepared = Prepare(QString::fromUtf8(c.Body));
        const QString pdf = FFolder.filePath(QStringLiteral("gradient.pdf"));
        WriteReportPdf(*prepared, pdf);
        RunPdfTool(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-singlefile"),
                    pdf, FFolder.filePath(QStringLiteral("g"))});
        // The preview and the converted PDF page are both at 96 dpi, so the same limits serve for
        // both.
        const QImage pages[] = {prepared->RenderPage(0, 96), QImage(FFolder.filePath(QStringLiteral("g.png")))};
        for (const QImage &page : pages) {
            const QRect box = Painted(page);
            // Stopping here also covers an image that is blank or failed to load, before pixels
            // are read from an empty box.
            ASSERT_GT(box.width(), 100) << c.Body;
            ASSERT_GT(box.height(), 50) << c.Body;
            // Red where it starts, blue where it ends, half of each in the middle, and no change the other way.
            const QPoint start =
                c.Vertical ? QPoint(box.center().x(), box.top() + 1) : QPoint(box.left() + 1, box.center().y());
            // QRect's bottom() and right() are the last row and column inside the box, so
            // subtracting 1 steps one pixel in from the edge, where smoothing could mix in white.
            const QPoint end =
                c.Vertical ? QPoint(box.center().x(), box.bottom() - 1) : QPoint(box.right() - 1, box.center().y());
            const auto [r0, g0, b0] = Rgb(page, start);
            const auto [r1, g1, b1] = Rgb(page, end);
            const auto [rm, gm, bm] = Rgb(page, box.center());
            // The limits leave room for the one pixel step. In a box 51 pixels long the colour
            // changes by 5 per pixel, so red is still about 247 at the second pixel.
            EXPECT_GT(r0, 230) << c.Body;
            EXPECT_LT(b0, 25) << c.Body;
            EXPECT_LT(r1, 25) << c.Body;
            EXPECT_GT(b1, 230) << c.Body;
            EXPECT_NEAR(rm, 128, 25) << c.Body;
            EXPECT_NEAR(bm, 128, 25) << c.Body;
            // This point is level with the centre along the gradient but close to the edge across
            // it. A gradient running the wrong way would have nearly pure red here instead of the
            // middle colour.
            const QPoint across =
                c.Vertical ? QPoint(box.left() + 2, box.center().y()) : QPoint(box.center().x(), box.top() + 2);
            EXPECT_NEAR(std::get<0>(Rgb(page, across)), rm, 6) << c.Body;
        }
    }
}

TEST_F(ReportObjects, AGradientOfAnUnknownColourOrDirectionIsAnError)
{
    EXPECT_TRUE(
        ReportFailure([&] {
            Prepare(QStringLiteral("<p style=\"background-color: [Gradient('#fff', 'nocolour', 'vertical')]\">x</p>"));
        }).contains(QStringLiteral("неизвестный цвет «nocolour»")));
    EXPECT_TRUE(ReportFailure([&] {
                    // Both colours are valid here, so the direction is the one thing left to
                    // complain about.
                    Prepare(QStringLiteral("<td bgcolor=\"[Gradient('#fff', '#000', 'diagonal')]\">x</td>"));
                }).contains(QStringLiteral("направление градиента «diagonal»")));
}

} // namespace
