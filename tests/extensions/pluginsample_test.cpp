// The sample plug-in in the host with the data module's services: its menu items and toolbar button, its window of
// the program's controls over the catalog, the export through the spreadsheet service, its settings, the
// catalog-installed broadcast and its shut-down, which takes everything it added away again.
#include "DemoCatalog.h"
#include "core/uAppEnvGridViews.h"
#include "core/uConst.h"
#include "core/uNativeSQLLite3.h"
#include "extensions/PluginAPI.h"
#include "extensions/PluginControls.h"
#include "extensions/PluginForms.h"
#include "extensions/PluginMenus.h"
#include "extensions/PluginText.h"
#include "extensions/uSpreadSheetRW.h"
#include "extensions/udmData.h"
#include "platform/uThread.h"
#include "support/PluginTestHost.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

using namespace PluginManager;
using namespace PluginAPI;

namespace
{

// Runs the real sample library against a small demo catalog. SetUp provides everything the plug-in
// uses before loading it, and TearDown unloads it before any of that goes away. Its messages to
// the host are collected in Notes, which is how the tests follow what it did.
class TSamplePluginTest : public TPluginTest
{
protected:
    void SetUp() override
    {
        TPluginTest::SetUp();
        BuildDemoCatalog(Root.path(), TDemoCatalogOptions::Small());
        // The catalog files have to exist before the environment is pointed at their folder, and
        // the constants and grid views are read from that environment afterwards.
        InitAppEnv(Root.path());
        AppConst->LoadLocalConst();
        AppConst->LoadCatalogConst();
        LoadGridViews();
        Install("sample");
        FileAction = Menu.addAction("Файл");
        ServiceAction = Menu.addAction("Сервис");
        // The anchors are the places where plug-in menu items and buttons are attached. They must
        // be set before NotifyAllLoaded, since the tests find the sample's items there as soon as
        // it has started.
        PluginAnchors().FileMenu = new TPluginMenuItem(nullptr, &Main, FileAction);
        PluginAnchors().ServiceMenu = new TPluginMenuItem(nullptr, &Main, ServiceAction);
        PluginAnchors().Toolbar = new TPluginTabToolbar(&Main);
        Data = std::make_unique<TdmData>();
        // Registered before loading, so the services already answer when the plug-in starts and
        // counts the products. The manager gets a plain pointer; Data stays owned by the fixture.
        Manager.RegisterServiceProvider(Data.get(), &TdmData::ResolvePluginValue,
                                        [this](const QString &Text) { Notes << Text; });
        Manager.LoadPlugins(PluginDir, ".velp8");
        Manager.NotifyAllLoaded();
    }
    void TearDown() override
    {
        // The plug-in still uses the services and sends notes while shutting down, so it has to go
        // before Data, which the manager only points to.
        Manager.UnloadAll();
        Data.reset();
        TPluginTest::TearDown();
    }

    bool WaitForNote(const QString &Note)
    {
        // WaitWhile waits as long as its condition holds, hence the negation: the wait ends when
        // the note arrives.
        return WaitWhile([&] { return !Notes.contains(Note); }, 10, 1000);
    }

    QWidget Main;
    QMenu Menu;
    QAction *FileAction = nullptr;
    QAction *ServiceAction = nullptr;
    std::unique_ptr<TdmData> Data;
    TPluginManager Manager;
};

// Leaves out the row with _id 0, as the plug-in product select does, so the two counts can be
// compared.
int ProductCount()
{
    auto query = NewCatalogQuery();
    query->SetSQL("select count(*) from products where _id <> 0");
    // The answer is not needed, because count(*) gives one row even for an empty table.
    query->Eof();
    return query->AsInteger(0);
}

} // namespace

TEST_F(TSamplePluginTest, StartsWithItsMenuItemsButtonAndCount)
{
    ASSERT_EQ(Manager.GetCount(), 1);
    EXPECT_EQ(Manager.GetPlugin(0)->GetName(), "Пример плагина");
    // value(0) gives an empty text when there are no notes, so a plug-in that failed to start
    // shows up as a failed comparison and not as an index error.
    EXPECT_EQ(Notes.value(0), QStringLiteral("sample: started, %1 products, company %2")
                                  .arg(ProductCount())
                                  .arg(AppConst->CompanyDetailByName("company_name")));
    ASSERT_EQ(ServiceAction->menu()->actions().size(), 1);
    EXPECT_EQ(ServiceAction->menu()->actions()[0]->text(), "Пример плагина: товары и цены...");
    ASSERT_EQ(FileAction->menu()->actions().size(), 1);
    auto *button = PluginAnchors().Toolbar->findChild<TPluginToolbarButton *>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->Caption(), "Пример");
    EXPECT_EQ(button->Glyph().size(), QSize(16, 16));
    // The plug-in asking twice for a service gets the same provider.
    auto record = Manager.GetPlugin(0);
    void *first = nullptr;
    void *second = nullptr;
    ASSERT_EQ(record->QueryInterface(IID_IMenuProvider, &first), S_OK);
    ASSERT_EQ(record->QueryInterface(IID_IMenuProvider, &second), S_OK);
    EXPECT_EQ(first, second);
    // Each successful QueryInterface added a reference, so there are two to release although both
    // pointers are equal.
    static_cast<IUnknown *>(first)->Release();
    static_cast<IUnknown *>(second)->Release();
    EXPECT_TRUE(Reported.isEmpty()) << Reported.join("\n").toStdString();
}

TEST_F(TSamplePluginTest, MenuItemOpensItsWindowWithThePricedProducts)
{
    ServiceAction->menu()->actions()[0]->trigger();
    // The grid may finish loading after the trigger returns, so its contents are checked only once
    // the plug-in has reported them.
    ASSERT_TRUE(WaitForNote("sample: grid loaded")) << Notes.join("\n").toStdString();
    EXPECT_TRUE(Notes.contains("sample: window shown"));
    TfPluginForm *window = nullptr;
    // The list of top-level widgets also contains hidden ones, so only a visible plug-in form
    // counts.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TfPluginForm *>(w); form && form->isVisible())
            window = form;
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Пример плагина: товары и цены");
    auto *grid = window->findChild<TvelpGridProducts *>();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->NodeCount(), ProductCount());
    EXPECT_GT(grid->ColumnCount(), 0);
    // Lets pending layout and paint events run before the window is captured. The picture is for
    // looking at; no check depends on it.
    QApplication::processEvents();
    window->grab().save(QStringLiteral(CATALOG_PLUGIN_DIR "/../sample-window.png"));
    // The focused row's pictures follow the grid.
    auto *pictures = window->findChild<TvelpProductImages *>();
    ASSERT_TRUE(pictures);
    // Only the grid is touched here; the picture control must take over the product id by itself.
    grid->FocusNode(0, false);
    EXPECT_EQ(pictures->ProductID(), grid->FocusedAsInteger("_id"));
    // They stand in the program's picture control, which says so when the product has none.
    EXPECT_EQ(pictures->Slider()->Count(), pictures->PictureFiles().size());
    EXPECT_TRUE(pictures->Slider()->ShowNoImage());
    EXPECT_TRUE(Reported.isEmpty()) << Reported.join("\n").toStdString();
}

TEST_F(TSamplePluginTest, ExportWritesTheProductsAndKeepsItsFolder)
{
    ConfigWriteString("85C4312CA6694EA28E50FC0825945D38/x", "other plug-in");
    const QString folder = Root.filePath("export");
    QDir().mkpath(folder);
    // Stored under the sample's own id, in the key form without braces and dashes. The export
    // reads its target folder from here.
    ConfigWriteString("5A3B1E702C4D4E8F9A117C3D526E8190/ExportFolder", folder);
    FileAction->menu()->actions()[0]->trigger();
    EXPECT_TRUE(Notes.contains(QStringLiteral("sample: exported %1 products").arg(ProductCount())))
        << Notes.join("\n").toStdString();
    TSpreadSheetRW sheet = TSpreadSheetRW::CreateReader();
    sheet.Open(folder + "/sample-products.xlsx");
    // One row more than there are products, for the column titles.
    EXPECT_EQ(sheet.RowCount(), ProductCount() + 1);
    // This class takes the row first: row 0, column 2. The interface offered to plug-ins takes the
    // column first.
    EXPECT_EQ(sheet.GetCellText(0, 2), "Цена");
}

TEST_F(TSamplePluginTest, CatalogInstalledBroadcastReachesItAndShutDownCleansUp)
{
    Manager.BroadcastTextEvent(QString::fromUtf16(CatalogInstalledEvent), QString(), QString());
    EXPECT_TRUE(Notes.contains(QStringLiteral("sample: catalog installed, %1 products").arg(ProductCount())));
    std::vector<TCollectedEvent> events;
    EXPECT_TRUE(Manager.CollectEvents(QString::fromUtf16(CatalogInstalledEvent), events));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Text, "Пример плагина");
    // Opens the window so that the shut-down also has a form to remove, not just menu items and
    // the button.
    ServiceAction->menu()->actions()[0]->trigger();
    Manager.UnloadAll();
    EXPECT_EQ(Notes.last(), "sample: shut down");
    EXPECT_TRUE(ServiceAction->menu()->actions().isEmpty());
    EXPECT_TRUE(FileAction->menu()->actions().isEmpty());
    EXPECT_FALSE(PluginAnchors().Toolbar->findChild<TPluginToolbarButton *>());
    // Hidden forms count here too, so closing the window is not enough: it must have been
    // destroyed by the time UnloadAll returns.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TfPluginForm *>(w));
}
