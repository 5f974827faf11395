// The catalog report selection and the catalog report parameter window over the small demo catalog: the templates
// listed, what the buttons run, the sort choices and sections read from and written to the parameter file.
#include "TestPrint.h"
#include "TestWait.h"
#include "support/catalog_fixture.h"
#include "support/modal_answer.h"
#include "support/screenshot.h"

#include "app/dialogs/uCustomerOrder.h"
#include "app/dialogs/uformreportcatalogparams.h"
#include "app/dialogs/uformreportselect.h"
#include "app/frames/uFrameCart.h"
#include "app/frames/uframecategory.h"
#include "app/main/uCatalogFrames.h"
#include "app/main/uMainServices.h"
#include "controls/uEditBtnEx.h"
#include "controls/uVTGrid.h"
#include "core/uCategoryTree.h"
#include "extensions/reportpages.h"
#include "extensions/reportpreview.h"
#include "extensions/uProfileXML.h"
#include "extensions/ureport.h"
#include "extensions/uvtgridprint.h"
#include "platform/uThread.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

namespace
{

// Creates the missing folders first, so a name such as "sub/price.fr3" can be written straight
// away. The file is closed when the helper returns, so code that runs next can read it. A failed
// ASSERT here leaves this helper alone, and the calling test goes on.
void WriteFile(const QString &Name, const QByteArray &Bytes)
{
    QDir().mkpath(QFileInfo(Name).absolutePath());
    QFile file(Name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
}

// The smallest HTML page that carries a title. An empty Title still yields a title element, just
// with nothing in it, which the selection test needs for its file name fallback.
QByteArray Template(const char *Title)
{
    return QByteArray("<html><head><title>") + Title + "</title></head><body>x</body></html>";
}

class ReportWindows : public TCatalogTest
{
protected:
    void SetUp() override
    {
        TCatalogTest::SetUp();
        AppConst->LoadLocalConst();
    }

    // Reads the first profile of the file back as "sort-field|category-list". A missing sort field
    // shows as "-", so it can be told from an empty one. A missing list and an empty list both
    // leave nothing after the bar.
    static QString ParamsText(const QString &File)
    {
        TProfileXML profile;
        profile.LoadFromFile(File);
        profile.SetCurrent(0);
        return profile.ReadValue(QStringLiteral("sort-field"), QStringLiteral("-")) + QLatin1Char('|') +
               profile.ReadValue(QStringLiteral("category-list"), QString());
    }

    // Gives the first column of the first row, or an empty string when the query finds no row.
    // Callers test that empty string before they rely on the value.
    static QString Raw(const QString &Sql)
    {
        TNativeQuerySqlite3 query(CatalogDBFile);
        query.SetSQL(Sql);
        query.Open();
        return query.Eof() ? QString() : query.AsString(0);
    }
};

// Five files are written and three are listed. A template with an empty title is shown by its file
// name, and the sub-folder is searched too. The XML report is left out although it ends in .fr3,
// and so is the text file.
TEST_F(ReportWindows, SelectionListsTheTemplatesAndRunsTheChosenOneAfterItsParameters)
{
    const QString folder = ReportsDir + QStringLiteral("catalog/");
    WriteFile(folder + "price.fr3", Template("Прайс-лист по разделам"));
    WriteFile(folder + "noname.fr3", Template(""));
    WriteFile(folder + "sub/price.fr3", Template("Прайс-лист отдела"));
    WriteFile(folder + "old.fr3", "<?xml version=\"1.0\"?><TfrxReport/>");
    WriteFile(folder + "readme.txt", "не шаблон");

    TfFormReportSelect form;
    EXPECT_EQ(form.windowTitle(), "Печать/Экспорт каталога товаров");
    EXPECT_EQ(form.size(), QSize(437, 343));
    // isVisibleTo asks whether the button would show together with the form. Before show() a plain
    // isVisible would be false for each button and prove nothing.
    EXPECT_FALSE(form.btnDesign->isVisibleTo(&form));
    TVTGrid &grid = *form.Grid();
    // The list is filled in the background, so the rows may be counted only once the grid reports
    // its data as loaded.
    ASSERT_TRUE(WaitWhile([&] { return !grid.DataLoaded(); }, 10, 1000));
    form.show();
    QStringList titles;
    for (int node = 0; node < grid.NodeCount(); ++node)
        titles << grid.GetCellText(node, 0);
    // The expected order fits the file paths (noname, price, sub/price) and not the titles: by
    // title "отдела" would come before "по разделам".
    EXPECT_EQ(titles, QStringList({"noname.fr3", "Прайс-лист по разделам", "Прайс-лист отдела"}));
    EXPECT_TRUE(form.btnShow->isEnabled());
    SaveScreenshot(form, QStringLiteral("reportselect"));

    QStringList asked, run;
    bool confirm = false;
    // The answer is read through the reference at each call, so setting confirm later changes what
    // the same callback returns.
    form.AskParameters = [&](const QString &File) {
        asked << File;
        return confirm;
    };
    form.RunSelected = [&](int Kind, const QString &File, bool Pdf) {
        run << QStringLiteral("%1 %2 %3").arg(Kind).arg(File, Pdf ? "pdf" : "preview");
    };
    // Row 2 is sub/price.fr3. The first click asks and is refused, so nothing runs. The PDF click
    // asks again for the same file and runs it, then row 1 is asked and run as a preview. That
    // makes three questions and two runs, with paths relative to the reports folder.
    grid.FocusNode(2, false);
    form.btnShow->click(); // cancelled parameters run nothing
    confirm = true;
    form.btnPdf->click();
    grid.FocusNode(1, false);
    form.btnShow->click();
    EXPECT_EQ(asked, QStringList({"catalog/sub/price.fr3", "catalog/sub/price.fr3", "catalog/price.fr3"}));
    EXPECT_EQ(run, QStringList({"0 catalog/sub/price.fr3 pdf", "0 catalog/price.fr3 preview"}));
}

TEST_F(ReportWindows, AnEmptyFolderLeavesTheButtonsOff)
{
    TfFormReportSelect form;
    // Waiting for the load matters here as well: a count of 0 taken earlier would also be true of
    // a grid that is still loading.
    ASSERT_TRUE(WaitWhile([&] { return !form.Grid()->DataLoaded(); }, 10, 1000));
    EXPECT_EQ(form.Grid()->NodeCount(), 0);
    EXPECT_FALSE(form.btnShow->isEnabled());
    EXPECT_FALSE(form.btnPdf->isEnabled());
}

TEST_F(ReportWindows, ParametersAreReadFromAndWrittenToTheParameterFile)
{
    // A top-level section with a sub-section that has none of its own, and an attribute one may sort by.
    const QString parent = Raw("select c.fparent from category c join category p on p._id=c.fparent where "
                               "p.fparent=0 and not exists (select 1 from category g where g.fparent=c._id) "
                               "group by c.fparent having count(*)>=2 limit 1");
    // A section without sub-sections of its own, so its check mark depends on nothing below it.
    const QString child = Raw("select c._id from category c where c.fparent=" + parent +
                              " and not exists (select 1 from category g where g.fparent=c._id) limit 1");
    // FNUMBER is excluded because it is what the window writes when no sort field could be read.
    // With any other column the test can tell a value that was read from the default.
    const QString sortColumn = Raw("select upper(ffieldname) from attrsetup where ffieldtype<>2 and fdatatype<>-13 "
                                   "and not (fdatatype between -10 and -4) and upper(ffieldname)<>'FNUMBER' limit 1");
    ASSERT_FALSE(parent.isEmpty());
    ASSERT_FALSE(sortColumn.isEmpty());
    // The parameter file takes the template's base name: catalog/price.fr3 goes with price.rpt.ini
    // in the user's settings folder.
    const QString file = UserIniDir + QStringLiteral("price.rpt.ini");
    WriteFile(file, QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><ProfilesList><ProfItem "
                                   "title=\"\" mode=\"\"><sort-field>%1</sort-field><category-list>%2\r\n"
                                   "</category-list></ProfItem></ProfilesList>")
                        .arg(sortColumn, child)
                        .toUtf8());

    TfFormReportCatalogParams form(QStringLiteral("catalog/price.fr3"));
    EXPECT_EQ(form.windowTitle(), "Параметры формирования каталога");
    EXPECT_EQ(form.size(), QSize(339, 306));
    EXPECT_EQ(form.edSort->Value(), sortColumn);
    TCategoryTree &tree = form.Categories->Tree();
    // State 2 is a chosen section and 1 a partly chosen one. The parent was picked with at least
    // two sub-sections, so choosing one of them can't make it fully chosen.
    EXPECT_EQ(tree.FindNodeById(child.toInt())->CheckState, 2);
    EXPECT_EQ(tree.FindNodeById(parent.toInt())->CheckState, 1);
    form.show();
    form.Categories->vstCategory->expandAll();
    SaveScreenshot(form, QStringLiteral("reportcatalogparams"));

    // Confirm writes one id per line, from the root down, and puts "^" before the partly chosen
    // ones. The input held the child alone, so the lines for the root and the parent come from the
    // tree's state.
    form.Confirm();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The root "Разделы каталога" (id -200) is partly chosen too.
    EXPECT_EQ(ParamsText(file), sortColumn + "|^-200\r\n^" + parent + "\r\n" + child + "\r\n");
}

// The XML breaks off inside sort-field. The FNAME already readable there is not taken over:
// confirming writes FNUMBER and an empty list.
TEST_F(ReportWindows, ADamagedParameterFileStartsEmptyAndIsReplacedOnConfirm)
{
    const QString file = UserIniDir + QStringLiteral("price.rpt.ini");
    WriteFile(file, "<ProfilesList><ProfItem><sort-field>FNAME");
    TfFormReportCatalogParams form(QStringLiteral("catalog/price.fr3"));
    for (TCategoryNode *node = form.Categories->Tree().First(); node; node = form.Categories->Tree().Next(node))
        EXPECT_EQ(node->CheckState, 0);
    form.Confirm();
    EXPECT_EQ(ParamsText(file), "FNUMBER|");
}

// The same call is answered twice, first with Cancel and then with OK. The second round shows that
// the checked path is the one the window writes, so the missing file after Cancel means something.
TEST_F(ReportWindows, CancellingTheParametersRunsNothing)
{
    const QString file = UserIniDir + QStringLiteral("price.rpt.ini");
    // Must exist before the window is opened, because the call returns only after the window has
    // been closed and the click has to come from this callback.
    TModalAnswer answer;
    answer.OnWindow = [](QWidget *Window) { Window->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click(); };
    EXPECT_FALSE(ShowReportCatalogParams(QStringLiteral("catalog/price.fr3")));
    EXPECT_FALSE(QFile::exists(file));
    answer.OnWindow = [](QWidget *Window) { Window->findChild<QPushButton *>(QStringLiteral("btnOk"))->click(); };
    EXPECT_TRUE(ShowReportCatalogParams(QStringLiteral("catalog/price.fr3")));
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(ReportWindows, TheCatalogPrintCommandOpensTheSelection)
{
    InstallCatalogFrames();
    ASSERT_TRUE(MainServices().ShowReportSelect);
    TModalAnswer answer;
    QString title;
    answer.OnWindow = [&](QWidget *Window) {
        // The title is copied before the click, while the window is still open.
        title = Window->windowTitle();
        Window->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
    };
    MainServices().ShowReportSelect();
    EXPECT_EQ(title, "Печать/Экспорт каталога товаров");
}

TEST_F(ReportWindows, TheOrderWindowPrintsTheOrderForm)
{
    InstallCatalogFrames();
    ASSERT_TRUE(TfCustomerOrder::PrintOrder);
    // QFile::copy neither creates folders nor overwrites a file, so the target folder has to be
    // there first.
    QDir().mkpath(ReportsDir);
    ASSERT_TRUE(QFile::copy(QStringLiteral(CATALOG_SOURCE_DIR "/reports/order.fr3"), ReportsDir + "order.fr3"));
    {
        TNativeQuerySqlite3 query(OrdersDBFile);
        // The amount of 12 is what the printed form later spells out as "Двенадцать рублей 00
        // копеек".
        query.SetSQL("INSERT INTO customer_order (_id, fnumber, fdate, famount) VALUES (77, 'Д-77', '05.03.2024', 12)");
        query.ExecSQL();
    }
    std::unique_ptr<TPreparedReport> shown;
    // The callback takes over the finished report instead of opening a preview window. It refers
    // to a local variable of this test while the report module is shared, so it is taken out again
    // right after printing.
    dmReport().ShowPreview = [&](std::unique_ptr<TPreparedReport> Prepared) { shown = std::move(Prepared); };
    TfCustomerOrder::PrintOrder(77);
    dmReport().ShowPreview = nullptr;
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->BodyHtml().contains(u"Д-77"));
    EXPECT_TRUE(shown->BodyHtml().contains(u"Двенадцать рублей 00 копеек"));
}

TEST_F(ReportWindows, TheCartPrintsItsGridThroughTheGridPrint)
{
    InstallCatalogFrames();
    ASSERT_TRUE(TfFrameCart::PrintDialog);
    std::unique_ptr<TPreparedReport> shown;
    dmVTGridPrint().ShowPreview = [&](std::unique_ptr<TPreparedReport> Prepared) { shown = std::move(Prepared); };
    // The grid has one column and no rows, so the column heading is what the printed page can be
    // checked for.
    TVTGrid grid;
    grid.AddColumn(QStringLiteral("Артикул"), QStringLiteral("fnumber"), Qt::AlignLeft, 80, false);
    TfFrameCart::PrintDialog(grid, QStringLiteral("Корзина "));
    dmVTGridPrint().ShowPreview = nullptr;
    ASSERT_TRUE(shown);
    EXPECT_EQ(dmVTGridPrint().Title(), "Корзина ");
    EXPECT_TRUE(shown->BodyHtml().contains(u"Артикул"));
    // The preview takes the report over and leaves shown empty, so the checks of its HTML have to
    // come before this line.
    TReportPreview preview(std::move(shown), QString());
    preview.AddExportAction(QStringLiteral("Экспорт в XLSX"), [](QWidget *) {});
    preview.resize(800, 600);
    preview.show();
    SaveScreenshot(preview, QStringLiteral("gridprintpreview"));
}

} // namespace
