// The screenshot walk: the client on the demo data against a local exchange server, logged in as the demo customer,
// led through its top tabs, frames, dialogs and windows; each screen is written as a picture and its cut and
// untranslated texts are reported.
#pragma once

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

class QWidget;
class TKoTabs;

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

    // The whole walk under a running application object; 0 when nothing is cut or untranslated, 1 when something is,
    // 2 when the walk could not be done.
    int Run();

    // Screens written so far, and the findings.
    const QStringList &Screens() const { return FScreens; }
    int CutCount() const { return FCutCount; }
    int UntranslatedCount() const { return FUntranslatedCount; }

private:
    bool Prepare();
    void Walk();
    void WalkCatalog();
    void WalkTopTabs();
    void WalkMenu();
    void WalkCartAndOrder();

    // Writes a window as SCREEN.png into the output folder and reports its texts.
    void Shoot(QWidget *Window, const QString &Screen);
    // Shoots a window and, for each of its tab strips, each page.
    void ShootWithPages(QWidget *Window, const QString &Screen);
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
    static void Click(QWidget *Widget, QPoint Point);

    TWalkOptions FOptions;
    QTextStream &FOut;
    QString FRoot, FDemoDir, FRunDir;
    std::unique_ptr<exchange::TExchangeServer> FServer;
    TDataTexts FData;
    QStringList FScreens;
    QHash<QString, int> FNameCount;
    QList<QPointer<QWidget>> FHandled;
    int FCutCount = 0;
    int FUntranslatedCount = 0;
    bool FFailed = false;
    // What the next message box is about and how it is answered.
    QString FMessageName = QStringLiteral("message");
    int FMessageAnswer = 0;
    // Handlers of windows by class name; a handler shoots and closes its window.
    QHash<QString, std::function<void(QWidget *)>> FHandlers;
};
