// Translation of the program's windows: every window is translated by the installed form translator when it is
// first shown, and every open window again when the language changes.
#pragma once

class QApplication;
class QWidget;

// Installs the watch on the application (once per application object).
void InstallFormTranslation(QApplication *Application);
// Translates Window (a top-level widget) with the installed form translator; nothing when none is installed.
void TranslateWindow(QWidget *Window);
