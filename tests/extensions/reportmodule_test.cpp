// The report module over a tiny hand-made catalog and local database: the order form's and the catalog reports'
// data sets and their master/detail walk, the parameter file's sort field and sections, the variables, and how a
// report reaches the user (preview, template editor, PDF).
#include "TestPrint.h"
#include "core/support/tinycatalog.h"
#include "support/ReportTestData.h"

#include "core/uAppEnv.h"
#include "core/uCustomer.h"
#include "extensions/reportpages.h"
#include "extensions/reportpdf.h"
#include "extensions/uProfileXML.h"
#include "extensions/ureport.h"

#include <QDir>
#include <QFile>

namespace
{

// A template that lists the sections and their products: "path:number=price;…|".
const QString CatalogWalk = QStringLiteral(
    "<html><head><title>Обход</title></head><body>@<!--#band qCategoryTree-->[qCategoryTree.\"fpathname\"]:"
    "<!--#band qProducts-->[qProducts.\"fnumber\"]=[qProducts.\"FPRICECALC\"];<!--#end-->|<!--#end-->@</body>"
    "</html>");

// Runs the report module over the tiny catalog and a small orders database, with the preview, the
// template editor and the file question replaced by hooks that record or answer. A test sets the
// kind of report and the order or report file, lets Module.Prepare() build the data sets and
// variables, and only then loads a template and prepares it. ShowReport and ExportReportToPdf make
// the whole trip themselves. The parameter file in UserIniDir must be written before either, since
// it decides which sections and which order of products are read.
class ReportModule : public TTinyCatalogTest
{
protected:
    // The base class comes first, because the rows below go into the databases it sets up.
    // FreeCustomer runs here and again in TearDown, so that a customer loaded by one test is not
    // used by the next. Order 10 adds up: 2 * 10 + 1 * 30.5 = 50.5 for three pieces. Order 11 has
    // no lines, and the note of order 10 is NULL; both serve as edge cases.
    void SetUp() override
    {
        TTinyCatalogTest::SetUp();
        FreeCustomer();
        RawExec(OrdersDBFile,
                {"INSERT INTO customer (_id, fnumber, fname, femail, fsync_id, fcompany, finn) VALUES "
                 "(3, 'K-3', 'Пётр Сидоров', 'petr@example.ru', '77', 'ООО «Ромашка»', '7700000000')",
                 "INSERT INTO customer_order_state (_id, fname) VALUES (2, 'Отправлен')",
                 "INSERT INTO customer_order (_id, fcustomer_id, fnumber, fdate, fqty, famount, fstate_id, "
                 "fannotation) VALUES (10, 3, 'З-10', '05.03.2024', 3, 50.5, 2, NULL), (11, 3, 'З-11', "
                 "'06.03.2024', 0, 0, 2, 'пусто')",
                 "INSERT INTO customer_order_product (_id, forder_id, fproduct_id, fnumber, fname, fqty, fprice, "
                 "famount) VALUES (1, 10, 1, 'A-1', 'Ручка шариковая синяя', 2, 10, 20), (2, 10, 3, 'A-3', "
                 "'Ручка гелевая синяя', 1, 30.5, 30.5)"});
        // The preview hands over ownership, so Shown keeps the report alive after ShowReport has
        // returned, and an empty Shown means that no preview was opened.
        Module.ShowPreview = [this](std::unique_ptr<TPreparedReport> Prepared) { Shown = std::move(Prepared); };
        Module.ShowDesigner = [this] { ++DesignerOpened; };
        // An empty PdfFile plays the user who cancels the question.
        Module.AskPdfFileName = [this](const QString &) { return PdfFile; };
    }
    void TearDown() override { FreeCustomer(); }

    // Writes the parameter file of the report "catalog/walk.fr3".
    static void WriteParameters(const QString &Text)
    {
        // The name follows the report file, catalog/walk.fr3 giving walk.rpt.ini, and the content
        // is XML in spite of the ending. An assertion that fails in here leaves only this helper,
        // not the test that called it.
        QDir().mkpath(UserIniDir);
        QFile file(UserIniDir + QStringLiteral("walk.rpt.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Text.toUtf8());
    }

    static QString Parameters(const QString &SortField, const QString &Categories)
    {
        // Both values go into the XML as they are, so they must not contain markup characters. The
        // sections come one number to a line, and a number with ^ in front marks a parent that is
        // only partly chosen.
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><ProfilesList><ProfItem title=\"\" "
                              "mode=\"\"><sort-field>%1</sort-field><category-list>%2</category-list></ProfItem>"
                              "</ProfilesList>")
            .arg(SortField, Categories);
    }

    // The catalog walk as the report module's data sets give it.
    QString Walk()
    {
        // ReportFile has to be set before Prepare(), which finds the parameter file by it. The
        // template itself comes from the constant above, so no walk.fr3 is needed on disk. It
        // starts and ends its list with @, and section(…, 1, 1) takes what stands between the two
        // marks, without the markup around them.
        Module.ReportFile = QStringLiteral("catalog/walk.fr3");
        Module.Kind = ReportKindCatalog;
        Module.Prepare();
        Module.Report().LoadFromText(CatalogWalk, QStringLiteral("walk.fr3"));
        const QString body = Module.Report().Prepare()->BodyHtml();
        return body.section(QLatin1Char('@'), 1, 1);
    }

    TdmReport Module;
    std::unique_ptr<TPreparedReport> Shown;
    int DesignerOpened = 0;
    QString PdfFile;
};

TEST_F(ReportModule, OrderFormReadsTheOrderWithItsLinesAndCustomer)
{
    Module.Kind = ReportKindOrder;
    Module.OrderId = 10;
    Module.Prepare();
    // Data sets are found in any letter case: this test asks for qproduct, the next one for
    // qProduct.
    TNativeDataSet *order = Module.DataSet(QStringLiteral("qOrder"));
    TNativeDataSet *lines = Module.DataSet(QStringLiteral("qproduct"));
    ASSERT_TRUE(order && lines);
    EXPECT_EQ(order->RecordCount(), 1);
    EXPECT_EQ(order->GetValue("ORDER_NUMBER").toString(), "З-10");
    EXPECT_EQ(order->GetValue("CUSTOMER_COMPANY").toString(), "ООО «Ромашка»");
    EXPECT_EQ(order->GetValue("STATE_NAME").toString(), "Отправлен");
    // The NULL note must print as nothing. The customer was also stored without a dealer number,
    // and the field below has to be there all the same.
    EXPECT_EQ(order->GetValue("ANNOTATION").toString(), "");
    EXPECT_EQ(order->GetValue("CUSTOMER_DEALER_NUMBER").toString(), "");
    EXPECT_DOUBLE_EQ(order->GetValue("AMOUNT").toDouble(), 50.5);
    EXPECT_EQ(order->GetValue("ORDER_DATE").toString(), "05.03.2024"); // dates stay text
    EXPECT_EQ(lines->RecordCount(), 2);
    EXPECT_EQ(lines->GetValue("FNUMBER").toString(), "A-1");
    // The calculated amount has to be a real number and not a text, so that templates can format
    // it and add it up.
    EXPECT_EQ(lines->GetValue("FAMOUNTBASECALC").typeId(), QMetaType::Double);

    // The delivered order form over these data sets.
    Module.Report().LoadFromFile(QStringLiteral(CATALOG_SOURCE_DIR "/reports/order.fr3"));
    // The delivered form spells out the total of order 10, so 50.5 must reach it as a number and
    // come out as fifty roubles 50 kopecks.
    const QString body = Module.Report().Prepare()->BodyHtml();
    EXPECT_TRUE(body.contains(u"Пятьдесят рублей 50 копеек")) << qPrintable(body.left(400));
    EXPECT_TRUE(body.contains(u"Ручка гелевая синяя"));
}

TEST_F(ReportModule, OrderWithoutLinesHasItsHeaderAndNoLines)
{
    Module.Kind = ReportKindOrder;
    Module.OrderId = 11;
    Module.Prepare();
    EXPECT_EQ(Module.DataSet("qOrder")->RecordCount(), 1);
    EXPECT_EQ(Module.DataSet("qOrder")->GetValue("ANNOTATION").toString(), "пусто");
    EXPECT_EQ(Module.DataSet("qProduct")->RecordCount(), 0);
    EXPECT_TRUE(Module.DataSet("qProduct")->Eof());
    // The fields must be known even without a row, because the template names them whether or not
    // there is anything to print.
    EXPECT_TRUE(Module.DataSet("qProduct")->FieldNames().contains("FNUMBER"));
}

TEST_F(ReportModule, CatalogWalkFollowsTheChosenSectionsAndSortField)
{
    struct TCase {
        const char *Name;
        QString Parameters; // empty: no parameter file
        QString Walk;
    };
    // The whole catalog as the walk prints it. A section without products of its own still
    // appears, with nothing after the colon, and C-2 is listed twice because it belongs to two
    // sections.
    const QString all = QStringLiteral("Канцелярия:|Канцелярия / Ручки:A-1=10;C-2=70;|"
                                       "Канцелярия / Ручки / Гелевые:A-2=20;A-3=30;|"
                                       "Канцелярия / Бумага:B-1=40;B-2=50;|Химия:C-1=60;C-2=70;|");
    // A parameter file that is absent, unreadable or without sections gives the whole catalog. In
    // the case with ^1 the parent is printed as a heading for its chosen children, while its other
    // child, the paper section, is left out. A sort field is used only if it is a column;
    // otherwise the products come in the order C-1, C-2, as without it.
    const TCase cases[] = {
        {"no parameter file", QString(), all},
        {"damaged parameter file", QStringLiteral("<ProfilesList><ProfItem>"), all},
        {"no sections chosen", Parameters("FNUMBER", ""), all},
        {"partly chosen parent", Parameters("FNUMBER", "2\r\n3\r\n^1\r\n"),
         QStringLiteral("Канцелярия:|Канцелярия / Ручки:A-1=10;C-2=70;|Канцелярия / Ручки / Гелевые:A-2=20;A-3=30;|")},
        {"sorted by name", Parameters("fname", "5\r\n"), QStringLiteral("Химия:C-2=70;C-1=60;|")},
        {"a sort field that is no column", Parameters("fname; drop table products", "5\r\n"),
         QStringLiteral("Химия:C-1=60;C-2=70;|")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The file of the previous case would otherwise still be found and decide the result of a
        // case that has none.
        QFile::remove(UserIniDir + QStringLiteral("walk.rpt.ini"));
        if (!c.Parameters.isEmpty())
            WriteParameters(c.Parameters);
        // All cases share one Module, so each Prepare() has to replace the data sets and settings
        // of the one before.
        EXPECT_EQ(Walk(), c.Walk);
    }
    // The seven products are still there, so the text after the semicolon in the sort field was
    // never run as a statement.
    EXPECT_EQ(RawValue(CatalogDBFile, "select count(*) from products"), "7");
}

TEST_F(ReportModule, CatalogProductsCarryTheirFieldsAndTheCustomersPrices)
{
    AppConst->SetPriceField("fprice2");
    GetCustomer()->SetPricingText(QStringLiteral("flags:pricemode\n6/33.5")); // a personal price of C-1
    // Doubles the second price of every product, which makes it 120 for C-1. This has to happen
    // before Prepare(), which reads the products.
    RawExec(CatalogDBFile, {"UPDATE products SET fprice2 = fprice * 2, fimages = 'a.jpg|00'"});
    WriteParameters(Parameters("FNUMBER", "5\r\n"));
    // Kind is left at its initial value, and that gives the catalog data sets.
    Module.ReportFile = QStringLiteral("catalog/walk.fr3");
    Module.Prepare();
    TNativeDataSet *products = Module.DataSet("qProducts");
    ASSERT_TRUE(products);
    for (const char *field : {"FID", "FSTATE", "FNUMBER", "FPICTURE", "FPRICECALC", "FBASEPRICE", "FMANUFACTURER",
                              "FATTRLIST", "FIDDIRECTORIES"})
        EXPECT_TRUE(products->FieldNames().contains(field)) << field;
    // The pictures column reaches templates under one name only: FPICTURE, not FIMAGES.
    EXPECT_FALSE(products->FieldNames().contains("FIMAGES"));
    EXPECT_EQ(products->GetValue("FNUMBER").toString(), "C-1");
    EXPECT_DOUBLE_EQ(products->GetValue("FBASEPRICE").toDouble(), 120);
    // The personal price of 33.5 replaces the calculated price, while FBASEPRICE keeps the 120
    // from the chosen price column.
    EXPECT_DOUBLE_EQ(products->GetValue("FPRICECALC").toDouble(), 33.5);
    EXPECT_EQ(products->GetValue("FPICTURE").toString(), "a.jpg|00");
    EXPECT_EQ(products->GetValue("FMANUFACTURER").toString(), "Фабрика");
    EXPECT_EQ(products->GetValue("FIDDIRECTORIES").toLongLong(), 5);
    // This variable tells a template which field holds the price to print, so it must name a field
    // the data set really has.
    EXPECT_EQ(Module.Report().Variable("PRODUCT_FIELD_PRICE").toString(), "FPRICECALC");
}

TEST_F(ReportModule, VariablesHoldThePublishersDetailsAndAreFoundInAnyLetterCase)
{
    // The constants are set before Prepare(), so that the variables built there can take them up.
    SetCatalogConst(TCatalogConst::CatalogTitle, QStringLiteral("Канцтовары"));
    SetCatalogConst(TCatalogConst::CompanyDetailFirst, QStringLiteral("ООО «Вельмора»"));
    SetCatalogConst(TCatalogConst::CompanyDetailLast, QStringLiteral("главный бухгалтер"));
    Module.Kind = ReportKindOrder;
    Module.OrderId = 10;
    Module.Prepare();
    // The value goes in and comes out through the same variable. An unknown name has to leave it
    // untouched, which only shows if it holds something beforehand.
    QVariant value = QStringLiteral("как было");
    Module.qDataGetValue(QStringLiteral("nothing_like_it"), value);
    EXPECT_EQ(value.toString(), "как было");
    Module.qDataGetValue(QStringLiteral("COMPANY_NAME"), value);
    EXPECT_EQ(value.toString(), "ООО «Вельмора»");
    Module.qDataGetValue(QStringLiteral("company_buh_post"), value);
    EXPECT_EQ(value.toString(), "главный бухгалтер");
    Module.qDataGetValue(QStringLiteral("idmember"), value);
    // The number is a 64-bit integer even if nothing was stored for it, so expressions can
    // calculate with it.
    EXPECT_EQ(value.typeId(), QMetaType::LongLong);
    EXPECT_EQ(Module.Report().Variable("ProdImgDir").toString(), ProductImagesDir);

    // Templates reach the same details in two ways, as a plain variable and as a field of qData,
    // and both have to give the same values in any letter case.
    Module.Report().LoadFromText(
        QStringLiteral("<html><head><title>В</title></head><body>[Catalog_Title]/[qData.\"COMPANY_NAME\"]/"
                       "[ProdImgExt]</body></html>"),
        QStringLiteral("v.fr3"));
    EXPECT_TRUE(Module.Report().Prepare()->BodyHtml().contains(u"Канцтовары/ООО «Вельмора»/.jpg"));
}

TEST_F(ReportModule, ReportsReachTheUserAsPreviewEditorOrPdf)
{
    // A missing template gives an empty report, shown without a message.
    Module.ShowReport(ReportKindOrder, QStringLiteral("no-such.fr3"), 10);
    ASSERT_TRUE(Shown);
    // Even an empty report has one page, so the preview has something to show.
    EXPECT_EQ(Shown->PageCount(), 1);
    EXPECT_TRUE(Module.ShowNow);

    // Right after a preview, an export writes the file instead of showing anything.
    QDir reports(ReportsDir);
    ASSERT_TRUE(reports.mkpath(QStringLiteral(".")));
    // QFile::copy creates no folders and does not overwrite, so the folder is made first and each
    // template is copied once.
    ASSERT_TRUE(QFile::copy(QStringLiteral(CATALOG_SOURCE_DIR "/reports/order.fr3"), ReportsDir + "order.fr3"));
    // Emptied so that the check after the export tells whether a new preview was opened, not
    // whether the old one is still held.
    Shown.reset();
    PdfFile = QDir(FDir.path()).filePath(QStringLiteral("order.pdf"));
    Module.ExportReportToPdf(ReportKindOrder, QStringLiteral("order.fr3"), 10);
    EXPECT_FALSE(Shown);
    // The preview above left ShowNow set. The export has to clear it, or the report would be shown
    // instead of written.
    EXPECT_FALSE(Module.ShowNow);
    const QString text = RunPdfTool(QStringLiteral("pdftotext"), {PdfFile, QStringLiteral("-")});
    KeepPdfForLook(PdfFile, QStringLiteral("orderform"));
    EXPECT_TRUE(text.contains(u"З-10")) << qPrintable(text);

    // Cancelling the file question writes nothing.
    QFile::remove(PdfFile);
    // The PDF from the first export has just been removed, and clearing the name makes the hook
    // answer as if cancelled. The check below therefore spells out the old path, as PdfFile no
    // longer holds it.
    PdfFile.clear();
    Module.ExportReportToPdf(ReportKindOrder, QStringLiteral("order.fr3"), 10);
    EXPECT_FALSE(QFile::exists(QDir(FDir.path()).filePath(QStringLiteral("order.pdf"))));

    // With the designer key the template editor opens, and the products select only lists its fields.
    ConfigWriteInteger(QStringLiteral("reports/designer"), 1);
    QStringList designerFields;
    // Replaces the hook from SetUp, because the field names can be read only while the editor is
    // open: the data sets are gone once ShowReport returns.
    Module.ShowDesigner = [&] {
        ++DesignerOpened;
        designerFields = Module.DataSet("qProducts")->FieldNames();
    };
    Module.ShowReport(ReportKindCatalog, QStringLiteral("catalog/walk.fr3"), 0);
    EXPECT_EQ(DesignerOpened, 1);
    EXPECT_FALSE(Shown);
    EXPECT_TRUE(designerFields.contains("FPRICECALC"));
    // The data sets and their connections are gone once the report was shown.
    EXPECT_TRUE(Module.DataSets().empty());
    // Puts the setting back so that later reports open the preview again. The checks since it was
    // switched on are all expectations, which do not leave the test early, so this line is reached
    // even if one fails.
    ConfigWriteInteger(QStringLiteral("reports/designer"), 0);
}

TEST_F(ReportModule, AnOrderNotYetSentPrintsWithoutANumberAndEachPdfCarriesItsReportsName)
{
    // Order 12 has an empty number, not NULL, and one line of 2 * 10 = 20.
    RawExec(OrdersDBFile, {"INSERT INTO customer_order (_id, fcustomer_id, fnumber, fdate, fqty, famount, fstate_id) "
                           "VALUES (12, 3, '', '05.03.2024', 2, 20, 2)",
                           "INSERT INTO customer_order_product (_id, forder_id, fproduct_id, fnumber, fname, fqty, "
                           "fprice, famount) VALUES (3, 12, 1, 'A-1', 'Ручка шариковая синяя', 2, 10, 20)"});
    QDir reports(ReportsDir);
    // Makes the reports folder together with its catalog subfolder, since copying a file does not
    // create the folders on its path.
    ASSERT_TRUE(reports.mkpath(QStringLiteral("catalog")));
    for (const char *file : {"order.fr3", "catalog/price.fr3"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(CATALOG_SOURCE_DIR "/reports/") + QLatin1String(file),
                                ReportsDir + QLatin1String(file)));
    // Reads the title from what pdfinfo prints: "Title:" has six characters, which mid(6) cuts
    // off, and trimmed() removes the padding after it. A PDF without a title gives an empty text.
    const auto Title = [](const QString &Pdf) {
        const QString info = RunPdfTool(QStringLiteral("pdfinfo"), {Pdf});
        for (const QString &line : info.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Title:")))
                return line.mid(6).trimmed();
        return QString();
    };

    // The order as the order window prints it before it is sent: no number yet, so none is announced.
    PdfFile = QDir(FDir.path()).filePath(QStringLiteral("unsent.pdf"));
    Module.ExportReportToPdf(ReportKindOrder, QStringLiteral("order.fr3"), 12);
    const QString text = RunPdfTool(QStringLiteral("pdftotext"), {PdfFile, QStringLiteral("-")});
    KeepPdfForLook(PdfFile, QStringLiteral("unsentorder"));
    EXPECT_TRUE(text.contains(u"Заказ от 5 марта 2024 г.")) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"Заказ — страница 1 из 1")) << qPrintable(text);
    // The sign № may not appear on its own either, neither in the heading nor in the page footer,
    // since both are built from the order number.
    EXPECT_FALSE(text.contains(u"Заказ №")) << qPrintable(text);
    EXPECT_EQ(Title(PdfFile), QStringLiteral("Заказ"));

    // A sent order keeps its number in the heading and the page footer.
    PdfFile = QDir(FDir.path()).filePath(QStringLiteral("sent.pdf"));
    Module.ExportReportToPdf(ReportKindOrder, QStringLiteral("order.fr3"), 10);
    const QString sent = RunPdfTool(QStringLiteral("pdftotext"), {PdfFile, QStringLiteral("-")});
    EXPECT_TRUE(sent.contains(u"Заказ № З-10 от 5 марта 2024 г.")) << qPrintable(sent);
    EXPECT_TRUE(sent.contains(u"Заказ № З-10 — страница 1 из 1")) << qPrintable(sent);

    // The price list's file is titled as the report selection lists it, not as an order.
    WriteParameters(Parameters("FNUMBER", "2\r\n"));
    // WriteParameters writes only walk.rpt.ini, while the price list looks for a file named after
    // itself, so the same settings are copied under that name.
    QFile::copy(UserIniDir + QStringLiteral("walk.rpt.ini"), UserIniDir + QStringLiteral("price.rpt.ini"));
    PdfFile = QDir(FDir.path()).filePath(QStringLiteral("price.pdf"));
    Module.ExportReportToPdf(ReportKindCatalog, QStringLiteral("catalog/price.fr3"), 0);
    EXPECT_EQ(Title(PdfFile), QStringLiteral("Прайс-лист по категориям"));
}

TEST_F(ReportModule, DeliveredCatalogTemplatesRunOverTheCatalogDataSets)
{
    // Chooses the sections 2 and 3 with their partly chosen parent 1; section 5, Химия, is left
    // out and must not appear in the text.
    WriteParameters(Parameters("FNUMBER", "2\r\n3\r\n^1\r\n"));
    for (const char *name : {"price", "pictures"}) {
        SCOPED_TRACE(name);
        // Each template reads its own parameter file, so the one just written is copied under the
        // template's name before Prepare() looks for it.
        QFile::copy(UserIniDir + QStringLiteral("walk.rpt.ini"),
                    UserIniDir + QString::fromLatin1(name) + QStringLiteral(".rpt.ini"));
        Module.ReportFile = QStringLiteral("catalog/%1.fr3").arg(QLatin1String(name));
        Module.Kind = ReportKindCatalog;
        Module.Prepare();
        Module.Report().LoadFromFile(QStringLiteral(CATALOG_SOURCE_DIR "/reports/") + Module.ReportFile);
        std::unique_ptr<TPreparedReport> prepared = Module.Report().Prepare();
        const QString pdf = QDir(FDir.path()).filePath(QString::fromLatin1(name) + QStringLiteral(".pdf"));
        WriteReportPdf(*prepared, pdf);
        KeepPdfForLook(pdf, QString::fromLatin1(name));
        // Narrow columns can break a section path or a product name over several lines.
        // simplified() turns every run of white space into one blank, so the names can be searched
        // for whole.
        const QString text = RunPdfTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
        EXPECT_TRUE(text.contains(u"Канцелярия / Ручки / Гелевые")) << qPrintable(text);
        EXPECT_TRUE(text.contains(u"Ручка гелевая чёрная"));
        // Either decimal sign is accepted, as the check is about the price and not about the
        // number format.
        EXPECT_TRUE(text.contains(u"30,00") || text.contains(u"30.00"));
        EXPECT_FALSE(text.contains(u"Химия"));
    }
}

// The same statements run on the tiny catalog: the stock and base price come from the chosen columns, and a name that
// is no column reads the program's own columns instead of reaching the statement.
TEST_F(ReportModule, ProductsStatementReadsTheChosenStockAndPriceColumns)
{
    // Gives product 3 a second price unlike its first, so that the result shows which of the two
    // columns was read.
    RawExec(CatalogDBFile, {"UPDATE products SET fprice2 = 77.77 WHERE _id = 3"});
    const QStringList columns = Columns(CatalogDBFile, "products");
    // A name counts only if the whole of it is a column: "fstate=1 or 1" begins with one and still
    // falls back to fstate, just as the unknown fstate9 does. The fallback is told by the values,
    // stock 3 and price 30.0, against 0 and 77.77 from the second columns.
    const struct {
        const char *Stock, *Price;
        const char *Row; // fstate|fbaseprice of product 3
    } cases[] = {
        {"fstate", "FPRICE", "3|30.0"},
        {"fstate2", "fprice2", "0|77.77"},
        {"fstate=1 or 1", "FPRICE from x --", "3|30.0"},
        {"fstate9", "fprice9", "3|30.0"},
    };
    for (const auto &c : cases) {
        const QString sql = ReportProductsSQL(columns, c.Stock, c.Price, false);
        // The statement is put in brackets as a subselect, so it has to stay a single select
        // without a closing semicolon. Exactly one row is expected: the join gives a row for every
        // section a product is in, and product 3 is in one.
        EXPECT_EQ(RawRows(CatalogDBFile, "select fstate, fbaseprice from (" + sql + ") where fid = 3"),
                  QStringList({c.Row}))
            << c.Stock;
    }
}

TEST(ReportProductsSQL, StockAndPriceColumnsAreTakenOnlyFromTheProductsColumns)
{
    const QStringList columns{"_id", "fnumber", "fstate", "fstate2", "fimages", "FPRICE"};
    // This part is the same for every choice of columns. The text is compared character by
    // character, so even the double blanks count, and a change of spacing in the statement has to
    // be made here as well.
    const QString tail = QStringLiteral(
        " as  FBASEPRICE,  m.fname as fmanufacturer, pd.fattrlist, p2c.category_id as fiddirectories   from products p "
        "inner join products_descr pd on  (pd.product_id=p._id) inner join manufacturer m on  "
        "(m._id=p.fidmanufacturer) LEFT JOIN product_to_category p2c ON (p._id = p2c.product_id) ");
    struct TCase {
        QString Stock, Price;
        bool Hide;
        QString Head;
    };
    // The stock column comes first under the name fstate, and the others follow in the order of
    // the list, with _id renamed to fid and fimages to fpicture. The spelling of the list wins
    // over that of the request, so fprice gives p.FPRICE. The column fprice9 is not in the list,
    // so p.FPRICE is read instead. FPRICECALC is just the constant 1.0 here; the customer's price
    // is not worked out in the statement.
    const TCase cases[] = {
        {"fstate", "FPRICE", false,
         "select p.fstate,p._id as fid,p.fnumber,p.fstate2,p.fimages as fpicture,p.FPRICE,  1.0 as FPRICECALC, "
         "p.FPRICE"},
        {"FSTATE", "fprice", true,
         "select p.fstate as fstate,p._id as fid,p.fnumber,p.fstate2,p.fimages as fpicture,p.FPRICE,  1.0 as "
         "FPRICECALC, "
         "p.FPRICE"},
        {"fstate2", "fprice9", false,
         "select p.fstate2 as fstate,p._id as fid,p.fnumber,p.fstate2,p.fimages as fpicture,p.FPRICE,  1.0 as "
         "FPRICECALC, "
         "p.FPRICE"},
        {"fstate=1 or 1", "FPRICE from x --", false,
         "select p.fstate,p._id as fid,p.fnumber,p.fstate2,p.fimages as fpicture,p.FPRICE,  1.0 as FPRICECALC, "
         "p.FPRICE"},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(ReportProductsSQL(columns, c.Stock, c.Price, c.Hide), c.Head + tail) << qPrintable(c.Stock);
}

} // namespace
