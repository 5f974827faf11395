// screen-walk: starts the client on the demo data against a local exchange server, visits its screens and writes one
// picture per screen; reports texts that are cut, notices lying over texts, dialogs larger than the designed screen or
// with a large empty area (and, in another language, texts still in Russian).
// Usage: screen-walk --out DIR [--size WxH] [--lang CODE] [--products N] [--timeout SECONDS]
#include "ScreenWalk.h"
#include "controls/uApplication.h"

#include <QRegularExpression>
#include <QTextStream>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace
{

int Usage(const QString &Problem)
{
    QTextStream Err(stderr);
    if (!Problem.isEmpty())
        Err << "screen-walk: " << Problem << "\n";
    Err << "Usage: screen-walk --out DIR [--size WxH] [--lang CODE] [--products N] [--timeout SECONDS]\n"
           "  writes DIR/SCREEN.png for every screen and prints \"KIND: SCREEN: WIDGET: TEXT\" for each finding:\n"
           "  cut (a text its reader does not get whole), overlap (a notice or panel over another widget's text),\n"
           "  window (a dialog larger than the designed screen or with a large empty area) and, with --lang other\n"
           "  than ru, untranslated (the program's own texts still in Russian); known findings are printed as\n"
           "  \"known KIND: ...\" and not counted; exits 1 when it found any other, 2 when the walk failed or ran\n"
           "  out of time\n";
    return 2;
}

// Ends the program when the walk takes longer than its bound, whatever it waits for.
class TWatchdog
{
public:
    explicit TWatchdog(int Seconds)
        : FThread([this, Seconds] {
              std::unique_lock Lock(FMutex);
              if (!FDone.wait_for(Lock, std::chrono::seconds(Seconds), [this] { return FStopped; })) {
                  std::fprintf(stderr, "screen-walk: the walk took longer than %d seconds\n", Seconds);
                  std::fflush(stdout);
                  _exit(2);
              }
          })
    {
    }
    ~TWatchdog()
    {
        {
            std::lock_guard Lock(FMutex);
            FStopped = true;
        }
        FDone.notify_all();
        FThread.join();
    }

private:
    std::mutex FMutex;
    std::condition_variable FDone;
    bool FStopped = false;
    std::thread FThread;
};

QtMessageHandler DefaultMessages = nullptr;

// The offscreen platform's notice about size hints says nothing about the program.
void QuietMessages(QtMsgType Type, const QMessageLogContext &Context, const QString &Message)
{
    if (Message.contains(QLatin1String("propagateSizeHints")))
        return;
    if (DefaultMessages)
        DefaultMessages(Type, Context, Message);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    DefaultMessages = qInstallMessageHandler(QuietMessages);
    TCatalogApplication App(argc, argv);
    TWalkOptions Options;
    Options.LanguagesDir = QStringLiteral(SCREEN_WALK_LANGUAGES_DIR);
    Options.ReportsDir = QCoreApplication::applicationDirPath() + QStringLiteral("/reports");
    Options.PluginsDir = QCoreApplication::applicationDirPath() + QStringLiteral("/../plugins");
    const QStringList Args = QCoreApplication::arguments();
    for (int I = 1; I < Args.size(); ++I) {
        const QString &Arg = Args[I];
        const bool HasValue = I + 1 < Args.size();
        bool Ok = true;
        if (Arg == QLatin1String("--out") && HasValue) {
            Options.OutDir = Args[++I];
        } else if (Arg == QLatin1String("--size") && HasValue) {
            const auto Match = QRegularExpression(QStringLiteral("^(\\d{3,4})x(\\d{3,4})$")).match(Args[++I]);
            Ok = Match.hasMatch();
            if (Ok)
                Options.Size = QSize(Match.captured(1).toInt(), Match.captured(2).toInt());
        } else if (Arg == QLatin1String("--lang") && HasValue) {
            Options.Language = Args[++I];
            Ok = QRegularExpression(QStringLiteral("^[a-z]{2,3}$")).match(Options.Language).hasMatch();
        } else if (Arg == QLatin1String("--products") && HasValue) {
            Options.Products = Args[++I].toInt(&Ok);
            Ok = Ok && Options.Products >= 1 && Options.Products <= 100000;
        } else if (Arg == QLatin1String("--timeout") && HasValue) {
            Options.TimeoutSeconds = Args[++I].toInt(&Ok);
            Ok = Ok && Options.TimeoutSeconds >= 10 && Options.TimeoutSeconds <= 3600;
        } else {
            return Usage(QStringLiteral("unknown or incomplete argument ") + Arg);
        }
        if (!Ok)
            return Usage(QStringLiteral("bad value after ") + Arg);
    }
    if (Options.OutDir.isEmpty())
        return Usage(QStringLiteral("--out is required"));
    TWatchdog Watchdog(Options.TimeoutSeconds);
    QTextStream Out(stdout);
    TScreenWalk Walk(Options, Out);
    return Walk.Run();
}
