// The program's translation loader: finds the translation file of a language, translates the resource strings
// with it and installs the form translator that translates the texts of the program's windows.
#pragma once

#include "core/uPOFile.h"

#include <QString>
#include <functional>
#include <memory>

class QObject;

// Translates the texts of a window and its named parts. A text is looked up under its identifier, upper-cased:
// the window's class name, "." and the part's name (nothing for the window itself), "." and the property ("CAPTION"
// for titles, captions and button texts, "HINT" for tool tips, "TEXTHINT" for entry hints). The built-in text of each
// property is kept with the object, so a later translation starts from it again.
class TUpdateTranslator
{
public:
    virtual ~TUpdateTranslator() = default;
    // The translated text of Identifier, whose built-in text is Original and whose shown text is Current; Current
    // when the file has no translation.
    virtual QString TranslateText(const QString &Identifier, const QString &Original, const QString &Current) const = 0;
    // Translates the texts of an existing window (or any object tree whose root names the identifiers).
    void TranslateForm(QObject *Form) const;
};

// Translations from a PO file, by identifier.
class TPOTranslator : public TUpdateTranslator
{
public:
    explicit TPOTranslator(TPOFile File) : FFile(std::move(File)) {}
    QString TranslateText(const QString &Identifier, const QString &Original, const QString &Current) const override;

private:
    TPOFile FFile;
};

// Translations from an MO file: the identifier and the built-in text joined by the character 4, then the built-in
// text alone.
class TDefaultTranslator : public TUpdateTranslator
{
public:
    explicit TDefaultTranslator(TMOFile File) : FFile(std::move(File)) {}
    QString TranslateText(const QString &Identifier, const QString &Original, const QString &Current) const override;

private:
    TMOFile FFile;
};

// The file for language Lang: see LocateTranslationFile; an empty Lang is taken from the command line ("--LANG",
// "-l" or "--lang" and the next argument), then the environment variable LANG, then the system's language; when
// nothing is found, the program file's name with Ext in place of its extension when that file exists. Ext is ".po"
// or ".mo"; a relative Dir is taken from the program folder.
QString FindTranslationFile(const QString &Ext, const QString &Lang, const QString &Dir = QString());
// The first existing file of: Dir/Lang/lang.Ext, P/Lang/lang.Ext, P/languages/Lang/lang.Ext, P/locale/Lang/lang.Ext,
// P/locale/Lang/LC_MESSAGES/lang.Ext, the same with the first two letters of Lang, then lang.Lang.Ext in Dir, P,
// P/locale and P/languages, and the same with the two letters (P the program folder); empty when none exists.
QString LocateTranslationFile(const QString &Lang, const QString &Ext, const QString &Dir = QString());

// Finds the translation of Lang (a PO file, else an MO file), translates the resource strings with it and installs
// its form translator in place of the old one; with ForceUpdate every open window is translated again. True when a
// translation was applied; otherwise everything stays as it was (LastTranslationError says why when a file was
// found but could not be read).
bool ApplyTranslation(const QString &Lang, const QString &Dir = QString(), bool ForceUpdate = false);
// The same for one given file (".po" or ".mo").
bool ApplyTranslationFile(const QString &FileName, bool ForceUpdate);
// The Russian message of the last translation file that could not be read; empty after a success.
QString LastTranslationError();

// The installed form translator (none until a translation was applied).
std::shared_ptr<const TUpdateTranslator> CurrentFormTranslator();
// Drops the installed translator and puts the resource strings back to their built-in texts (tests, the built-in
// language).
void ResetTranslation();
// The widget layer tells how to translate every open window (run by ApplyTranslation with ForceUpdate) and which
// objects are windows of their own (their parts are not the parts of the window that holds them).
void SetFormTranslationHooks(std::function<void()> UpdateOpenForms, std::function<bool(const QObject *)> IsForm);
