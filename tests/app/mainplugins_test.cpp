// The plug-ins in the program: loaded once the main window's catalog window stands, their menu items under the
// main menu's "Файл" and "Сервис" entries and their buttons on the catalog toolbar, the catalog-installed broadcast,
// and unloaded with the main window.
#include "app/main/uMain.h"
#include "app/main/uStartUp.h"
#include "extensions/PluginForms.h"
#include "extensions/PluginManager.h"
#include "extensions/PluginMenus.h"
#include "extensions/udmData.h"
#include "support/mainwindow_fixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>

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
