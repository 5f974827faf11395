// Catalog texts in Qt's own widgets: a catalog whose names, option captions and column titles carry markup naming a
// local picture never makes Qt read that picture. The windows that show catalog texts are walked as a user meets
// them: every widget painted, every tool tip called up where the mouse would rest (on each widget, each cell, each
// header section and each tab), while the picture's folder reports every opening.
#include "DemoCatalogContent.h"
#include "app/dialogs/uDialogAddToCart.h"
#include "app/frames/uFrameProducts.h"
#include "app/frames/uframecategory.h"
#include "controls/KoTabs.h"
#include "controls/support/watchedfiles.h"
#include "controls/uVTGrid.h"
#include "core/uAppEnvGridViews.h"
#include "core/uCategoryThread.h"
#include "support/mainwindow_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

using namespace mainwintest;

namespace
{

// Calls up the tool tip of Widget at At, as the mouse resting there does, and closes it again.
void RestMouse(QWidget *Widget, QPoint At)
{
    QHelpEvent Event(QEvent::ToolTip, At, Widget->mapToGlobal(At));
    QApplication::sendEvent(Widget, &Event);
    QToolTip::hideText();
}

// Paints Window and calls up every tool tip a user can reach in it.
void WalkTexts(QWidget *Window)
{
    Window->grab();
    QList<QWidget *> Widgets = Window->findChildren<QWidget *>();
    Widgets.prepend(Window);
    for (QWidget *Widget : Widgets) {
        if (!Widget->isVisible())
            continue;
        RestMouse(Widget, Widget->rect().center());
        if (auto *Header = qobject_cast<QHeaderView *>(Widget)) {
            for (int Section = 0; Section < Header->count(); ++Section)
                RestMouse(Header->viewport(),
                          QPoint(Header->sectionViewportPosition(Section) + Header->sectionSize(Section) / 2,
                                 Header->height() / 2));
        } else if (auto *View = qobject_cast<QAbstractItemView *>(Widget); View && View->model()) {
            for (int Row = 0; Row < std::min(View->model()->rowCount(), 20); ++Row)
                for (int Column = 0; Column < View->model()->columnCount(); ++Column)
                    if (const QRect Cell = View->visualRect(View->model()->index(Row, Column)); !Cell.isEmpty())
                        RestMouse(View->viewport(), Cell.center());
        } else if (auto *Tabs = qobject_cast<TKoTabs *>(Widget)) {
            for (int Tab = 0; Tab < Tabs->TabCount(); ++Tab)
                RestMouse(Tabs, Tabs->TabRect(Tab).center());
        }
    }
}

class CatalogTexts : public TMainWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Probe.Valid());
        TMainWindowTest::SetUp();
        AppConst->SetImageDownloadMode(0);
        InstallCatalogFrames();
        const QString Markup = Probe.Markup().replace("'", "''");
        // Long enough that the narrower columns cut their titles and offer them whole as tips.
        TNativeQuerySqlite3 Query(CatalogDBFile);
        for (const QString &Statement :
             {"UPDATE products SET fname = '%1' || fname", "UPDATE category SET fname = '%1' || fname",
              "UPDATE PRODVIDDATA SET FTITLE = '%1' || FTITLE", "UPDATE attrsetup SET fname = '%1' || fname",
              "UPDATE product_options_type SET options_type_name = '%1' || options_type_name",
              "UPDATE product_options_value SET options_value_name = '%1' || options_value_name",
              "UPDATE product_options SET name = '%1' || name"}) {
            Query.SetSQL(Statement.arg(Markup));
            Query.ExecSQL();
        }
    }
    void TearDown() override
    {
        StopCategoryThread(true);
        TMainWindowTest::TearDown();
    }

    TProbePicture Probe;
};

TEST_F(CatalogTexts, TheCatalogPageShowsMarkupInCatalogTextsAsText)
{
    Build();
    auto *Tree = qobject_cast<TfFrameCategory *>(Window->FrameCategory.data());
    auto *List = qobject_cast<TfFrameProducts *>(Window->FrameProducts.data());
    ASSERT_TRUE(Tree && List);
    for (const TDemoCategory &Category : DemoCategories())
        if (Category.LeafIndex >= 0) {
            Tree->FocusNode(Tree->FindNodeById(Category.Id));
            break;
        }
    TVTGrid *Grid = List->Grid();
    ASSERT_TRUE(WaitUntil([&] { return !Grid->Loading() && Grid->DataLoaded() && Grid->GetRecordCount() > 0; }));
    ASSERT_TRUE(Grid->GetCellText(0, Grid->GridColumnIndexByField("fname")).startsWith("<img"));
    WalkTexts(Window.get());
    EXPECT_FALSE(Probe.Opened());
}

TEST_F(CatalogTexts, TheAddToCartDialogShowsOptionCaptionsAsText)
{
    AppConst->LoadCatalogConst();
    LoadGridViews();
    TNativeQuerySqlite3 Query(CatalogDBFile);
    Query.SetSQL("select min(product_id) from product_options_related");
    Query.Open();
    ASSERT_FALSE(Query.Eof());
    const int Product = Query.AsInteger(0);
    ASSERT_GT(Product, 0);
    TVTGrid Grid;
    Grid.SetDelayOpen(false);
    Grid.OnGetSQL = [Product](TVTGrid &, QString &SQL) {
        SQL = QString("select _id, fnumber as FNUMBER, fname as FNAME, fprice as FPRICE, 5 as FSTATE, '1' as FPACK, "
                      "'' as FIMAGES, '' as FATTRLIST from products where _id=%1")
                  .arg(Product);
    };
    Grid.OnCreateNativeQuery = [](TVTGridDataThread &, std::unique_ptr<TNativeQuery> &Made) {
        Made = NewCatalogQuery();
    };
    Grid.RefreshData(-1);
    ASSERT_TRUE(WaitUntil([&] { return Grid.DataLoaded() && Grid.FocusedData(); }));

    TfDialogAddToCart Dialog;
    Dialog.SetGrid(&Grid);
    Dialog.SetProductId(Product);
    Dialog.SetTargetOrderId(-1);
    Dialog.Prepare();
    ASSERT_EQ(Dialog.OptionBoxes().size(), 2u);
    ASSERT_TRUE(Dialog.OptionBoxes()[0].Type.Name.startsWith("<img"));
    Dialog.show();
    QCoreApplication::processEvents();
    WalkTexts(&Dialog);
    EXPECT_FALSE(Probe.Opened());
}

} // namespace
