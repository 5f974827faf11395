// Tests of the settings dialog: values shown and saved on close (also by the proxy page alone), the proxy password
// never in the clear, the search mode only where the catalog offers it, the interval bounds and the language choice;
// the tab pictures whole in their tabs, the language chooser opened by a click, the proxy fields following their
// switch.
#include "app/dialogs/uDialogImages.h"
#include "app/main/uAppSetup.h"
#include "controls/KoTabs.h"
#include "controls/uEditBtnEx.h"
#include "controls/uImageList.h"
#include "controls/uformpopupicklist.h"
#include "core/uAppEnv.h"
#include "core/uAppSetupValues.h"
#include "core/uConst.h"
#include "core/ulanglist.h"
#include "core/uveltranslator.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "support/catalog_fixture.h"
#include "support/modal_answer.h"

namespace
{

class AppSetup : public TCatalogTest
{
protected:
    void SetUp() override
    {
        TCatalogTest::SetUp();
        AppConst->LoadLocalConst();
    }
    void TearDown() override
    {
        ResetTranslation();
        ResetAppLangList();
    }
    QString Ini() const { return QString::fromUtf8(ReadFile(DataDir + "catalog.ini")); }
};

TEST_F(AppSetup, ShowsTheSettingsAndSavesEveryValueOnClose)
{
    ConfigWriteInteger("update/interval", 30);
    ConfigWriteInteger("proxy/active", 1);
    ConfigWriteString("proxy/host", "proxy.local");
    ConfigWriteString("proxy/pass", "old plain secret"); // as an older installation stored it
    AppConst->SetImageDownloadMode(2);
    {
        TfAppSetup Dialog(true, true);
        EXPECT_EQ(Dialog.seCheckInterval->value(), 30);
        EXPECT_TRUE(Dialog.cbProxyActive->isChecked());
        EXPECT_EQ(Dialog.eProxyServer->text(), "proxy.local");
        EXPECT_EQ(Dialog.eProxyPass->text(), "old plain secret");
        EXPECT_EQ(Dialog.eProxyPass->echoMode(), QLineEdit::Password);
        EXPECT_EQ(Dialog.DownloadImagesItems->checkedId(), 2);
        EXPECT_TRUE(Dialog.cbCalcCategoryTree->isChecked());
        EXPECT_EQ(Dialog.EditSelectLanguage->Text(), "Русский");

        Dialog.seCheckInterval->setValue(45);
        Dialog.eProxyPort->setText("3128x"); // kept as typed
        Dialog.eProxyUser->setText("ivan");
        Dialog.eProxyPass->setText("new secret");
        Dialog.DownloadImagesItems->button(0)->setChecked(true);
        Dialog.cbCalcCategoryTree->setChecked(false);
        Dialog.aClose->trigger();
        EXPECT_EQ(Dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(ConfigReadInteger("update/interval", 15), 45);
    EXPECT_EQ(ConfigReadString("proxy/port", ""), "3128x");
    EXPECT_EQ(ConfigReadString("proxy/user", ""), "ivan");
    EXPECT_FALSE(Ini().contains("secret")) << Ini().toStdString();
    EXPECT_EQ(ReadProxySettings().Password, "new secret");
    EXPECT_EQ(AppConst->PictureDownloadMode(), 0);
    EXPECT_EQ(AppConst->CountProducts(), 0);
    // Written through: a fresh read of the local database gives the same.
    TAppConst Fresh;
    Fresh.LoadLocalConst();
    EXPECT_EQ(Fresh.PictureDownloadMode(), 0);
    EXPECT_EQ(Fresh.CountProducts(), 0);
}

TEST_F(AppSetup, TheProxyPageAloneStillWritesTheOtherSettingsUnchanged)
{
    ConfigWriteInteger("update/interval", 20);
    const int Pictures = AppConst->PictureDownloadMode();
    const int Counting = AppConst->CountProducts();
    {
        TfAppSetup Dialog(false, true);
        EXPECT_TRUE(Dialog.PUPDATE->isHidden());
        EXPECT_EQ(Dialog.Tabs->TabCount(), 1);
        Dialog.cbProxyActive->setChecked(true);
        Dialog.eProxyServer->setText("10.0.0.1");
        Dialog.reject(); // the window's close
    }
    EXPECT_EQ(ConfigReadInteger("update/interval", 15), 20);
    EXPECT_EQ(ConfigReadInteger("proxy/active", 0), 1);
    EXPECT_EQ(ConfigReadString("proxy/host", ""), "10.0.0.1");
    EXPECT_EQ(AppConst->PictureDownloadMode(), Pictures);
    EXPECT_EQ(AppConst->CountProducts(), Counting);
}

TEST_F(AppSetup, IntervalOutsideItsBoundsCannotBeEnteredNorRead)
{
    // A stored interval is read within 5..60 minutes.
    for (const auto &[Stored, Shown] : {std::pair{0, 5}, {4, 5}, {5, 5}, {60, 60}, {61, 60}}) {
        ConfigWriteInteger("update/interval", Stored);
        EXPECT_EQ(TAppSetupValues::Load().CheckInterval, Shown) << Stored;
        TfAppSetup Dialog(true, true);
        EXPECT_EQ(Dialog.seCheckInterval->value(), Shown) << Stored;
    }
    TfAppSetup Dialog(true, true);
    // The dialog takes its bounds from the settings registry, the one place the main window's timer reads them too.
    EXPECT_EQ(Dialog.seCheckInterval->minimum(), Settings::UpdateInterval.Min);
    EXPECT_EQ(Dialog.seCheckInterval->maximum(), Settings::UpdateInterval.Max);
    Dialog.seCheckInterval->setValue(61);
    EXPECT_EQ(Dialog.seCheckInterval->value(), 60);
    Dialog.seCheckInterval->setValue(-3);
    EXPECT_EQ(Dialog.seCheckInterval->value(), 5);
}

TEST_F(AppSetup, SearchModeOnlyWhereTheCatalogOffersIt)
{
    SetCatalogConst(TCatalogConst::CatalogSearchSetting, "0");
    {
        TfAppSetup Dialog(true, true);
        EXPECT_TRUE(Dialog.rgModeSearch->isHidden());
        Dialog.ModeSearchItems->button(1)->setChecked(true);
        TModalAnswer Answer;
        Dialog.reject();
        EXPECT_TRUE(Answer.Messages.isEmpty());
    }
    EXPECT_EQ(AppConst->SearchMode(), 0) << "closing never changes the search mode";

    SetCatalogConst(TCatalogConst::CatalogSearchSetting, "1");
    AppConst->LoadLocalConst();
    TfAppSetup Dialog(true, true);
    EXPECT_FALSE(Dialog.rgModeSearch->isHidden());
    EXPECT_EQ(Dialog.ModeSearchItems->checkedId(), AppConst->SearchMode() - 1);
    Dialog.ModeSearchItems->button(1)->setChecked(true);
    TModalAnswer Answer;
    Dialog.reject();
    EXPECT_EQ(AppConst->SearchMode(), 2);
    EXPECT_EQ(Answer.Messages, QStringList{"Режим поиска изменится после перезапуска программы."});
}

TEST_F(AppSetup, ChoosingALanguageAppliesAndStoresItAtOnce)
{
    const QByteArray Po = "#: uresourcestring.slanguagename\nmsgid \"Русский\"\nmsgstr \"English\"\n\n"
                          "#: tfappsetup.caption\nmsgid \"Настройки программы\"\nmsgstr \"Settings\"\n\n"
                          "#: tfappsetup.cbproxyactive.caption\nmsgid \"x\"\nmsgstr \"Use a proxy server\"\n";
    ASSERT_TRUE(WriteFile(LanguagesDir + "lang.en.po", Po));
    ASSERT_TRUE(WriteFile(LanguagesDir + "lang.de.po", "msgid \"a\"\nmsgstr[q] \"b\"\n"));
    ResetAppLangList();
    AppLangList().LoadLanguages(LanguagesDir);

    TfAppSetup Dialog(true, true);
    Dialog.show();
    TModalAnswer Answer;
    Dialog.SelectLanguage("en");
    EXPECT_EQ(AppLangList().Current(), "en");
    EXPECT_EQ(ConfigReadString("lng", ""), "en");
    EXPECT_EQ(Dialog.windowTitle(), "Settings") << "open windows are translated again";
    EXPECT_EQ(Dialog.cbProxyActive->text(), "Use a proxy server");
    EXPECT_EQ(Answer.Messages, QStringList{"Для применения параметров языка перезапустите программу!"});

    // The language that is already current: stored again, the same notice.
    Dialog.SelectLanguage("en");
    EXPECT_EQ(Answer.Messages.size(), 2);

    // A language whose file went bad meanwhile: a message, the setting and the language stay.
    ASSERT_TRUE(WriteFile(LanguagesDir + "lang.en.po", "msgid \"a\"\n"));
    Dialog.SelectLanguage("en");
    ASSERT_EQ(Answer.Messages.size(), 3);
    EXPECT_TRUE(Answer.Messages[2].contains("lang.en.po")) << Answer.Messages[2].toStdString();
    EXPECT_EQ(ConfigReadString("lng", ""), "en");
    Dialog.SelectLanguage("ru");
    EXPECT_EQ(ConfigReadString("lng", ""), "ru");
    EXPECT_EQ(AppLangList().Current(), "ru");
    Dialog.reject();
}

// The rows of Picture that hold a pixel at least as opaque as Alpha.
int OpaqueRows(const QImage &Picture, int Alpha)
{
    int Rows = 0;
    for (int Y = 0; Y < Picture.height(); ++Y)
        for (int X = 0; X < Picture.width(); ++X)
            if (qAlpha(Picture.pixel(X, Y)) >= Alpha) {
                ++Rows;
                break;
            }
    return Rows;
}

TEST_F(AppSetup, EachTabShowsItsPictureWhole)
{
    TfAppSetup Dialog(true, true);
    Dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    TKoTabs *Tabs = Dialog.Tabs;
    const QImage Strip = Tabs->grab().toImage();
    const int Pictures[] = {ToolbarImage::Settings, ToolbarImage::Proxy};
    ASSERT_EQ(Tabs->TabCount(), 2);
    for (int I = 0; I < Tabs->TabCount(); ++I) {
        // The rows of the picture's column that differ from the tab's own fill at its right end: as many as the
        // picture has (its faintest rows may blend into the fill), none of them the tab's last.
        const QRect Tab = Tabs->TabRect(I);
        const int Left = Tab.left() + Tabs->TabAngle + Tabs->TabIndentLeft;
        int Painted = 0;
        int Lowest = -1;
        for (int Y = Tab.top(); Y <= Tab.bottom(); ++Y) {
            const QRgb Fill = Strip.pixel(Tab.right() - 3, Y);
            for (int X = Left; X < Left + 32; ++X)
                if (Strip.pixel(X, Y) != Fill) {
                    ++Painted;
                    Lowest = Y;
                    break;
                }
        }
        const QImage Picture = ToolbarImages32()->Pixmap(Pictures[I]).toImage();
        EXPECT_GE(Painted, OpaqueRows(Picture, 128)) << I;
        EXPECT_LE(Painted, OpaqueRows(Picture, 1)) << I;
        EXPECT_LT(Lowest, Tab.bottom()) << I;
    }
}

TEST_F(AppSetup, TheLanguageChooserOpensWhereverItIsClickedAndShowsItsChoiceUnmarked)
{
    TfAppSetup Dialog(true, true);
    Dialog.show();
    Dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    TEditButtonPickList *Chooser = Dialog.EditSelectLanguage;
    QLineEdit *Field = Chooser->Edit();
    EXPECT_EQ(Field->cursor().shape(), Qt::ArrowCursor);
    // Reached with the keyboard, the choice stays unmarked and cannot be typed over.
    Field->setFocus(Qt::TabFocusReason);
    QTest::qWait(20);
    ASSERT_TRUE(Field->hasFocus());
    EXPECT_FALSE(Field->hasSelectedText());
    QTest::keyClicks(Field, "xyz");
    EXPECT_EQ(Chooser->Text(), "Русский");
    EXPECT_FALSE(Chooser->PopupShowing());
    // A click on the text, not only on the arrow, opens the list; so does Space.
    QTest::mouseClick(Field, Qt::LeftButton, {}, QPoint(10, Field->height() / 2));
    ASSERT_TRUE(Chooser->PopupShowing());
    Chooser->Popup()->hide();
    QTest::keyClick(Field, Qt::Key_Space);
    ASSERT_TRUE(Chooser->PopupShowing());
    Chooser->Popup()->hide();
    Dialog.reject();
}

TEST_F(AppSetup, TheProxyFieldsTakeInputOnlyWhileTheProxyIsOnAndKeepWhatTheyHold)
{
    ConfigWriteString("proxy/host", "proxy.local");
    {
        TfAppSetup Dialog(false, true);
        Dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
        ASSERT_FALSE(Dialog.cbProxyActive->isChecked());
        for (QLineEdit *Field : {Dialog.eProxyServer, Dialog.eProxyPort, Dialog.eProxyUser, Dialog.eProxyPass})
            EXPECT_FALSE(Field->isEnabled()) << Field->objectName().toStdString();
        EXPECT_FALSE(Dialog.findChild<QWidget *>("lProxyServer")->isEnabled());

        QTest::mouseClick(Dialog.cbProxyActive, Qt::LeftButton, {}, QPoint(6, Dialog.cbProxyActive->height() / 2));
        ASSERT_TRUE(Dialog.cbProxyActive->isChecked());
        for (QLineEdit *Field : {Dialog.eProxyServer, Dialog.eProxyPort, Dialog.eProxyUser, Dialog.eProxyPass})
            EXPECT_TRUE(Field->isEnabled()) << Field->objectName().toStdString();
        Dialog.eProxyPort->setFocus();
        QTest::keyClicks(Dialog.eProxyPort, "3128");

        QTest::mouseClick(Dialog.cbProxyActive, Qt::LeftButton, {}, QPoint(6, Dialog.cbProxyActive->height() / 2));
        EXPECT_FALSE(Dialog.eProxyPort->isEnabled());
        EXPECT_EQ(Dialog.eProxyPort->text(), "3128");
        Dialog.reject();
    }
    EXPECT_EQ(ConfigReadInteger("proxy/active", 1), 0);
    EXPECT_EQ(ConfigReadString("proxy/host", ""), "proxy.local");
    EXPECT_EQ(ConfigReadString("proxy/port", ""), "3128");

    // A proxy in use shows its fields ready at once.
    ConfigWriteInteger("proxy/active", 1);
    TfAppSetup Dialog(false, true);
    EXPECT_TRUE(Dialog.eProxyServer->isEnabled());
}

} // namespace
