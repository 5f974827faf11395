// Qt's own texts (standard buttons, the file and print dialogs, the editors' context menus) in the program's
// interface language, from the translations of Qt that the system installs.
#pragma once

#include <QString>

// Replaces the installed Qt translation with the one of the language Code ("ru", "en", "de_AT" ...): the catalog
// "qt_<code>" of Qt's translations folder, else "qtbase_<code>", falling back to the code's first part. True when one
// was loaded; without one (or without an application object) Qt shows its built-in English texts.
bool InstallQtTranslation(const QString &Code);
// The folder of Qt's translations.
QString QtTranslationsDir();
