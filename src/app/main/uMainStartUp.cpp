// The main window's start-up: tabs and menu, the last selection, a waiting catalog package, the proxy, the catalog
// window, the window's position, the splash, and the login gate.
#include "app/main/uMain.h"

#include "app/frames/uFrameBase.h"
#include "app/main/uAppLogo.h"
#include "app/main/uStartUp.h"
#include "controls/uAppEnvWindows.h"
#include "core/uAppEnv.h"
#include "core/uAppSetupValues.h"
#include "core/uConst.h"
#include "core/uConstModes.h"
#include "core/uCustomer.h"
#include "core/uFreshenSetup.h"
#include "core/uHttpRequest.h"
#include "core/uSettingsKeys.h"
#include "extensions/udmData.h"
#include "platform/uExceptionHandler.h"

#include <QCoreApplication>
#include <QThread>

void TfMain::StartUp()
{
    FInUpdateStatus = false;
    BuildTopTabs();
    BuildMainMenu();
    AppConst->SetSelectedCategoryId(ReadSetting(Settings::SelectedCategory));
    AppConst->SetSelectedProductId(ReadSetting(Settings::SelectedProduct));
    InstallPendingCatalogPackage();
    // The proxy password is kept enciphered (a plain one of an older installation is read as it stands).
    ApplyProxySettings(ReadProxySettings());
    BuildCatalogWindow();
    // The plug-ins, once the catalog window stands; one that cannot be loaded is reported, the others work.
    if (dmData) {
        try {
            dmData->LoadPlugins();
        } catch (...) {
            HandleException(std::current_exception());
        }
    }
    RestoreFormPosition(this);
    if (fAppLogo) {
        // The splash stays a little over a second, however fast the catalog window was built.
        for (int i = 0; i < SplashPasses; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(100);
        }
        delete fAppLogo;
        fAppLogo = nullptr;
    }
    if (!ProgramTerminated())
        LoginGate();
}

bool TfMain::LoginGate()
{
    const TLoginDialogs &Dialogs = LoginDialogs();
    if (AppConst->LoginMode() == lmCustomerLogin && !IsCustomerLoggedIn() && Dialogs.ShowCustomerLogin) {
        Dialogs.ShowCustomerLogin();
        if (!IsCustomerLoggedIn()) {
            CloseWithoutQuestion();
            return false;
        }
        RefreshCustomerInfo();
        if (AppConst->HideOutOfStock())
            FrameNotify(nullptr, fmPricesChanged, nullptr);
    }
    // Any lock but 0 keeps the account from ordering: the activation check may clear it, else the window closes.
    if (IsCustomerLoggedIn() && GetCustomer()->RightLocked() != 0 && Dialogs.ShowCustomerAuthValidate) {
        if (!Dialogs.ShowCustomerAuthValidate() || GetCustomer()->RightLocked() != 0) {
            CloseWithoutQuestion();
            return false;
        }
    }
    return true;
}
