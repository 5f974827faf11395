// The templates delivered with the program, run over data sets shaped like the report module's: the order form
// and the catalog reports, read back from PDF as text, as pictures and as bar codes.
#include "TestFiles.h"
#include "TestPrint.h"
#include "support/BarCodeReader.h"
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

// Runs the delivered templates from the source tree over data sets held in memory and checks the
// output as a reader would get it. The fixture's Pdf() loads a template into the shared report,
// prepares it and writes a PDF; the path it returns goes to Text() for the words or to FirstPage()
// for the picture. Variables are set by the constructor, while data sets must be added before the
// first call of Pdf(). One report serves several templates in turn, so each load replaces the
// template and keeps the data. Paths are joined by plain appending, so the folder returned here
// ends in a slash.
QString ReportsFolder()
{
    return QStringLiteral(CATALOG_SOURCE_DIR "/reports/");
}

// The publisher's details and currency, as the report module sets them.
void SetCompanyVariables(TReport &Report)
{
    Report.SetVariable(QStringLiteral("catalog_title"), QStringLiteral("Демо каталог товаров"));
    Report.SetVariable(QStringLiteral("company_name"), QStringLiteral("ООО «Вельмора»"));
    Report.SetVariable(QStringLiteral("company_addr"), QStringLiteral("г. Москва, ул. Примерная, д. 1"));
    Report.SetVariable(QStringLiteral("company_phone"), QStringLiteral("+7 495 000-00-00"));
    Report.SetVariable(QStringLiteral("company_email"), QStringLiteral("info@example.ru"));
    Report.SetVariable(QStringLiteral("company_www"), QStringLiteral("www.example.ru"));
    Report.SetVariable(QStringLiteral("company_bos_name"), QStringLiteral("Иванов И. И."));
    // The suffix brings its own leading space: the amount 12 021.50 becomes "12 021.50 р." in the
    // order form, with no space added by the template.
    Report.SetVariable(QStringLiteral("currency_suffix"), QStringLiteral(" р."));
}

// Holds one report and one temporary folder per test, so templates run in the same test share
// their data while separate tests share nothing.
class ReportTemplates : public testing::Test
{
protected:
    ReportTemplates()
    {
        // A fixed run time makes the printed date predictable; the price list's heading is
        // compared with this very day.
        FReport.RunTime = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
        SetCompanyVariables(FReport);
    }

    QString Pdf(const QString &Template)
    {
        FReport.LoadFromFile(ReportsFolder() + Template);
        auto prepared = FReport.Prepare();
        // Only the base name is kept: "catalog/price.fr3" becomes "price.pdf" directly in the
        // temporary folder. Two templates of the same base name would therefore write to the same
        // file.
        const QString file = FFolder.filePath(QFileInfo(Template).completeBaseName() + QStringLiteral(".pdf"));
        WriteReportPdf(*prepared, file);
        return file;
    }

    static QString Text(const QString &Pdf)
    {
        // The layout option keeps the cells of a table row on one text line, which the row
        // patterns in the tests rely on. The final dash sends the text to standard output, from
        // where it is returned.
        return RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
    }

    // The first page as pdftoppm draws it; kept beside the PDF for a look.
    QImage FirstPage(const QString &Pdf)
    {
        // Cuts off ".pdf", four characters, since pdftoppm adds ".png" to the prefix by itself.
        // With -singlefile it draws one page and puts no page number into the name, so the file
        // can be opened under a known name.
        const QString prefix = Pdf.chopped(4);
        RunPdfTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                QStringLiteral("-singlefile"), Pdf, prefix});
        return QImage(prefix + QStringLiteral(".png"));
    }

    // Share of the page that is not white.
    static double Ink(const QImage &Page)
    {
        // Counts pixels darker than grey level 200, so very light tints are taken for paper. The
        // picture must not be null, as its area is the divisor; the caller asserts this first.
        int ink = 0;
        for (int y = 0; y < Page.height(); ++y)
            for (int x = 0; x < Page.width(); ++x)
                if (qGray(Page.pixel(x, y)) < 200)
                    ++ink;
        return double(ink) / (Page.width() * Page.height());
    }

    // Receives the PDFs and page pictures and is deleted with the fixture, so the pictures are
    // there to look at only while the test runs.
    QTemporaryDir FFolder;
    TReport FReport;
};

TEST_F(ReportTemplates, OrderFormShowsTheOrderItsLinesAndTheAmountInWords)
{
    // One order with every printed field filled. The note contains angle brackets on purpose of
    // the check below: they must come out as written and not be taken for a tag. The total of
    // 12021.5 is the sum of the two line amounts, 179.8 and 11841.7.
    auto order = MakeDataSet(
        QStringLiteral("qOrder"),
        {QStringLiteral("order_number"), QStringLiteral("order_date"), QStringLiteral("customer_name"),
         QStringLiteral("customer_company"), QStringLiteral("customer_inn"), QStringLiteral("customer_phone"),
         QStringLiteral("customer_email"), QStringLiteral("customer_addr"), QStringLiteral("payment_name"),
         QStringLiteral("shipping_name"), QStringLiteral("state_name"), QStringLiteral("amount"), QStringLiteral("qty"),
         QStringLiteral("annotation")},
        {{QStringLiteral("00042"), QStringLiteral("05.03.2024"), QStringLiteral("Петров Пётр"),
          QStringLiteral("ИП Петров"), QStringLiteral("7701234567"), QStringLiteral("+7 900 111-22-33"),
          QStringLiteral("petrov@example.ru"), QStringLiteral("г. Тверь, ул. Лесная, 5"),
          QStringLiteral("Безналичный расчёт"), QStringLiteral("Самовывоз"), QStringLiteral("Отправлен"), 12021.5, 5.0,
          QStringLiteral("Позвонить <до> обеда")}});
    // The first line has no options and no note, the second has both. Its amount is 11841.7 while
    // 3 times 3947.23 is 11841.69, so the expected "11 841.70" tells the stored amount from one
    // calculated anew.
    auto lines = MakeDataSet(
        QStringLiteral("qProduct"),
        {QStringLiteral("fnumber"), QStringLiteral("fname"), QStringLiteral("foptions"), QStringLiteral("fannotation"),
         QStringLiteral("fqty"), QStringLiteral("fprice"), QStringLiteral("famount")},
        {{QStringLiteral("MLK-001"), QStringLiteral("Молоко 3,2%"), QString(), QString(), 2.0, 89.9, 179.8},
         {QStringLiteral("CHS-777"), QStringLiteral("Сыр «Российский»"), QStringLiteral("Вес: 1 кг"),
          QStringLiteral("нарезать"), 3.0, 3947.23, 11841.7}});
    FReport.AddDataSet(order.get());
    FReport.AddDataSet(lines.get());
    const QString pdf = Pdf(QStringLiteral("order.fr3"));
    const QString text = Text(pdf);
    // The list covers the publisher's details, the customer, the lines, the total in figures and
    // in words, and the page footer. A failure prints the whole extracted text, as the missing
    // piece alone would not show what was printed instead.
    for (const char *expected :
         {"ООО «Вельмора»", "info@example.ru", "Заказ № 00042 от 5 марта 2024 г.", "Петров Пётр, ИП Петров",
          "7701234567", "Безналичный расчёт", "Самовывоз", "Молоко 3,2%", "Сыр «Российский»", "Вес: 1 кг", "11 841.70",
          "Итого: 12 021.50 р.", "Двенадцать тысяч двадцать один рубль 50 копеек", "Позвонить <до> обеда",
          "Заказ № 00042 — страница 1 из 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Checks that number, article, name, quantity, price and amount stand in one row and in this
    // order. The spaces between columns vary with the layout, so any run of them is accepted.
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("1\\s+MLK-001\\s+Молоко 3,2%\\s+2\\s+89.90\\s+179.80"))));
    const QImage page = FirstPage(pdf);
    ASSERT_FALSE(page.isNull());
    // Text can be extracted even from a page that draws badly, so at least one percent of the
    // picture must be dark as well.
    EXPECT_GT(Ink(page), 0.01);
}

TEST_F(ReportTemplates, CatalogReportsListTheSectionsWithTheirProducts)
{
    const QString pictures = FFolder.filePath(QStringLiteral("images/product"));
    QDir().mkpath(pictures);
    // One picture is plain blue and the other plain grey, so that each can be recognised on the
    // finished page by colour alone.
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 200));
    ASSERT_TRUE(picture.save(pictures + QStringLiteral("/milk.jpg")));
    picture.fill(QColor(200, 200, 200));
    ASSERT_TRUE(picture.save(pictures + QStringLiteral("/no_image.jpg")));
    // The same folder is given in three places: the report's search list, its functions and a
    // variable. The variable has a slash at the end, the other two do not.
    FReport.PictureFolders = {pictures};
    FReport.Functions.PictureFolder = pictures;
    FReport.SetVariable(QStringLiteral("ProdImgDir"), pictures + QStringLiteral("/"));

    auto categories = MakeDataSet(
        QStringLiteral("qCategoryTree"), {QStringLiteral("fid"), QStringLiteral("fpathname")},
        {{qint64(1), QStringLiteral("Продукты / Молочные")}, {qint64(2), QStringLiteral("Продукты / Сыры")}});
    auto products = std::make_unique<TReportMemoryDataSet>(QStringLiteral("qProducts"));
    // Makes the products depend on the section: whenever the section data set moves, the product
    // rows are built for the row it now stands on. Both data sets are used by reference or
    // pointer, so they must live until the last report of this test is prepared.
    categories->MoveHook = [&] {
        products->SetFields({{QStringLiteral("fnumber"), TTemplateFieldKind::Text},
                             {QStringLiteral("fname"), TTemplateFieldKind::Text},
                             {QStringLiteral("fmanufacturer"), TTemplateFieldKind::Text},
                             {QStringLiteral("fpicture"), TTemplateFieldKind::Text},
                             {QStringLiteral("fpricecalc"), TTemplateFieldKind::Float}});
        // The end is tested before the field is read, since there is no row to read from past the
        // last one. The field is asked for as "FID" though it was declared as "fid".
        if (!categories->Eof() && categories->GetValue(QStringLiteral("FID")).toLongLong() == 1) {
            products->AppendRow({QStringLiteral("MLK-001"), QStringLiteral("Молоко 3,2%"), QStringLiteral("Вологда"),
                                 QStringLiteral("milk.jpg|00000000000000000000000000000000"), 89.9});
            // This product has no picture name at all, and the cheese below names a file that is
            // not in the folder. Both cases must lead to the grey picture, while only the milk has
            // the blue one.
            products->AppendRow({QStringLiteral("KFR-002"), QStringLiteral("Кефир 1%"), QString(), QString(), 75.0});
        } else
            products->AppendRow({QStringLiteral("CHS-777"), QStringLiteral("Сыр «Российский»"), QString(),
                                 QStringLiteral("gone.jpg|00000000000000000000000000000000"), 1250.0});
        // The data set is opened after its rows are in place, so reading starts with the new
        // section's first product.
        products->Open();
    };
    FReport.AddDataSet(categories.get());
    FReport.AddDataSet(products.get());

    const QString price = Text(Pdf(QStringLiteral("catalog/price.fr3")));
    // The dot matches line breaks here, so one pattern spans the whole list and fixes the order:
    // first section, its two products, second section, its product. The empty manufacturer leaves
    // only spaces between the name and the price.
    EXPECT_TRUE(price.contains(QRegularExpression(
        QStringLiteral("Продукты / Молочные.*MLK-001\\s+Молоко 3,2%\\s+Вологда\\s+89.90.*KFR-002.*Продукты / Сыры.*"
                       "CHS-777\\s+Сыр «Российский»\\s+1 250.00"),
        QRegularExpression::DotMatchesEverythingOption)))
        << price.toStdString();
    EXPECT_TRUE(price.contains(QStringLiteral("Прайс-лист от 05.03.2024")));

    const QString withPictures = Pdf(QStringLiteral("catalog/pictures.fr3"));
    EXPECT_TRUE(Text(withPictures).contains(QStringLiteral("Сыр «Российский»")));
    const QImage page = FirstPage(withPictures);
    int blue = 0, grey = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Each comparison adds 0 or 1. The limits are loose because saving as JPEG and scaling
            // to the page shift the colours: blue was 30, 90, 200 and grey was 200 in each
            // channel.
            blue += c.blue() > 150 && c.red() < 80;
            grey += std::abs(c.red() - 200) < 12 && std::abs(c.blue() - 200) < 12 && std::abs(c.green() - 200) < 12;
        }
    EXPECT_GT(blue, 50) << "the product picture";
    EXPECT_GT(grey, 100) << "the no-picture image for the two products without one";

    // The sections are the outline of the price list.
    FReport.LoadFromFile(ReportsFolder() + QStringLiteral("catalog/price.fr3"));
    // The report is loaded and prepared again because Pdf() returns only a file name, and the
    // template loaded last was the one with pictures.
    auto prepared = FReport.Prepare();
    ASSERT_EQ(prepared->Outline().size(), 2u);
    EXPECT_EQ(prepared->Outline()[1].Text, QStringLiteral("Продукты / Сыры"));

    // Products by section and manufacturer: a count per cell.
    const QString crossTab = Text(Pdf(QStringLiteral("catalog/manufacturers.fr3")));
    EXPECT_TRUE(crossTab.contains(QRegularExpression(QStringLiteral("Раздел\\s+Вологда\\s+Всего"))))
        << crossTab.toStdString();
    // The dairy section has one product from "Вологда" and one without a manufacturer, which gets
    // a column of its own with no heading; together they make the total of 2. The cheese row has a
    // single 1 and a total of 1.
    EXPECT_TRUE(crossTab.contains(QRegularExpression(QStringLiteral("Продукты / Молочные\\s+1\\s+1\\s+2"))))
        << crossTab.toStdString();
    EXPECT_TRUE(crossTab.contains(QRegularExpression(QStringLiteral("Продукты / Сыры\\s+1\\s+1"))))
        << crossTab.toStdString();

    // Price tags: the article of each product as a Code 128 bar code.
    const QString tags = Pdf(QStringLiteral("catalog/pricetags.fr3"));
    EXPECT_TRUE(Text(tags).contains(QStringLiteral("1 250.00 р.")));
    // The bars are too fine for the 60 dots per inch of FirstPage(), so the page is drawn here at
    // 200.
    RunPdfTool(QStringLiteral("pdftoppm"),
               {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-singlefile"),
                tags, FFolder.filePath(QStringLiteral("t"))});
    QStringList codes = ReadBarCodes(QImage(FFolder.filePath(QStringLiteral("t.png"))));
    // The order in which the reader meets the codes on the page does not matter; sorting both
    // sides the same way leaves only the contents to compare.
    codes.sort();
    EXPECT_EQ(codes, QStringList({QStringLiteral("CODE-128 CHS-777"), QStringLiteral("CODE-128 KFR-002"),
                                  QStringLiteral("CODE-128 MLK-001")}));
}

TEST_F(ReportTemplates, EveryDeliveredTemplateHasAName)
{
    // The list is kept by hand, so a new template is covered only after it is added here. The name
    // is declared inside the loop, so one left from the previous file cannot pass for the next.
    for (const char *file : {"order.fr3", "catalog/price.fr3", "catalog/pictures.fr3", "catalog/manufacturers.fr3",
                             "catalog/pricetags.fr3"}) {
        QString name;
        EXPECT_TRUE(TReportTemplate::ReadReportName(ReportsFolder() + QString::fromLatin1(file), name)) << file;
        EXPECT_FALSE(name.isEmpty()) << file;
    }
}

} // namespace
