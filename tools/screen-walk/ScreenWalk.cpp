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
#include "app/frames/uInfoPanel.h"
#include "app/frames/uframecategory.h"
#include "app/main/uCatalogFrames.h"
#include "app/main/uMain.h"
#include "app/main/uStartUp.h"
#include "controls/KoTabs.h"
#include "controls/htmlmarkup.h"
#include "controls/uEditBtnEx.h"
#include "controls/uVTGrid.h"
#include "controls/udialoghtml.h"
#include "controls/usHtmlLabel.h"
#include "core/uAppEnv.h"
#include "core/uveltranslator.h"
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
#include <QRegularExpression>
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
    // QDesktopServices calls this by the name "Open" given in Run, so it must stay a slot with
    // this name and a single QUrl argument.
    void Open(const QUrl &Url) { Opened << Url; }

public:
    QList<QUrl> Opened;
};

// Copies depth first and stops at the first failure, leaving what was copied so far. QFile::copy
// does not overwrite, so a file already in the target counts as a failure; the target should be a
// fresh folder.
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

QString WindowName(QWidget *Window)
{
    const QString Name = Window->objectName();
    return Name.isEmpty() ? QString::fromLatin1(Window->metaObject()->className()) : Name;
}

} // namespace

// The stream is kept by reference and must outlive the walk.
TScreenWalk::TScreenWalk(TWalkOptions Options, QTextStream &Out) : FOptions(std::move(Options)), FOut(Out) {}

TScreenWalk::~TScreenWalk()
{
    // There is no server when Run gave up before Prepare made one.
    if (FServer)
        FServer->Stop();
}

// The order matters: the server's address goes into the demo data, the demo data is copied to the
// client's folder, and FData is then filled from both. It returns false when the client's folder
// or its settings cannot be written; exceptions are left to Run.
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
    // The installation's local database is made in the walk's language, as the program makes its own: the names it
    // writes there (the first cart) are the program's texts.
    if (OtherLanguage())
        ApplyTranslationFile(FOptions.LanguagesDir + QStringLiteral("/lang.%1.po").arg(FOptions.Language), false);
    const TDemoCatalogInfo Info = BuildDemoCatalog(FDemoDir, Demo);
    ResetTranslation();
    const std::string Dir = FDemoDir.toStdString();
    // These files lie in the demo folder, so they can be loaded only after BuildDemoCatalog,
    // although the server is already running.
    FServer->Customers().LoadFile(Dir + "/customers.json");
    exchange::LoadDemoSyncEvents(*FServer, Dir);
    exchange::LoadDemoBanners(*FServer, Dir);
    FServer->Orders().SetFile(Dir + "/orders.json");
    FServer->Support().LoadFile(Dir + "/support.json", *FServer);

    // The client works on a copy, so what it writes there does not touch the files the server
    // uses.
    if (!CopyFolder(Info.ClientDir, FRunDir))
        return false;
    // Reports, the plug-in and the languages are extras: a failed copy does not stop the walk.
    if (!FOptions.ReportsDir.isEmpty())
        CopyFolder(FOptions.ReportsDir, FRunDir + QStringLiteral("/reports"));
    if (!FOptions.PluginsDir.isEmpty()) {
        // QFile::copy makes no folders, so the target folder has to exist first.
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
    // Opening for writing alone empties the file, so a catalog.ini that came with the copied
    // folder is replaced, not added to.
    if (!Ini.open(QIODevice::WriteOnly))
        return false;
    const QString Language = FOptions.Language.isEmpty() ? QStringLiteral("ru") : FOptions.Language;
    Ini.write(QStringLiteral("[config]\nlng=%1\n").arg(Language).toUtf8());
    Ini.close();

    // What the catalog, the server and the installation bring is data, whatever language the program speaks.
    FData.AddDatabase(Info.CatalogFile);
    // The catalog's constants (the publisher's name and address, the title, the window layout with the frames'
    // captions) are kept enciphered; the layout's captions are its fields.
    for (const TDemoConstant &Constant : DemoCatalogConstants(Demo)) {
        // The value counts as data whole and also in its fields: "A^B~C|D" adds itself and then A,
        // B, C and D.
        FData.Add(Constant.Value);
        FData.AddAll(Constant.Value.split(QRegularExpression(QStringLiteral("[~^|]"))));
    }
    // The documents the program prints are in their templates' language; a template's title names it.
    for (const QFileInfo &Template :
         QDir(FOptions.ReportsDir).entryInfoList({QStringLiteral("*.fr3")}) +
             QDir(FOptions.ReportsDir + QStringLiteral("/catalog")).entryInfoList({QStringLiteral("*.fr3")})) {
        QFile File(Template.filePath());
        if (File.open(QIODevice::ReadOnly)) {
            // Only the first 65536 bytes are searched, so a title further on in a template is not
            // found.
            const auto Title = QRegularExpression(QStringLiteral("<title>([^<]*)</title>"))
                                   .match(QString::fromUtf8(File.read(1 << 16)));
            FData.Add(Title.captured(1));
        }
    }
    // Of the local database only what the installation brings (payment and shipping methods, dealers) and the question
    // the demo customer asked; the rows the program writes itself (the first cart's name) are the program's texts.
    FData.AddDatabase(FRunDir + QStringLiteral("/orders.sqlite3"),
                      {QStringLiteral("payment_method"), QStringLiteral("shipping_method"), QStringLiteral("dealer"),
                       QStringLiteral("ticket_post")});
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

// Returns 0 when nothing was found, 1 when there are findings that are not known, and 2 when the
// walk could not be prepared or broke off. The temporary folder belongs to this call and is
// removed when it returns.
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
    // The desktop services keep a pointer to Sink, so the handlers are unset below before Sink
    // goes out of scope.
    TUrlSink Sink;
    for (const char *Scheme : {"file", "http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(Scheme), &Sink, "Open");

    InstallHandlers();

    QTimer Watcher;
    Watcher.setInterval(30);
    // The timer also ticks inside the event loop of a modal dialog, which is how a dialog gets
    // pictured and closed while the code that opened it still waits for its result.
    QObject::connect(&Watcher, &QTimer::timeout, [this] { Watch(); });

    InstallCatalogFrames();
    LoginDialogs().ShowCustomerLogin = [] { ShowCustomerLogin(); };
    LoginDialogs().ShowCustomerAuthValidate = ShowCustomerAuthValidate;
    // Must run before the client starts: a modal dialog opened during the start would otherwise
    // hold StartCatalogProgram, with nobody to close it.
    Watcher.start();
    const TProgramStart Start = StartCatalogProgram(QStringList{QStringLiteral("catalog")}, FRunDir);
    // Even a failed start is followed by FreeCatalogProgram, as after a full walk.
    if (!Start.RunLoop || !fMain) {
        FOut << "screen-walk: the client did not start\n";
        FreeCatalogProgram();
        return 2;
    }
    // Walk needs a running event loop, so it is queued to run once exec() has begun. Exceptions
    // are caught within the lambda because they must not pass through Qt's event handling. The
    // exit code given to Qt is not used; FFailed carries a failure to the end of Run.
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
    // Stopped before the program is freed, so that no window is handled while it is being taken
    // down.
    Watcher.stop();
    for (const char *Scheme : {"file", "http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(Scheme));
    FreeCatalogProgram();
    FOut << "screen-walk: " << FScreens.size() << " screens, " << CutCount() << " cut, " << OverlapCount()
         << " overlapping, " << WindowCount() << " window sizes, " << UntranslatedCount() << " untranslated texts, "
         << FKnownCount << " known findings\n";
    FOut.flush();
    // A failure outranks findings: a walk that broke off returns 2 even if it had already reported
    // some.
    if (FFailed)
        return 2;
    return CutCount() + OverlapCount() + WindowCount() + UntranslatedCount() > 0 ? 1 : 0;
}

void TScreenWalk::Trace(const QString &Text)
{
    // It is enough that the variable is set, whatever its value. The trace goes to stderr and so
    // stays out of the report.
    if (qEnvironmentVariableIsSet("SCREEN_WALK_TRACE"))
        QTextStream(stderr) << "screen-walk: " << Text << "\n";
}

QString TScreenWalk::ScreenName(const QString &Base)
{
    // A new name starts from 0, so the first use stays plain and later ones are numbered: "Login",
    // "Login-2", "Login-3".
    const int Count = ++FNameCount[Base];
    return Count == 1 ? Base : QStringLiteral("%1-%2").arg(Base).arg(Count);
}

// Pictures a window, checks it and reports what was found. For the main window it first calls
// ShootNotices, which calls back here with TShot::Notice; that kind skips the call and so keeps
// the two from recursing without end.
void TScreenWalk::Shoot(QWidget *Window, const QString &Screen, TShot Kind)
{
    const QString Name = FScreens.contains(Screen) ? ScreenName(Screen) : Screen;
    // Gives pending layouts, repaints and timers time to run, so that the picture shows the window
    // at rest.
    Settle(150);
    // A notice that came while the walk waited has its own picture and is gone before the screen's is taken.
    if (Window == fMain && Kind != TShot::Notice)
        ShootNotices();
    TCheckOptions Options;
    Options.Overlaps = Kind != TShot::Notice;
    // The main window and menus are not measured against the designed screen. Another page of a
    // dialog (TShot::Page) is still checked for size but not for empty area, since the page shares
    // its dialog's size with fuller ones.
    Options.WindowSize = Window != fMain && !qobject_cast<QMenu *>(Window);
    Options.EmptyArea = Options.WindowSize && Kind == TShot::Window;
    const TWindowCheck Check = CheckWindow(Window, Options);
    Check.Picture.save(QDir(FOptions.OutDir).filePath(Name + QStringLiteral(".png")));
    FScreens << Name;
    for (const TScreenFinding &Finding : Check.Cut) {
        // A finding carries only widget and text, so the reason is looked up again in the first
        // cut text that matches both.
        for (const TScreenText &Item : Check.Texts)
            if (Item.Cut && Item.WidgetName == Finding.Widget && Item.Text == Finding.Text) {
                Trace(QStringLiteral("  ") + Item.Why);
                break;
            }
        Report(QStringLiteral("cut"), Name, Finding);
    }
    for (const TScreenFinding &Finding : Check.Overlaps)
        Report(QStringLiteral("overlap"), Name, Finding);
    for (const TScreenFinding &Finding : Check.Window)
        Report(QStringLiteral("window"), Name, Finding);
    // In the program's own language Cyrillic texts are what is expected, so they are judged only
    // when the walk runs in another one.
    if (OtherLanguage())
        for (const TScreenFinding &Finding : UntranslatedTexts(Check.Texts, FData))
            Report(QStringLiteral("untranslated"), Name, Finding);
    FOut.flush();
}

void TScreenWalk::ShootMain(const QString &Screen)
{
    Shoot(fMain, Screen);
}

void TScreenWalk::ShootNotices()
{
    TfMain &Main = *fMain;
    // The success panel comes first, then the other one. Each is pictured and sent away before the
    // next is looked at.
    for (QWidget *Notice : {Main.pInfoPanelSuccess, Main.pInfoPanel}) {
        if (!Notice->isVisible())
            continue;
        // The notice has its own picture; the screen's is taken once it is gone (the walk does not wait out the
        // notice's five seconds: it ends the wait as the notice's close does).
        WaitFor([&] { return InfoPanelThreadCount() == 0 || Notice->x() + Notice->width() <= Main.width(); }, 3000);
        Shoot(&Main, ScreenName(QStringLiteral("notice-") + Notice->objectName()), TShot::Notice);
        // Set only after the picture is taken, because it starts the notice's leaving. Should the
        // notice stay for more than 8 seconds, this is traced and the walk goes on.
        SetInfoPanelTag(Notice, 1);
        if (!WaitFor([&] { return !Notice->isVisible(); }, 8000))
            Trace(QStringLiteral("the notice %1 stays").arg(Notice->objectName()));
    }
}

void TScreenWalk::Report(const QString &Kind, const QString &Screen, const TScreenFinding &Finding)
{
    // The line reads as "cut: orders: fraOrders/lblTotal: Total". KnownFinding gets it whole, so a
    // change of format also changes what the known findings are compared with.
    const QString Line = Kind + QStringLiteral(": ") + Screen + QStringLiteral(": ") + Finding.Widget +
                         QStringLiteral(": ") + Finding.Text;
    if (KnownFinding(Line)) {
        FOut << "known " << Line << "\n";
        // Known findings are printed but kept out of FCounts, by kind; they have a total of their
        // own in the summary.
        ++FKnownCount;
        return;
    }
    FOut << Line << "\n";
    ++FCounts[Kind];
}

// Pictures the window as it opened, then every other page of its tab strips. Each strip is put
// back on its first shown page before the next is tried, so pages are not combined with each other
// and a strip lying on another page is skipped as not visible.
void TScreenWalk::ShootWithPages(QWidget *Window, const QString &Screen)
{
    Shoot(Window, Screen);
    int Strip = 0;
    for (TKoTabs *Tabs : Window->findChildren<TKoTabs *>()) {
        if (!Tabs->isVisible() || Tabs->TabCount() < 2)
            continue;
        // Only visible strips with at least two tabs are numbered. Pages of the first are named
        // like "Login-page2", those of the second like "Login-2-page2".
        ++Strip;
        const int Start = Tabs->TabIndex();
        for (int I = 0; I < Tabs->TabCount(); ++I) {
            if (I == Start)
                continue;
            ClickTab(Tabs, I);
            Settle(200);
            Shoot(Window,
                  Screen + (Strip > 1 ? QStringLiteral("-%1").arg(Strip) : QString()) +
                      QStringLiteral("-page%1").arg(I + 1),
                  TShot::Page);
        }
        ClickTab(Tabs, Start);
    }
    for (QTabWidget *Pages : Window->findChildren<QTabWidget *>()) {
        if (!Pages->isVisible() || Pages->count() < 2)
            continue;
        ++Strip;
        const int Start = Pages->currentIndex();
        for (int I = 0; I < Pages->count(); ++I) {
            // The page shown at the start is already in the first picture, and a hidden tab is one
            // the user cannot reach.
            if (I == Start || !Pages->isTabVisible(I))
                continue;
            Pages->setCurrentIndex(I);
            Settle(200);
            Shoot(Window, Screen + QStringLiteral("-page%1").arg(I + 1), TShot::Page);
        }
        Pages->setCurrentIndex(Start);
    }
}

void TScreenWalk::Watch()
{
    // A modal window comes first because it blocks the others; top-level windows are searched only
    // when there is none. Each tick takes one new window at most, and the next tick finds the
    // next.
    QWidget *Window = QApplication::activeModalWidget();
    if (!Window) {
        // A new top-level window that is not modal (a plug-in's window, a preview).
        for (QWidget *Top : QApplication::topLevelWidgets())
            if (Top->isVisible() && Top != fMain && !qobject_cast<QMenu *>(Top) && !Top->inherits("QTipLabel") &&
                Top->windowType() != Qt::Popup && !Known(Top)) {
                Window = Top;
                break;
            }
    }
    if (!Window || Known(Window))
        return;
    // Noted before it is handled: Handle processes events, so this timer ticks again meanwhile and
    // would otherwise start on the same window a second time.
    FHandled << QPointer<QWidget>(Window);
    // The window may be gone by the time the queued call runs; the pointer is then null and
    // nothing is done.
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
    // The purge above has removed the null entries, so an address can match only a window that
    // still exists.
    return std::any_of(FHandled.begin(), FHandled.end(), [Window](const QPointer<QWidget> &W) { return W == Window; });
}

void TScreenWalk::Handle(QWidget *Window)
{
    // Lets the window finish opening. One that has closed by itself in the meantime is not
    // pictured.
    Settle(200);
    if (!Window->isVisible())
        return;
    const QString Class = QString::fromLatin1(Window->metaObject()->className());
    Trace(QStringLiteral("window ") + Class + QLatin1Char(' ') + Window->objectName());
    // Handlers are found by the exact class name, so a derived class needs its own entry. A
    // handler replaces all that follows, closing the window included.
    const auto Handler = FHandlers.constFind(Class);
    if (Handler != FHandlers.constEnd()) {
        (*Handler)(Window);
        return;
    }
    // Taking the pictures processes events and clicks tabs, either of which may close or delete
    // the window, so it is checked again before it is closed.
    QPointer<QWidget> Alive(Window);
    ShootWithPages(Window, ScreenName(WindowName(Window)));
    if (Alive && Alive->isVisible())
        CloseWindow(Alive);
}

void TScreenWalk::CloseWindow(QWidget *Window)
{
    // Rejecting ends a modal dialog's own event loop with the answer of a cancel, so the code that
    // opened it goes on as if the user had declined.
    if (auto *Dialog = qobject_cast<QDialog *>(Window))
        Dialog->reject();
    else
        Window->close();
}

// Keeps processing events for the whole time, even when there is nothing left to do. The watcher's
// timer and queued calls run in here as well, so new windows may be handled and the state may have
// changed when it returns.
void TScreenWalk::Settle(int Ms)
{
    QDeadlineTimer Deadline(Ms);
    while (!Deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool TScreenWalk::WaitFor(const std::function<bool()> &Done, int Ms)
{
    QDeadlineTimer Deadline(Ms);
    // The condition is tested before the deadline, so one that already holds returns true at once,
    // and one met by the last events still counts.
    while (!Done()) {
        if (Deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The events are sent, not posted, so the widget has dealt with them on return. If the click opens
// a modal dialog, this call does not come back until that dialog is closed, which is left to the
// watcher.
void TScreenWalk::Click(QWidget *Widget, QPoint Point, Qt::MouseButton Button)
{
    const QPointF Local(Point);
    const QPointF Global(Widget->mapToGlobal(Point));
    // The move comes first, with no button held, so that a widget that tracks what lies under the
    // mouse knows it before the press.
    QMouseEvent Move(QEvent::MouseMove, Local, Global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Widget, &Move);
    QMouseEvent Press(QEvent::MouseButtonPress, Local, Global, Button, Button, Qt::NoModifier);
    QApplication::sendEvent(Widget, &Press);
    // In a release the button is named as the cause but is no longer among those held, hence
    // NoButton.
    QMouseEvent Release(QEvent::MouseButtonRelease, Local, Global, Button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Widget, &Release);
}

bool TScreenWalk::ClickLink(TsHtmlLabel *Label)
{
    if (!Label || !Label->isVisible())
        return false;
    // Probes every third pixel row by row and clicks the first link it meets, the topmost one. In
    // a label 20 high the rows tried are 1, 4, 7 and so on to 19; a link less than 3 pixels wide
    // or high may fall between the points.
    for (int Y = 1; Y < Label->height(); Y += 3)
        for (int X = 1; X < Label->width(); X += 3)
            if (!Label->LinkAt(QPoint(X, Y)).isEmpty()) {
                Click(Label, QPoint(X, Y));
                return true;
            }
    return false;
}

void TScreenWalk::ClickTab(TKoTabs *Tabs, int Index)
{
    // A tab with an empty rectangle, or one starting past the strip's right edge (x 320 in a strip
    // 300 wide), cannot be hit with the mouse and is chosen by its index.
    const QRect Tab = Tabs->TabRect(Index);
    if (Tab.isEmpty() || Tab.x() >= Tabs->width())
        Tabs->SetTabIndex(Index);
    else
        Click(Tabs, Tab.center());
}

#include "ScreenWalk.moc"
