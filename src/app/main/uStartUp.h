// The catalog program from its start to its message loop: the order in which its modules set themselves up, the
// hand-overs that end a start before any window, the windows it creates, the main window's start-up, and the gate
// that decides whether the message loop runs; and the program-wide request to end.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TfAppLogo;

// The splash window while the program starts; null before it is made and once the start-up has freed it.
extern TfAppLogo *fAppLogo;

// The dialogs of the login gate, set by the program when it has them (tests set their own). Without them the gate
// asks nobody to log in.
struct TLoginDialogs {
    // The login dialog; a customer is logged in afterwards or not.
    std::function<void()> ShowCustomerLogin;
    // The account activation check; true when the logged-in customer's account is usable afterwards.
    std::function<bool()> ShowCustomerAuthValidate;
};
TLoginDialogs &LoginDialogs();

// Asks the program to end: a running message loop ends, one that has not started does not start, and the start-up
// asks nobody anything more.
void TerminateProgram();
bool ProgramTerminated();

// How a start went.
struct TProgramStart {
    bool RunLoop = false; // the main window is open: run the message loop
    int ExitCode = 0;     // when it is not
};

// Everything before the message loop, with the application object made: the environment (AppDirOverride for tests and
// portable set-ups), the error handler, the SQLite swap and program package hand-overs, the splash and main window,
// the main window's start-up and the login gate. An error that stops the start is logged and shown, and gives exit
// code 1.
TProgramStart StartCatalogProgram(const QStringList &Arguments, const QString &AppDirOverride = QString());
// Frees the windows the start made (the main window, the splash).
void FreeCatalogProgram();
// The whole program: the application object, the start, the message loop; returns the exit code.
int RunCatalogProgram(int &argc, char **argv);
