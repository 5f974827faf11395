// The catalog program's start, its hand-overs, its windows and its message loop gate (see uStartUp.h).
#include "app/main/uStartUp.h"

#include "app/dialogs/uCustomerAuthValidate.h"
#include "app/dialogs/uCustomerLogin.h"
#include "app/dialogs/uerror.h"
#include "app/main/uAppLogo.h"
#include "app/main/uCatalogFrames.h"
#include "app/main/uMain.h"
#include "app/main/uSqliteSwap.h"
#include "controls/htmlmarkup.h"
#include "controls/uApplication.h"
#include "controls/udialoghtml.h"
#include "core/uAppEnv.h"
#include "core/uFreshen.h"
#include "core/uHttpRequest.h"
#include "core/uResourceStrings.h"
#include "core/ulanglist.h"
#include "extensions/PluginManager.h"
#include "extensions/uVTGridTemplates.h"
#include "extensions/udmData.h"
#include "platform/uExceptionHandler.h"

#include <QDateTime>
#include <QDir>
#include <atomic>

namespace
{

const TResourceString
    sDataFolderReadOnly("ustartup.sdatafolderreadonly",
                        "<b>Программа не может начать работу.</b><br>Папка данных недоступна для записи: ");
const TResourceString sMainTitle("ustartup.smaintitle", "Каталог товаров");
const TResourceString sStartFailed("ustartup.sstartfailed", "<b>Программа не может начать работу.</b><br>");

} // namespace

TfAppLogo *fAppLogo = nullptr;

namespace
{

std::atomic<bool> Terminated{false};

// An error that stops the start: logged and shown at once (there is no message loop to show it later).
void StartFailed(const QString &Text)
{
    TAppExceptionHandler::AppendToLog(AppExceptionHandler().ErrorLogFile(), Text, QDateTime::currentDateTime());
    MsgError(Text);
}

} // namespace

TLoginDialogs &LoginDialogs()
{
    static TLoginDialogs Dialogs;
    return Dialogs;
}

void TerminateProgram()
{
    Terminated = true;
    if (QCoreApplication::instance())
        QCoreApplication::quit();
}

bool ProgramTerminated()
{
    return Terminated;
}

TProgramStart StartCatalogProgram(const QStringList &Arguments, const QString &AppDirOverride)
{
    Terminated = false;
    TProgramStart Result;
    // The environment: folders, the settings file and the error log.
    try {
        InitAppEnv(AppDirOverride);
    } catch (...) {
        StartFailed(sDataFolderReadOnly.Text() + HTMLEscape(ExceptionMessage(std::current_exception())));
        Result.ExitCode = 1;
        return Result;
    }
    InstallExceptionHandler();
    // A language chosen earlier whose translation file is gone: the program speaks Russian and says which file.
    if (const QString Missing = LanguageFileMissingText(); !Missing.isEmpty())
        MsgError(HTMLEscape(Missing));
    // Grid cells that show product text templates evaluate them through the template engine.
    InstallGridCellTemplates();
    // A waiting SQLite library goes to the swap program, which starts this program again.
    if (CheckSqliteSwap(AppDir, Arguments))
        return Result;
    // A waiting program package goes to the updater (never on Linux: the update check does not fetch one).
    if (IsProgramPackageReady()) {
        RunUpdater();
        TerminateProgram();
        return Result;
    }
    try {
        fAppLogo = new TfAppLogo();
        new TdmData(qApp);
        auto *Main = new TfMain();
        Main->Toolbar16 = dmData->Toolbar16;
        Main->LoadingImages = dmData->LoadingImages;
        Main->OnCatalogInstalled = [] {
            PluginManager::GetPluginManager().BroadcastTextEvent(QString::fromUtf16(PluginAPI::CatalogInstalledEvent),
                                                                 QString(), QString());
        };
        Main->setWindowTitle(sMainTitle.Text());
        Main->StartUp();
        Result.RunLoop = !ProgramTerminated() && Main->isEnabled() && !Main->Closed();
        if (Result.RunLoop)
            Main->show();
    } catch (...) {
        const QString Text = TAppExceptionHandler::ErrorText(QString(), ExceptionMessage(std::current_exception()));
        StartFailed(sStartFailed.Text() + Text);
        Result.RunLoop = false;
        Result.ExitCode = 1;
    }
    return Result;
}

void FreeCatalogProgram()
{
    delete fAppLogo;
    fAppLogo = nullptr;
    if (fMain) {
        fMain->FormClose();
        delete fMain;
    }
    delete dmData;
    PluginManager::FreePluginManager();
    CancelUpdateCheck();
    StopRequestThreads();
}

int RunCatalogProgram(int &argc, char **argv)
{
    TCatalogApplication App(argc, argv);
    InstallCatalogFrames();
    LoginDialogs().ShowCustomerLogin = [] { ShowCustomerLogin(); };
    LoginDialogs().ShowCustomerAuthValidate = ShowCustomerAuthValidate;
    const TProgramStart Start = StartCatalogProgram(TCatalogApplication::arguments());
    int ExitCode = Start.ExitCode;
    if (Start.RunLoop) {
        TCatalogApplication::exec();
        ExitCode = 0;
    }
    FreeCatalogProgram();
    return ExitCode;
}
