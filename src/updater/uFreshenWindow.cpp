// The updater's window: fixed 432 × 73, centred, started by its own timer once shown.
#include "updater/uFreshenWindow.h"

#include "controls/htmlmarkup.h"
#include "controls/udialoghtml.h"
#include "controls/usHtmlLabel.h"
#include "platform/uPlatform.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>

// Runs the file swap and the restart once the window's wait is over, in the window's own thread.
// The constructor builds the fixed layout and sets default callbacks, which can be replaced until
// the timer fires. The first show event starts the single-shot timer; its handler calls
// RunFreshen, gives a non-empty message to ReportFailure and then closes the window, whether or
// not the swap worked.
TfMain::TfMain(const QString &Folder, std::optional<QString> RestartName, const QStringList &Arguments, QWidget *Parent)
    : QDialog(Parent), FFolder(Folder), FRestartName(std::move(RestartName)), FArguments(Arguments)
{
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("Обновление исполняемых файлов каталога"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    setFixedSize(432, 73);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 4, 32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(32, 32));

    ProgressTitle = new TsHtmlLabel(this);
    ProgressTitle->setObjectName(QStringLiteral("ProgressTitle"));
    ProgressTitle->SetAutoSize(false);
    ProgressTitle->SetWordWrap(true);
    ProgressTitle->setGeometry(44, 4, 384, 33);
    ProgressTitle->SetCaption(QStringLiteral("<b>Подготовка к обновлению исполняемых файлов каталога ...</b>"));

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(8, 45, 416, 20);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);

    StartTimer = new QTimer(this);
    StartTimer->setObjectName(QStringLiteral("StartTimer"));
    StartTimer->setInterval(5000);
    StartTimer->setSingleShot(true);
    connect(StartTimer, &QTimer::timeout, this, &TfMain::StartTimerTimer);

    // The message is plain text, so its markup characters are escaped before the box gets it.
    ReportFailure = [](const QString &Message) { MsgError(HTMLEscape(Message)); };
    StartProgram = [](const QString &Program, const QStringList &Args) {
        return StartDetachedProcess(Program, Args, QString());
    };

    // Both centres are relative to their own rectangles: on a 1920 × 1080 area at the origin,
    // (959, 539) less (215, 36) puts the corner at (744, 503).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfMain::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // A further show event during the wait must not start the five seconds again.
    if (!StartTimer->isActive())
        StartTimer->start();
}

void TfMain::StartTimerTimer()
{
    StartTimer->stop();
    // A null pointer means that no restart was asked for; an empty "--restart=" value still
    // arrives as a pointer to an empty string.
    const QString message = RunFreshen(FFolder, FRestartName ? &*FRestartName : nullptr, FArguments, StartProgram);
    if (!message.isEmpty())
        ReportFailure(message);
    close();
}
