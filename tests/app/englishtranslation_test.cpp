// The English translation shipped in the languages folder: it reads, names its language, translates every resource
// string, and turns the program's windows and the main window's menu into English when applied.
#include "app/dialogs/uCustomerLogin.h"
#include "controls/uEditBtnEx.h"
#include "controls/usHtmlLabel.h"
#include "core/uResourceStrings.h"
#include "core/ulanglist.h"
#include "core/uveltranslator.h"
#include "support/mainwindow_fixture.h"
#include "support/modal_answer.h"

#include <QAction>
#include <QMenu>

using namespace mainwintest;

namespace
{

const QString EnglishFile = QStringLiteral(CATALOG_SOURCE_DIR "/languages/lang.en.po");

class EnglishTranslation : public TMainWindowTest
{
protected:
    void TearDown() override
    {
        ResetTranslation();
        TMainWindowTest::TearDown();
    }
};

TEST_F(EnglishTranslation, TranslatesEveryResourceString)
{
    const TPOFile File = TPOFile::FromFile(EnglishFile);
    EXPECT_EQ(File.Translation("uresourcestring.slanguagename"), "English");
    QStringList Missing;
    for (const TResourceString *Item : AllResourceStrings())
        if (!Item->Name().startsWith("utest.") && File.Translation(Item->Name()).isEmpty())
            Missing << Item->Name();
    EXPECT_TRUE(Missing.isEmpty()) << "add English texts for these to languages/lang.en.po: "
                                   << Missing.join(", ").toStdString();
}

TEST_F(EnglishTranslation, WindowsAndTheMenuTurnEnglish)
{
    ASSERT_TRUE(ApplyTranslationFile(EnglishFile, true));
    TfMain &Main = Build();
    Main.BuildMainMenu();
    CurrentFormTranslator()->TranslateForm(&Main); // the menu was built after the window was shown
    EXPECT_EQ(Main.aOrderCreate->text(), "Place order");
    auto *Exit = Main.pmMain->findChild<QAction *>("MENU_ITEM_EXIT");
    ASSERT_TRUE(Exit);
    EXPECT_EQ(Exit->text(), "Exit");
    EXPECT_EQ(Main.FileMenu->title(), "File");

    TfCustomerLogin Login;
    Login.show();
    EXPECT_EQ(Login.windowTitle(), "Sign in");
    EXPECT_EQ(Login.aLogin->text(), "Sign in");
    EXPECT_TRUE(Login.findChild<TsHtmlLabel *>("velWWW")->Caption().contains("Proxy server settings"));
    Login.hide();
}

} // namespace
