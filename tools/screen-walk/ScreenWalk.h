// The screenshot walk: the client on the demo data against a local exchange server, logged in as the demo customer,
// led through its top tabs, frames, menus, dialogs and windows as a user goes through them, their fields filled as
// a user fills them; each screen is written as a picture and what its checks find is reported.
#pragma once

#include "KnownFindings.h"
#include "ScreenCheck.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>

class QMenu;
class QWidget;
class TKoTabs;
class TsHtmlLabel;

namespace exchange
{
class TExchangeServer;
}

struct TWalkOptions {
    QString OutDir;
    QSize Size{913, 604};
    QString Language;         // empty or "ru": Russian; else the code of a translation file of LanguagesDir
    QString LanguagesDir;     // the translation files ("lang.<code>.po")
    QString PluginsDir;       // plug-ins installed into the client's folder ("*.velp8"); empty: none
    QString ReportsDir;       // report templates installed beside the client; empty: none
    int Products = 300;       // products of the demo catalog
    int TimeoutSeconds = 150; // the whole walk; past it the program ends with exit code 2
};

class TScreenWalk
{
public:
    explicit TScreenWalk(TWalkOptions Options, QTextStream &Out);
    ~TScreenWalk();

    // The whole walk under a running application object; 0 when it found nothing beyond the known findings, 1 when
    // it did, 2 when the walk could not be done.
    int Run();

    // Screens written so far, and the findings by kind.
    const QStringList &Screens() const { return FScreens; }
    int CutCount() const { return FCounts.value(QStringLiteral("cut")); }
    int OverlapCount() const { return FCounts.value(QStringLiteral("overlap")); }
    int WindowCount() const { return FCounts.value(QStringLiteral("window")); }
    int UntranslatedCount() const { return FCounts.value(QStringLiteral("untranslated")); }

private:
    bool Prepare();
    bool OtherLanguage() const { return !FOptions.Language.isEmpty() && FOptions.Language != QLatin1String("ru"); }

    // The steps of the walk (WalkSteps.cpp).
    void Walk();
    void WalkCatalog();
    void WalkProductWindows();
    void WalkCartAndOrder();
    void WalkTopTabs();
    void WalkTickets();
    void WalkMenu();
    // Opens a menu as its button or owner opens it, shoots it and closes it.
    void ShootMenu(QMenu *Menu, QWidget *Owner, QPoint At, const QString &Screen);

    // The handlers of windows by class name (WalkHandlers.cpp); a handler shoots and closes its window.
    void InstallHandlers();
    void HandleLogin(QWidget *Window);
    void HandleOrder(QWidget *Window);
    void HandleReportSelect(QWidget *Window);
    void HandleReportParams(QWidget *Window);
    void HandleSetup(QWidget *Window);

    // What a picture shows: a window, a further page of a window (sized for its fullest page), or the main window
    // with a notice lying over it.
    enum class TShot { Window, Page, Notice };
    // Writes a window as SCREEN.png into the output folder and reports what its checks find (for a page, not that it
    // has room to spare; for a notice, not that it lies over other texts).
    void Shoot(QWidget *Window, const QString &Screen, TShot Kind = TShot::Window);
    // Shoots the main window: first with a notice that slides over it (a picture for the notice itself), then once
    // the notice is gone.
    void ShootMain(const QString &Screen);
    // Shoots each notice lying on the main window and closes it.
    void ShootNotices();
    // Shoots a window and, for each of its tab strips, each page.
    void ShootWithPages(QWidget *Window, const QString &Screen);
    // Prints a finding ("KIND: SCREEN: WIDGET: TEXT") and counts it, unless it is a known one.
    void Report(const QString &Kind, const QString &Screen, const TScreenFinding &Finding);
    // A modal or new window appeared: handled by its class's handler, or shot and closed.
    void Watch();
    void Handle(QWidget *Window);
    bool Known(QWidget *Window);
    void CloseWindow(QWidget *Window);
    QString ScreenName(const QString &Base);
    // With SCREEN_WALK_TRACE set, each step is told on the error output.
    static void Trace(const QString &Text);
    // Runs the event loop for a while, or until Done() holds (false when it did not in time).
    static void Settle(int Ms = 250);
    static bool WaitFor(const std::function<bool()> &Done, int Ms);
    static void ClickTab(TKoTabs *Tabs, int Index);
    static void Click(QWidget *Widget, QPoint Point, Qt::MouseButton Button = Qt::LeftButton);
    // Clicks the link of a mini-HTML label as a user does (false when it shows none).
    static bool ClickLink(TsHtmlLabel *Label);

    TWalkOptions FOptions;
    QTextStream &FOut;
    QString FRoot, FDemoDir, FRunDir;
    std::unique_ptr<exchange::TExchangeServer> FServer;
    TDataTexts FData;
    QStringList FScreens;
    QHash<QString, int> FNameCount;
    QList<QPointer<QWidget>> FHandled;
    QHash<QString, int> FCounts; // findings by kind
    int FKnownCount = 0;
    bool FFailed = false;
    // What the next message box is about and how it is answered.
    QString FMessageName = QStringLiteral("message");
    int FMessageAnswer = 0;
    // Handlers of windows by class name; a handler shoots and closes its window.
    QHash<QString, std::function<void(QWidget *)>> FHandlers;
};
