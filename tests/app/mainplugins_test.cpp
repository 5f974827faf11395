// The plug-ins in the program: loaded once the main window's catalog window stands, their menu items under the
// main menu's "Файл" and "Сервис" entries and their buttons on the catalog toolbar, the catalog-installed broadcast,
// and unloaded with the main window; the plug-in window's products grid adds to the cart as the product list does.
#include "DemoCatalogContent.h"
#include "app/dialogs/uDialogAddToCart.h"
#include "app/main/uMain.h"
#include "app/main/uStartUp.h"
#include "core/uNativeSQLLite3.h"
#include "extensions/PluginControls.h"
#include "extensions/PluginForms.h"
#include "extensions/PluginManager.h"
#include "extensions/PluginMenus.h"
#include "extensions/udmData.h"
#include "support/mainwindow_fixture.h"
#include "support/modal_answer.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>

using namespace mainwintest;

namespace
{

class MainPluginsTest : public TMainWindowTest
{
protected:
    void SetUp() override
    {
        TMainWindowTest::SetUp();
        QDir().mkpath(AppFolder + "/plugins");
        ASSERT_TRUE(QFile::copy(CATALOG_PLUGIN_DIR "/sample.velp8", AppFolder + "/plugins/sample.velp8"));
    }
    void TearDown() override
    {
        FreeCatalogProgram();
        TMainWindowTest::TearDown();
    }

    static QMenu *Entry(const QString &Name) { return fMain->pmMain->findChild<QMenu *>(Name); }
};

} // namespace

TEST_F(MainPluginsTest, SamplePluginAddsItsItemsAndItsWindowOpens)
{
    const TProgramStart Result = StartCatalogProgram(QStringList{"catalog"}, AppFolder);
    ASSERT_TRUE(Result.RunLoop);
    ASSERT_TRUE(dmData);
    ASSERT_EQ(PluginManager::GetPluginManager().GetCount(), 1);
    ASSERT_TRUE(Entry("MENU_ITEM_SERVICE"));
    ASSERT_TRUE(Entry("MENU_ITEM_FILE"));
    // The plug-in's item follows the window's own items of the entry.
    const QList<QAction *> service = Entry("MENU_ITEM_SERVICE")->actions();
    ASSERT_EQ(service.size(), 3);
    EXPECT_EQ(service[0]->objectName(), "MENU_ITEM_APP_SETUP");
    EXPECT_EQ(service[1]->objectName(), "MENU_ITEM_CLIENTDISCOUNT");
    EXPECT_EQ(service[2]->text(), "Пример плагина: товары и цены...");
    auto *button = fMain->CATALOGTOOLBAR->findChild<PluginManager::TPluginToolbarButton *>();
    ASSERT_TRUE(button);
    QApplication::processEvents();
    EXPECT_GT(button->x(), fMain->bFreshen->x());
    fMain->grab().save(CATALOG_PLUGIN_DIR "/../main-with-plugin.png");

    service[2]->trigger();
    PluginManager::TfPluginForm *window = nullptr;
    for (QWidget *Widget : QApplication::topLevelWidgets())
        if (auto *Form = qobject_cast<PluginManager::TfPluginForm *>(Widget); Form && Form->isVisible())
            window = Form;
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Пример плагина: товары и цены");

    // The main window's end takes the plug-in, its items and its window away.
    fMain->FormClose();
    EXPECT_EQ(PluginManager::GetPluginManager().GetCount(), 0);
    const QList<QAction *> left = Entry("MENU_ITEM_SERVICE")->actions();
    EXPECT_FALSE(left.contains(service[2]));
    EXPECT_EQ(left.size(), 2);
    EXPECT_FALSE(fMain->CATALOGTOOLBAR->findChild<PluginManager::TPluginToolbarButton *>());
}

TEST_F(MainPluginsTest, ThePluginsProductsGridAddsToTheCartAndTellsTheMainWindow)
{
    // The program's own wiring of the add-to-cart path, with frames that record the main window's messages.
    InstallCatalogFrames();
    RegisterRecordingFrames();
    ASSERT_TRUE(StartCatalogProgram(QStringList{"catalog"}, AppFolder).RunLoop);
    QAction *item = Entry("MENU_ITEM_SERVICE")->actions().value(2);
    ASSERT_TRUE(item);
    item->trigger();
    PluginManager::TvelpGridProducts *grid = nullptr;
    for (QWidget *Widget : QApplication::topLevelWidgets())
        if (auto *Form = qobject_cast<PluginManager::TfPluginForm *>(Widget); Form && Form->isVisible())
            grid = Form->findChild<PluginManager::TvelpGridProducts *>();
    ASSERT_TRUE(grid);
    ASSERT_TRUE(WaitUntil([&] { return grid->DataLoaded() && grid->NodeCount() > 0; }));
    auto *cart = dynamic_cast<TRecordingFrame *>(fMain->FrameCart.data());
    ASSERT_TRUE(cart);
    const int cartId = AppConst->CurrentCart();
    auto Line = [&](int Product) {
        TNativeQuerySqlite3 Query(OrdersDBFile);
        Query.SetSQL(QString("select fqty from customer_order_product where forder_id=%1 and fproduct_id=%2")
                         .arg(cartId)
                         .arg(Product));
        Query.Open();
        return Query.Eof() ? -1.0 : Query.AsFloat(0);
    };

    // A double click on a row opens the dialog for its product; OK writes the line and the main window hears of it.
    TModalAnswer Answer;
    int quantity = 0;
    Answer.OnWindow = [&](QWidget *Window) {
        auto *Dialog = qobject_cast<TfDialogAddToCart *>(Window);
        ASSERT_TRUE(Dialog);
        if (quantity > 0) {
            Dialog->eQuantity->setValue(quantity);
            (Dialog->aOK->isEnabled() ? Dialog->aOK : Dialog->aCancel)->trigger();
        } else {
            Dialog->aCancel->trigger();
        }
    };
    // Two rows of products in stock without packs.
    QList<int> simple;
    for (int node = 0; node < grid->NodeCount() && simple.size() < 2; ++node) {
        const TDemoProduct product = MakeDemoProduct(grid->NodeData(node)->ID());
        if ((product.Pack.isEmpty() || product.Pack == "1") && product.State > 0)
            simple << node;
    }
    ASSERT_EQ(simple.size(), 2);
    grid->scrollTo(grid->model()->index(simple[1], 0));
    const QPoint at = grid->visualRect(grid->model()->index(simple[1], 0)).center();
    quantity = 3;
    for (const QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent Event(Type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &Event);
    }
    const int second = grid->FocusedAsInteger("_id");
    EXPECT_EQ(grid->FocusedNode(), simple[1]);
    EXPECT_EQ(Line(second), 3.0);
    EXPECT_EQ(grid->FocusedAsFloat("FQTY"), 3.0);
    EXPECT_EQ(cart->Codes, QList<int>{fmCartChanged});

    // Enter on the focused row opens it again; cancelled, nothing changes and nothing is told.
    quantity = 0;
    QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(grid, &Enter);
    EXPECT_EQ(Answer.Messages, QStringList());
    EXPECT_EQ(Line(second), 3.0);
    EXPECT_EQ(cart->Codes.size(), 1);

    // The plug-in's own call of the method through the grid's object reference.
    quantity = 5;
    grid->FocusNode(simple[0], false);
    const int first = grid->FocusedAsInteger("_id");
    const PluginAPI::TOleStr Method(u"ExecuteAddToCart");
    ASSERT_TRUE(grid->ObjectRef());
    grid->ObjectRef()->CallMethod(Method);
    EXPECT_EQ(Line(first), 5.0);
    EXPECT_EQ(grid->FocusedAsFloat("FQTY"), 5.0);
    EXPECT_EQ(cart->Codes, (QList<int>{fmCartChanged, fmCartChanged}));
}

TEST_F(MainPluginsTest, APlugInThatCannotBeLoadedIsReportedLineByLine)
{
    // The same plug-in twice: the second copy is refused, the first one works.
    ASSERT_TRUE(QFile::copy(CATALOG_PLUGIN_DIR "/sample.velp8", AppFolder + "/plugins/sample_dup.velp8"));
    TDialogAnswers Answers;
    const TProgramStart Result = StartCatalogProgram(QStringList{"catalog"}, AppFolder);
    ASSERT_TRUE(Result.RunLoop);
    ASSERT_TRUE(WaitUntil([&] { return !Answers.Messages.isEmpty(); }));
    EXPECT_EQ(PluginManager::GetPluginManager().GetCount(), 1);
    // Each line of the report is a line of the box: the file's line starts after a break, never glued to the
    // line before it.
    const QString Message = Answers.Messages[0];
    EXPECT_TRUE(Message.startsWith("Один или несколько плагинов не могут быть загружены:<br>sample_dup.velp8: "))
        << Message.toStdString();
    EXPECT_FALSE(Message.contains('\r'));
    EXPECT_FALSE(Message.contains('\n'));
}
