// The English translation shipped in the languages folder: it reads, names its language, translates every resource
// string and every window identifier, and with it applied the main window, its frames, the dialogs and the messages
// show no Russian text of the program's own (the catalog's data stays as the catalog gives it).
#include "app/dialogs/uAppAbout.h"
#include "app/dialogs/uCustomerDetail.h"
#include "app/dialogs/uCustomerDiscount.h"
#include "app/dialogs/uCustomerForgotten.h"
#include "app/dialogs/uCustomerLogin.h"
#include "app/dialogs/uCustomerOrder.h"
#include "app/dialogs/uCustomerRegister.h"
#include "app/dialogs/uDialogAddToCart.h"
#include "app/dialogs/uFileDownload.h"
#include "app/dialogs/uImportFavorites.h"
#include "app/dialogs/uOrderToCart.h"
#include "app/dialogs/uVocab.h"
#include "app/dialogs/uformreportselect.h"
#include "app/dialogs/uvtgridcolumnssetup.h"
#include "app/main/uAppSetup.h"
#include "controls/KoTabs.h"
#include "controls/uEditBtnEx.h"
#include "controls/uVTGrid.h"
#include "controls/usHtmlLabel.h"
#include "core/uCipher.h"
#include "core/uNativeSQLLite3.h"
#include "core/uResourceStrings.h"
#include "core/ulanglist.h"
#include "core/uveltranslator.h"
#include "support/mainwindow_fixture.h"
#include "support/modal_answer.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QTabBar>
#include <algorithm>
#include <functional>
#include <set>

using namespace mainwintest;

namespace
{

const QString EnglishFile = QStringLiteral(CATALOG_SOURCE_DIR "/languages/lang.en.po");

bool HasCyrillic(const QString &Text)
{
    return std::any_of(Text.begin(), Text.end(), [](QChar C) { return C.unicode() >= 0x400 && C.unicode() <= 0x4FF; });
}

// The texts the catalog supplies (every text of the catalog file and the catalog's titles): they stay as they are.
QStringList CatalogTexts()
{
    std::set<QString> Texts;
    TNativeQuerySqlite3 Tables(CatalogDBFile);
    Tables.SetSQL(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    QStringList Names;
    for (Tables.Open(); !Tables.Eof(); Tables.Next())
        Names << Tables.AsString(0);
    for (const QString &Name : std::as_const(Names)) {
        TNativeQuerySqlite3 Rows(CatalogDBFile);
        Rows.SetSQL(QStringLiteral("SELECT * FROM \"%1\"").arg(Name));
        for (Rows.Open(); !Rows.Eof(); Rows.Next())
            for (int I = 0; I < Rows.FieldCount(); ++I) {
                const QString Value = Rows.AsString(I);
                // The catalog's constants are enciphered; the window layout and the list titles are lists.
                QString Plain;
                try {
                    Plain = DecryptStoredText(Value);
                } catch (...) {
                }
                for (const QString &Text : {Value, Plain})
                    for (const QString &Part : Text.split(QRegularExpression(QStringLiteral("[\\^|~\"]"))))
                        if (HasCyrillic(Part))
                            Texts.insert(Part.trimmed());
            }
    }
    for (const QString &Title : {AppConst->FavoritesTitle(), AppConst->GeneralListTitle(), AppConst->CatalogTitle(),
                                 AppConst->CurrencySymbol().trimmed()})
        if (!Title.isEmpty())
            Texts.insert(Title);
    QStringList Result(Texts.begin(), Texts.end());
    // The longest first, so that a name is taken out whole before a shorter text inside it.
    std::sort(Result.begin(), Result.end(), [](const QString &A, const QString &B) { return A.size() > B.size(); });
    return Result;
}

// Collects the Russian texts a user can read in a window: titles, captions, button and label texts, tool tips and
// entry hints of its parts and actions, tab captions, grid and table headers and list items. Each is named by its
// identifier path (the window's class, the part's name, the property) so that a missing entry is easy to find.
class TRussianTexts
{
public:
    explicit TRussianTexts(QStringList Catalog) : FCatalog(std::move(Catalog)) {}

    QStringList Walk(QWidget *Window)
    {
        FFound.clear();
        FSeen.clear();
        const QString FormId = QString::fromLatin1(Window->metaObject()->className()).toUpper();
        Check(FormId + QStringLiteral(".CAPTION"), Window->windowTitle());
        Object(Window, FormId);
        for (QObject *Child : Window->findChildren<QObject *>())
            Object(Child, FormId + '.' +
                              (Child->objectName().isEmpty() ? QString::fromLatin1(Child->metaObject()->className())
                                                             : Child->objectName().toUpper()));
        return FFound;
    }

private:
    void Check(const QString &Where, QString Text)
    {
        Text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        for (const QString &Data : std::as_const(FCatalog))
            Text.remove(Data);
        if (HasCyrillic(Text))
            FFound << Where + QStringLiteral(": ") + Text.simplified();
    }
    void Object(QObject *Item, const QString &Id)
    {
        if (FSeen.count(Item))
            return;
        FSeen.insert(Item);
        const QMetaObject *Meta = Item->metaObject();
        for (const char *Name : {"Caption", "title", "toolTip", "placeholderText", "TextHint", "text"}) {
            if (QByteArray(Name) == "text" && !Item->inherits("QAbstractButton") && !Item->inherits("QLabel") &&
                !Item->inherits("QAction"))
                continue; // an entry's text is what the user typed or the data shows
            const int Index = Meta->indexOfProperty(Name);
            if (Index >= 0 && Meta->property(Index).typeId() == QMetaType::QString)
                Check(Id + '.' + QString::fromLatin1(Name).toUpper(), Meta->property(Index).read(Item).toString());
        }
        if (auto *Widget = qobject_cast<QWidget *>(Item)) {
            for (QAction *Action : Widget->actions())
                Object(Action, Id + QStringLiteral(".ACTION"));
            if (Widget->isWindow() && Widget->parentWidget())
                Check(Id + QStringLiteral(".CAPTION"), Widget->windowTitle());
        }
        if (auto *Menu = qobject_cast<QMenu *>(Item))
            Check(Id + QStringLiteral(".TITLE"), Menu->title());
        if (auto *Bar = qobject_cast<QTabBar *>(Item))
            for (int I = 0; I < Bar->count(); ++I)
                Check(Id + QStringLiteral(".TAB"), Bar->tabText(I) + ' ' + Bar->tabToolTip(I));
        if (auto *Tabs = qobject_cast<TKoTabs *>(Item))
            for (int I = 0; I < Tabs->TabCount(); ++I)
                Check(Id + QStringLiteral(".TAB"), Tabs->GetTabData(I)->Caption);
        if (auto *Box = qobject_cast<QComboBox *>(Item))
            for (int I = 0; I < Box->count(); ++I)
                Check(Id + QStringLiteral(".ITEM"), Box->itemText(I));
        if (auto *View = qobject_cast<QAbstractItemView *>(Item); View && View->model())
            for (int I = 0; I < View->model()->columnCount(); ++I)
                Check(Id + QStringLiteral(".HEADER"),
                      View->model()->headerData(I, Qt::Horizontal, Qt::DisplayRole).toString());
    }

    QStringList FCatalog;
    QStringList FFound;
    std::set<QObject *> FSeen;
};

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

// Every resource string the sources define, also those of units this test does not link.
TEST_F(EnglishTranslation, EveryResourceStringOfTheSourcesHasAnEnglishEntry)
{
    const TPOFile File = TPOFile::FromFile(EnglishFile);
    const QRegularExpression Definition(QStringLiteral("TResourceString\\s+\\w+\\s*\\(\\s*\"([^\"]+)\""));
    QStringList Missing;
    int Found = 0;
    QDirIterator Files(QStringLiteral(CATALOG_SOURCE_DIR "/src"), {QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (Files.hasNext()) {
        QFile Source(Files.next());
        ASSERT_TRUE(Source.open(QIODevice::ReadOnly));
        const QString Text = QString::fromUtf8(Source.readAll());
        for (auto Match = Definition.globalMatch(Text); Match.hasNext();) {
            const QString Name = Match.next().captured(1);
            ++Found;
            if (File.Translation(Name).isEmpty())
                Missing << Name + QStringLiteral(" (") + QFileInfo(Source.fileName()).fileName() + ')';
        }
    }
    EXPECT_GT(Found, 100) << "the definitions were found";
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

// The main window with the program's frames, each top tab shown in turn, and its menu.
TEST_F(EnglishTranslation, MainWindowAndItsFramesShowNoRussianText)
{
    ASSERT_TRUE(ApplyTranslationFile(EnglishFile, true));
    InstallCatalogFrames();
    TfMain &Main = Build();
    Main.BuildMainMenu();
    CurrentFormTranslator()->TranslateForm(&Main);
    TRussianTexts Texts(CatalogTexts());
    QStringList Found;
    for (int Tab = 0; Tab < Main.TopTabs->TabCount(); ++Tab) {
        Main.TopTabs->SetTabIndex(Tab);
        QCoreApplication::processEvents();
        Found << Texts.Walk(&Main);
        SaveScreenshot(Main, QStringLiteral("english_main_%1").arg(Tab));
    }
    Found.removeDuplicates();
    EXPECT_TRUE(Found.isEmpty()) << Found.join('\n').toStdString();
    EXPECT_TRUE(Main.TopTabs->GetTabData(1)->Caption.contains("Order journal"));
}

// The dialogs of the program, each shown once in English.
TEST_F(EnglishTranslation, DialogsShowNoRussianText)
{
    {
        // Without the translation the walk finds the built-in texts.
        TfAppAbout About;
        About.show();
        const QStringList Russian = TRussianTexts(CatalogTexts()).Walk(&About);
        EXPECT_TRUE(Russian.contains("TFAPPABOUT.CAPTION: О программе")) << Russian.join('\n').toStdString();
    }
    ASSERT_TRUE(ApplyTranslationFile(EnglishFile, true));
    TfFrameBase Frame;
    TVTGrid Grid;
    Grid.AddColumn(QStringLiteral("Name"), QStringLiteral("fname"), Qt::AlignLeft, 100, true);
    const std::vector<std::function<QDialog *()>> Makers = {
        [] { return new TfAppSetup(true, true); },
        [] { return new TfCustomerLogin; },
        [] { return new TfCustomerRegister; },
        [] { return new TfCustomerForgotten; },
        [] { return new TfCustomerDetail(0); },
        [] { return new TfCustomerDiscount; },
        [] { return new TfAppAbout; },
        [] { return new TfImportFavorites; },
        [&] { return new TfOrderToCart(&Frame, -99999, -1, nullptr); },
        [] { return new TfFileDownload; },
        [] { return new TfFormReportSelect; },
        [] { return new TfDialogAddToCart; },
        [] { return new TfCustomerOrder; },
        [&] { return new TfVTGridColumnsSetup(&Grid); },
        [] { return new TfDialogHtml; },
    };
    TRussianTexts Texts(CatalogTexts());
    QStringList Found;
    for (const auto &Make : Makers) {
        std::unique_ptr<QDialog> Dialog(Make());
        Dialog->show();
        QCoreApplication::processEvents();
        Found << Texts.Walk(Dialog.get());
        SaveScreenshot(*Dialog, QStringLiteral("english_") + QString::fromLatin1(Dialog->metaObject()->className()));
        Dialog->hide();
    }
    EXPECT_TRUE(Found.isEmpty()) << Found.join('\n').toStdString();
}

// A message the main window asks goes through the resource strings.
TEST_F(EnglishTranslation, MessagesAreEnglish)
{
    ASSERT_TRUE(ApplyTranslationFile(EnglishFile, true));
    TfMain &Main = Build();
    Main.BuildMainMenu();
    TModalAnswer Answers(mrNo);
    Main.aOrderClear->setEnabled(true);
    Main.aOrderClear->trigger();
    ASSERT_EQ(Answers.Messages.size(), 1);
    EXPECT_EQ(Answers.Messages[0], "<b>Empty</b> the cart?");
}

} // namespace
