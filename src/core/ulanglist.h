// The interface languages the program offers: the built-in Russian and one language per translation file in the
// program's "languages" folder, and the switch to one of them.
#pragma once

#include "core/uPOFile.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct TLangData {
    QString FileName;    // the translation file (empty for the built-in language)
    QString Path;        // its path in the languages folder ("catalog.en.po", "de/lang.de.po")
    QString Code;        // "en" for "lang.en.po"
    QString Key;         // what chooses this entry: its code, or for a second file with the code of an earlier
                         // one the code, "@" and the file's path in the languages folder ("en@catalog.en.po")
    QString DisplayName; // the file's own name of its language
    std::shared_ptr<const TPOFile> PoFile;

    // Loads the PO file FileName (raises EFileError or EFormatError as TPOFile does).
    void SetFileName(const QString &Value);
};

class TAppLangList
{
public:
    // The built-in "ru" entry, current.
    TAppLangList();

    // Appends one entry per "*.po" file of Folder and its subfolders (sorted by path). The files of the platform's
    // own texts ("lclstrconsts.*") are no languages; a file that cannot be read is left out (LoadErrors says why).
    void LoadLanguages(const QString &Folder);
    int Count() const { return int(FItems.size()); }
    const TLangData &Items(int Index) const { return FItems[std::size_t(Index)]; }
    // Index of the entry with Key; for a key that names a file ("en@catalog.en.po") the entry of that file, whatever
    // key it has now; else the first entry of the key's language code (letter case ignored); -1 when none.
    int IndexOf(const QString &Key) const;
    // The key of the language applied last.
    const QString &Current() const { return FCurrent; }
    void SetCurrent(const QString &Value) { FCurrent = Value; }
    const QStringList &LoadErrors() const { return FLoadErrors; }
    // What the user learns when a language chosen earlier has no file left: which file (or, for a plain code, the
    // files of which language) are missing from which folder, or why the chosen file could not be read.
    QString MissingFileText(const QString &Key) const;

private:
    std::vector<TLangData> FItems;
    QString FCurrent;
    QString FFolder;
    QStringList FLoadErrors;
    std::vector<std::pair<QString, QString>> FFailedFiles; // path in the folder, why it could not be read
};

// The program's language list (main thread).
TAppLangList &AppLangList();
// Starts the list afresh with the built-in entry alone.
void ResetAppLangList();
// The language code of an entry's key ("en" for "en@catalog.en.po").
QString LanguageCode(const QString &Key);
// Makes the language of Key (an entry's key or a code) current, loads Qt's own translation of its language and
// applies its translation file, translating the open windows again. A key whose file is gone takes another file of
// the same language; a language without a file makes the first entry current, and LanguageFileMissingText() then
// says what is missing. True when a translation was applied.
bool SetAppLanguage(const QString &Key);
// The message for the last SetAppLanguage whose language had no file; empty when it had one (or was the built-in).
QString LanguageFileMissingText();
