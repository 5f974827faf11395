// The screenshot walk (see ScreenWalk.h): the demo data and the exchange server in a temporary folder, the client
// started on them, and each screen visited, written and checked.
#include "ScreenWalk.h"

#include "DemoCatalog.h"
#include "ExchangeServer.h"
#include "ExchangeServerBanners.h"
#include "ExchangeServerUpdate.h"
#include "app/dialogs/uCustomerAuthValidate.h"
#include "app/dialogs/uCustomerLogin.h"
#include "app/dialogs/uCustomerOrder.h"
#include "app/dialogs/uCustomerOrderSend.h"
#include "app/dialogs/uDialogAddToCart.h"
#include "app/dialogs/uVocab.h"
#include "app/dialogs/uformreportcatalogparams.h"
#include "app/dialogs/uformreportselect.h"
#include "app/frames/uFrameOrders.h"
#include "app/frames/uFrameProducts.h"
#include "app/frames/uframecategory.h"
#include "app/main/uCatalogFrames.h"
#include "app/main/uMain.h"
#include "app/main/uStartUp.h"
#include "controls/KoTabs.h"
#include "controls/htmlmarkup.h"
#include "controls/uEditBtnEx.h"
#include "controls/uVTGrid.h"
#include "controls/udialoghtml.h"
#include "core/uAppEnv.h"
#include "extensions/reportpreview.h"
#include "extensions/reporttemplate.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

namespace
{

// Catches the program's requests to open files and addresses, so that the walk starts no other program.
class TUrlSink : public QObject
{
    Q_OBJECT

public slots:
    void Open(const QUrl &Url) { Opened << Url; }

public:
    QList<QUrl> Opened;
};

bool CopyFolder(const QString &From, const QString &To)
{
    QDir Source(From);
    if (!Source.exists() || !QDir().mkpath(To))
        return false;
    for (const QFileInfo &Entry : Source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString Target = To + QLatin1Char('/') + Entry.fileName();
        if (Entry.isDir() ? !CopyFolder(Entry.filePath(), Target) : !QFile::copy(Entry.filePath(), Target))
            return false;
    }
    return true;
}

QString PageName(TfMain &Main, int Index)
{
    if (Index == Main.CatalogTabIndex())
        return QStringLiteral("catalog");
    if (Index == Main.OrdersTabIndex())
        return QStringLiteral("orders");
    if (Index == Main.DocumentsTabIndex())
        return QStringLiteral("documents");
    if (Index == Main.InformationTabIndex())
        return QStringLiteral("information");
    if (Index == Main.ContactTabIndex())
        return QStringLiteral("contact");
    return QStringLiteral("tab%1").arg(Index + 1);
}

QString WindowName(QWidget *Window)
{
    const QString Name = Window->objectName();
    return Name.isEmpty() ? QString::fromLatin1(Window->metaObject()->className()) : Name;
}

} // namespace

TScreenWalk::TScreenWalk(TWalkOptions Options, QTextStream &Out) : FOptions(std::move(Options)), FOut(Out) {}

TScreenWalk::~TScreenWalk()
{
    if (FServer)
        FServer->Stop();
}

bool TScreenWalk::Prepare()
{
    FDemoDir = FRoot + QStringLiteral("/demo");
    FRunDir = FRoot + QStringLiteral("/run");
    // The server first, on a free port, so that the demo knows its address.
    exchange::TServerOptions ServerOptions;
    ServerOptions.DataDir = FDemoDir.toStdString();
    FServer = std::make_unique<exchange::TExchangeServer>(ServerOptions);
    FServer->Start();
    TDemoCatalogOptions Demo;
    Demo.Products = FOptions.Products;
    Demo.ServerAddress = QString::fromStdString(FServer->BaseUrl());
    Demo.ServerKey = QString::fromStdString(ServerOptions.Key);
    const TDemoCatalogInfo Info = BuildDemoCatalog(FDemoDir, Demo);
    const std::string Dir = FDemoDir.toStdString();
    FServer->Customers().LoadFile(Dir + "/customers.json");
    exchange::LoadDemoSyncEvents(*FServer, Dir);
    exchange::LoadDemoBanners(*FServer, Dir);
    FServer->Orders().SetFile(Dir + "/orders.json");
    FServer->Support().LoadFile(Dir + "/support.json", *FServer);

    if (!CopyFolder(Info.ClientDir, FRunDir))
        return false;
    if (!FOptions.ReportsDir.isEmpty())
        CopyFolder(FOptions.ReportsDir, FRunDir + QStringLiteral("/reports"));
    if (!FOptions.PluginsDir.isEmpty()) {
        QDir().mkpath(FRunDir + QStringLiteral("/plugins"));
        QFile::copy(FOptions.PluginsDir + QStringLiteral("/sample.velp8"),
                    FRunDir + QStringLiteral("/plugins/sample.velp8"));
    }
    if (!FOptions.LanguagesDir.isEmpty()) {
        QDir().mkpath(FRunDir + QStringLiteral("/languages"));
        for (const QFileInfo &File : QDir(FOptions.LanguagesDir).entryInfoList({QStringLiteral("*.po")}))
            QFile::copy(File.filePath(), FRunDir + QStringLiteral("/languages/") + File.fileName());
    }
    QFile Ini(FRunDir + QStringLiteral("/catalog.ini"));
    if (!Ini.open(QIODevice::WriteOnly))
        return false;
    const QString Language = FOptions.Language.isEmpty() ? QStringLiteral("ru") : FOptions.Language;
    Ini.write(QStringLiteral("[config]\nlng=%1\n").arg(Language).toUtf8());
    Ini.close();

    // What the catalog, the server and the installation bring is data, whatever language the program speaks.
    FData.AddDatabase(Info.CatalogFile);
    // The catalog's constants (the publisher's name and address, the title) are kept enciphered.
    for (const TDemoConstant &Constant : DemoCatalogConstants(Demo))
        FData.Add(Constant.Value);
    FData.AddDatabase(FRunDir + QStringLiteral("/orders.sqlite3"));
    for (const char *File : {"/server.json", "/support.json", "/customers.json"})
        FData.AddJsonFile(FDemoDir + QLatin1String(File));
    // So are the names of the report templates installed beside the program.
    for (QDirIterator Files(FRunDir + QStringLiteral("/reports"), {QStringLiteral("*.fr3")}, QDir::Files,
                            QDirIterator::Subdirectories);
         Files.hasNext();) {
        QString Name;
        if (TReportTemplate::ReadReportName(Files.next(), Name))
            FData.Add(Name);
    }
    return true;
}

int TScreenWalk::Run()
{
    QTemporaryDir Root;
    if (!Root.isValid()) {
        FOut << "screen-walk: no temporary folder\n";
        return 2;
    }
    FRoot = Root.path();
    if (!QDir().mkpath(FOptions.OutDir)) {
        FOut << "screen-walk: cannot make " << FOptions.OutDir << "\n";
        return 2;
    }
    try {
        if (!Prepare()) {
            FOut << "screen-walk: cannot prepare the client's folder\n";
            return 2;
        }
    } catch (const std::exception &Error) {
        FOut << "screen-walk: " << Error.what() << "\n";
        return 2;
    }
    TUrlSink Sink;
    for (const char *Scheme : {"file", "http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(Scheme), &Sink, "Open");

    FHandlers[QStringLiteral("TfDialogHtml")] = [this](QWidget *Window) {
        auto *Dialog = static_cast<TfDialogHtml *>(Window);
        Shoot(Dialog, FMessageName);
        const int Answer = FMessageAnswer ? FMessageAnswer : (Dialog->Buttons() == mbOK ? mrOK : mrNo);
        FMessageAnswer = 0;
        FMessageName = QStringLiteral("message");
        Dialog->done(Answer);
    };
    FHandlers[QStringLiteral("TfCustomerLogin")] = [this](QWidget *Window) {
        auto *Login = static_cast<TfCustomerLogin *>(Window);
        Shoot(Login, ScreenName(QStringLiteral("login")));
        Login->eLogin->SetText(QStringLiteral("demo@example.com"));
        Login->ePass->SetText(QStringLiteral("demo"));
        QPointer<QWidget> Alive(Login);
        Login->bLogin->click();
        if (!WaitFor([&] { return !Alive || !Alive->isVisible(); }, 10000) && Alive) {
            FOut << "screen-walk: the login did not end\n";
            FFailed = true;
            CloseWindow(Alive);
        }
    };
    FHandlers[QStringLiteral("TfDialogAddToCart")] = [this](QWidget *Window) {
        auto *Dialog = static_cast<TfDialogAddToCart *>(Window);
        Shoot(Dialog, ScreenName(QStringLiteral("add-to-cart")));
        if (Dialog->aOK->isEnabled())
            Dialog->aOK->trigger();
        else
            CloseWindow(Dialog);
    };
    FHandlers[QStringLiteral("TfCustomerOrder")] = [this](QWidget *Window) {
        auto *Order = static_cast<TfCustomerOrder *>(Window);
        ShootWithPages(Order, ScreenName(QStringLiteral("order")));
        // The fields a send needs, through their pickers as a user fills them.
        for (TEditButtonEx *Field :
             {Order->OrderShipping, Order->OrderPayment, Order->OrderShippingAddress, Order->OrderShippingContract})
            if (Field->isVisible() && Field->Text().isEmpty() && Field->OnButtonClick)
                Field->OnButtonClick(*Field);
        if (Order->OrderShippingDate->isVisible())
            Order->OrderShippingDate->SetText(QDate::currentDate().addDays(3).toString(QStringLiteral("dd.MM.yyyy")));
        Settle(200);
        Shoot(Order, ScreenName(QStringLiteral("order-filled")));
        // The send fails at the server, so that the send dialog shows its error.
        exchange::TFault Fault;
        Fault.Status = 500;
        FServer->SetFault("order_create", Fault);
        FMessageName = ScreenName(QStringLiteral("message-order-send"));
        FMessageAnswer = mrYes;
        if (Order->aOrderSend->isEnabled())
            Order->aOrderSend->trigger();
        FServer->ClearFaults();
        if (Order->isVisible())
            CloseWindow(Order);
    };
    FHandlers[QStringLiteral("TfVocab")] = [this](QWidget *Window) {
        auto *Picker = static_cast<TfVocab *>(Window);
        WaitFor([&] { return Picker->Grid->DataLoaded() && Picker->Grid->FocusedData(); }, 3000);
        Shoot(Picker, ScreenName(QStringLiteral("picker-") + Picker->objectName()));
        if (Picker->Grid->FocusedData() && Picker->aSelect->isEnabled())
            Picker->aSelect->trigger();
        else
            CloseWindow(Picker);
    };
    FHandlers[QStringLiteral("TfCustomerOrderSend")] = [this](QWidget *Window) {
        // The dialog sends at once; its result is what is worth a look.
        auto *Send = static_cast<TfCustomerOrderSend *>(Window);
        QPointer<QWidget> Alive(Send);
        WaitFor([&] { return !Alive || Send->aClose->isEnabled(); }, 15000);
        if (Alive && Send->isVisible()) {
            Shoot(Send, ScreenName(QStringLiteral("order-send")));
            CloseWindow(Send);
        }
    };
    // The catalog report selection runs its first report through the parameters into the preview, which shows its
    // outline and a text found.
    FHandlers[QStringLiteral("TfFormReportSelect")] = [this](QWidget *Window) {
        auto *Select = static_cast<TfFormReportSelect *>(Window);
        WaitFor([&] { return Select->Grid()->DataLoaded() && Select->Grid()->FocusedData(); }, 3000);
        Shoot(Select, ScreenName(WindowName(Select)));
        // The price list: its sections make an outline.
        for (int Node = 0; Node < Select->Grid()->NodeCount(); ++Node)
            if (const TVTGridDataClass *Row = Select->Grid()->NodeData(Node);
                Row && Row->AsString(Row->FieldPosition(QStringLiteral("filename"))) == QLatin1String("price.fr3"))
                Select->Grid()->FocusNode(Node, true);
        QPointer<QWidget> Alive(Select);
        if (Select->btnShow->isEnabled())
            Select->btnShow->click();
        if (Alive)
            CloseWindow(Alive);
    };
    FHandlers[QStringLiteral("TfFormReportCatalogParams")] = [this](QWidget *Window) {
        auto *Params = static_cast<TfFormReportCatalogParams *>(Window);
        Shoot(Params, ScreenName(WindowName(Params)));
        Params->btnOk->click();
    };
    FHandlers[QStringLiteral("TReportPreview")] = [this](QWidget *Window) {
        auto *Preview = static_cast<TReportPreview *>(Window);
        Shoot(Preview, ScreenName(QStringLiteral("report-preview")));
        Preview->findChild<QAction *>(QStringLiteral("actOutline"))->setChecked(true);
        Preview->findChild<QAction *>(QStringLiteral("actFind"))->trigger();
        if (auto *Text = Preview->findChild<QLineEdit *>(QStringLiteral("FindText"))) {
            Text->setText(QStringLiteral("Ручка"));
            Preview->Find(Text->text(), true);
        }
        Shoot(Preview, ScreenName(QStringLiteral("report-preview-outline-find")));
        CloseWindow(Preview);
    };

    QTimer Watcher;
    Watcher.setInterval(30);
    QObject::connect(&Watcher, &QTimer::timeout, [this] { Watch(); });

    InstallCatalogFrames();
    LoginDialogs().ShowCustomerLogin = [] { ShowCustomerLogin(); };
    LoginDialogs().ShowCustomerAuthValidate = ShowCustomerAuthValidate;
    Watcher.start();
    const TProgramStart Start = StartCatalogProgram(QStringList{QStringLiteral("catalog")}, FRunDir);
    if (!Start.RunLoop || !fMain) {
        FOut << "screen-walk: the client did not start\n";
        FreeCatalogProgram();
        return 2;
    }
    QTimer::singleShot(0, [this] {
        try {
            Walk();
        } catch (const std::exception &Error) {
            FOut << "screen-walk: " << Error.what() << "\n";
            FFailed = true;
        }
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    Watcher.stop();
    for (const char *Scheme : {"file", "http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(Scheme));
    FreeCatalogProgram();
    FOut << "screen-walk: " << FScreens.size() << " screens, " << FCutCount << " cut, " << FUntranslatedCount
         << " untranslated texts\n";
    FOut.flush();
    if (FFailed)
        return 2;
    return FCutCount + FUntranslatedCount > 0 ? 1 : 0;
}

void TScreenWalk::Walk()
{
    TfMain &Main = *fMain;
    if (!WaitFor([&] { return Main.CatalogBuilt() && Main.FrameProducts; }, 60000)) {
        FOut << "screen-walk: the catalog was not installed: " << Main.CatalogProblem() << "\n";
        FFailed = true;
        return;
    }
    Main.resize(FOptions.Size);
    Settle(500);
    Shoot(&Main, QStringLiteral("main-first-start"));
    // Logging in, as the menu's "Вход" does it.
    if (Main.aAccountLogin->isEnabled())
        Main.aAccountLogin->trigger();
    Settle(300);
    WalkCatalog();
    WalkCartAndOrder();
    WalkTopTabs();
    WalkMenu();
}

void TScreenWalk::WalkCatalog()
{
    TfMain &Main = *fMain;
    if (Main.TopTabs && Main.CatalogTabIndex() >= 0)
        ClickTab(Main.TopTabs, Main.CatalogTabIndex());
    // A category with products: the first one whose list is not empty.
    auto *Category = qobject_cast<TfFrameCategory *>(Main.FrameCategory.data());
    auto *Products = qobject_cast<TfFrameProducts *>(Main.FrameProducts.data());
    if (Category && Products) {
        QTreeView *Tree = Category->vstCategory;
        QList<QModelIndex> Pending{QModelIndex()};
        bool Found = false;
        for (int Guard = 0; !Pending.isEmpty() && !Found && Guard < 50; ++Guard) {
            const QModelIndex Parent = Pending.takeFirst();
            for (int Row = 0; Row < Tree->model()->rowCount(Parent) && !Found; ++Row) {
                const QModelIndex Index = Tree->model()->index(Row, 0, Parent);
                Tree->setCurrentIndex(Index);
                Found =
                    WaitFor([&] { return Products->Grid()->DataLoaded() && Products->Grid()->FocusedData(); }, 3000);
                Pending << Index;
            }
        }
        Settle(1200); // the details follow the focused product
    }
    Shoot(&Main, QStringLiteral("main-catalog"));
    // Each page of the catalog's region tab strips.
    QList<TKoTabs *> Strips;
    for (TKoTabs *Tabs : Main.PCATALOG->findChildren<TKoTabs *>())
        if (Tabs->isVisible() && Tabs->TabCount() > 1)
            Strips << Tabs;
    int Number = 0;
    for (TKoTabs *Tabs : Strips) {
        ++Number;
        const int Start = Tabs->TabIndex();
        for (int I = 0; I < Tabs->TabCount(); ++I) {
            if (I == Start)
                continue;
            ClickTab(Tabs, I);
            Settle(300);
            Shoot(&Main, QStringLiteral("main-catalog-%1-%2").arg(Tabs->objectName().toLower()).arg(I + 1));
        }
        ClickTab(Tabs, Start);
    }
    Q_UNUSED(Number);
}

void TScreenWalk::WalkCartAndOrder()
{
    TfMain &Main = *fMain;
    auto *Products = qobject_cast<TfFrameProducts *>(Main.FrameProducts.data());
    if (Products && Products->aAddToCart->isEnabled()) {
        Products->aAddToCart->trigger();
        Settle(800);
        Shoot(&Main, QStringLiteral("main-catalog-cart"));
    } else {
        FOut << "screen-walk: no product could be put into the cart\n";
    }
    // The order: the question, the order window, the send.
    Main.UpdateActions();
    if (Main.aOrderCreate->isEnabled()) {
        FMessageName = QStringLiteral("message-order-create");
        FMessageAnswer = mrYes;
        Main.aOrderCreate->trigger();
        Settle(300);
    } else {
        FOut << "screen-walk: no order could be made\n";
    }
    // The send dialog with a failure: the order of the journal sent while the server answers with an error.
    if (auto *Orders = qobject_cast<TfFrameOrders *>(Main.FrameOrders.data()))
        if (Orders->Grid() && Orders->Grid()->FocusedData()) {
            exchange::TFault Fault;
            Fault.Status = 500;
            FServer->SetFault("order_create", Fault);
            FMessageName = QStringLiteral("message-order-send-again");
            FMessageAnswer = mrYes;
            QString Number;
            SendOrder(Orders->Grid()->FocusedData()->ID(), Number);
            FServer->ClearFaults();
        }
}

void TScreenWalk::WalkTopTabs()
{
    TfMain &Main = *fMain;
    if (!Main.TopTabs)
        return;
    for (int I = 0; I < Main.TopTabs->TabCount(); ++I) {
        if (I == Main.CatalogTabIndex())
            continue;
        ClickTab(Main.TopTabs, I);
        Settle(800);
        Shoot(&Main, QStringLiteral("main-") + PageName(Main, I));
    }
    if (Main.CatalogTabIndex() >= 0)
        ClickTab(Main.TopTabs, Main.CatalogTabIndex());
}

void TScreenWalk::WalkMenu()
{
    TfMain &Main = *fMain;
    Main.pmMainPopup();
    // Commands that end the program or the session, that the walk did already, or that open other programs.
    const QStringList Skipped{QStringLiteral("MENU_ITEM_EXIT"), QStringLiteral("MENU_ITEM_ACCOUNT_LOGIN"),
                              QStringLiteral("MENU_ITEM_ACCOUNT_LOGOUT"), QStringLiteral("MENU_ITEM_ORDER_CREATE"),
                              QStringLiteral("MENU_ITEM_MANUAL")};
    QList<QMenu *> Menus{Main.pmMain};
    while (!Menus.isEmpty()) {
        QMenu *Menu = Menus.takeFirst();
        for (QAction *Item : Menu->actions()) {
            if (Item->menu()) {
                Menus << Item->menu();
                continue;
            }
            if (Item->isSeparator() || !Item->isVisible() || !Item->isEnabled() || Skipped.contains(Item->objectName()))
                continue;
            Trace(QStringLiteral("menu ") + Item->objectName());
            FMessageName = QStringLiteral("message-") +
                           (Item->objectName().isEmpty() ? QStringLiteral("menu") : Item->objectName().toLower());
            Item->trigger();
            Settle(300);
            Main.UpdateActions();
        }
    }
}

void TScreenWalk::Trace(const QString &Text)
{
    if (qEnvironmentVariableIsSet("SCREEN_WALK_TRACE"))
        QTextStream(stderr) << "screen-walk: " << Text << "\n";
}

QString TScreenWalk::ScreenName(const QString &Base)
{
    const int Count = ++FNameCount[Base];
    return Count == 1 ? Base : QStringLiteral("%1-%2").arg(Base).arg(Count);
}

void TScreenWalk::Shoot(QWidget *Window, const QString &Screen)
{
    const QString Name = FScreens.contains(Screen) ? ScreenName(Screen) : Screen;
    Settle(150);
    Window->grab().save(QDir(FOptions.OutDir).filePath(Name + QStringLiteral(".png")));
    FScreens << Name;
    QList<TScreenFinding> Cut;
    for (const TScreenText &Item : VisibleTexts(Window)) {
        const TScreenFinding Finding{Item.WidgetName, Item.Text};
        if (!Item.Cut() || Cut.contains(Finding))
            continue;
        Cut << Finding;
        FOut << "cut: " << Name << ": " << Finding.Widget << ": " << Finding.Text << "\n";
        Trace(QStringLiteral("  needs %1x%2, has %3x%4")
                  .arg(Item.NeededWidth)
                  .arg(Item.NeededHeight)
                  .arg(Item.RoomWidth)
                  .arg(Item.RoomHeight));
        ++FCutCount;
    }
    if (!FOptions.Language.isEmpty() && FOptions.Language != QLatin1String("ru"))
        for (const TScreenFinding &Finding : UntranslatedTexts(Window, FData)) {
            FOut << "untranslated: " << Name << ": " << Finding.Widget << ": " << Finding.Text << "\n";
            ++FUntranslatedCount;
        }
    FOut.flush();
}

void TScreenWalk::ShootWithPages(QWidget *Window, const QString &Screen)
{
    Shoot(Window, Screen);
    int Strip = 0;
    for (TKoTabs *Tabs : Window->findChildren<TKoTabs *>()) {
        if (!Tabs->isVisible() || Tabs->TabCount() < 2)
            continue;
        ++Strip;
        const int Start = Tabs->TabIndex();
        for (int I = 0; I < Tabs->TabCount(); ++I) {
            if (I == Start)
                continue;
            ClickTab(Tabs, I);
            Settle(200);
            Shoot(Window, Screen + (Strip > 1 ? QStringLiteral("-%1").arg(Strip) : QString()) +
                              QStringLiteral("-page%1").arg(I + 1));
        }
        ClickTab(Tabs, Start);
    }
    for (QTabWidget *Pages : Window->findChildren<QTabWidget *>()) {
        if (!Pages->isVisible() || Pages->count() < 2)
            continue;
        ++Strip;
        const int Start = Pages->currentIndex();
        for (int I = 0; I < Pages->count(); ++I) {
            if (I == Start || !Pages->isTabVisible(I))
                continue;
            Pages->setCurrentIndex(I);
            Settle(200);
            Shoot(Window, Screen + QStringLiteral("-page%1").arg(I + 1));
        }
        Pages->setCurrentIndex(Start);
    }
}

void TScreenWalk::Watch()
{
    QWidget *Window = QApplication::activeModalWidget();
    if (!Window) {
        // A new top-level window that is not modal (a plug-in's window, a preview).
        for (QWidget *Top : QApplication::topLevelWidgets())
            if (Top->isVisible() && Top != fMain && !qobject_cast<QMenu *>(Top) && !Top->inherits("QTipLabel") &&
                !(Top->windowFlags() & Qt::Popup) && !Known(Top)) {
                Window = Top;
                break;
            }
    }
    if (!Window || Known(Window))
        return;
    FHandled << QPointer<QWidget>(Window);
    QPointer<QWidget> Alive(Window);
    // Handled outside the watcher's own timer, so that a window opened by the handler is seen too.
    QTimer::singleShot(0, [this, Alive] {
        if (Alive)
            Handle(Alive);
    });
}

bool TScreenWalk::Known(QWidget *Window)
{
    // A window freed and another made at its address is a new window: only live pointers count.
    FHandled.removeAll(QPointer<QWidget>());
    return std::any_of(FHandled.begin(), FHandled.end(), [Window](const QPointer<QWidget> &W) { return W == Window; });
}

void TScreenWalk::Handle(QWidget *Window)
{
    Settle(200);
    if (!Window->isVisible())
        return;
    const QString Class = QString::fromLatin1(Window->metaObject()->className());
    Trace(QStringLiteral("window ") + Class + QLatin1Char(' ') + Window->objectName());
    const auto Handler = FHandlers.constFind(Class);
    if (Handler != FHandlers.constEnd()) {
        (*Handler)(Window);
        return;
    }
    QPointer<QWidget> Alive(Window);
    ShootWithPages(Window, ScreenName(WindowName(Window)));
    if (Alive && Alive->isVisible())
        CloseWindow(Alive);
}

void TScreenWalk::CloseWindow(QWidget *Window)
{
    if (auto *Dialog = qobject_cast<QDialog *>(Window))
        Dialog->reject();
    else
        Window->close();
}

void TScreenWalk::Settle(int Ms)
{
    QDeadlineTimer Deadline(Ms);
    while (!Deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool TScreenWalk::WaitFor(const std::function<bool()> &Done, int Ms)
{
    QDeadlineTimer Deadline(Ms);
    while (!Done()) {
        if (Deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void TScreenWalk::Click(QWidget *Widget, QPoint Point)
{
    const QPointF Local(Point);
    const QPointF Global(Widget->mapToGlobal(Point));
    QMouseEvent Press(QEvent::MouseButtonPress, Local, Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Widget, &Press);
    QMouseEvent Release(QEvent::MouseButtonRelease, Local, Global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Widget, &Release);
}

void TScreenWalk::ClickTab(TKoTabs *Tabs, int Index)
{
    const QRect Tab = Tabs->TabRect(Index);
    if (Tab.isEmpty() || Tab.x() >= Tabs->width())
        Tabs->SetTabIndex(Index);
    else
        Click(Tabs, Tab.center());
}

#include "ScreenWalk.moc"
