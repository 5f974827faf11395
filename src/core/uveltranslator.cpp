// The translation loader and the form translator (see uveltranslator.h).
#include "core/uveltranslator.h"

#include "core/uAppEnv.h"
#include "core/uResourceStrings.h"
#include "platform/uExceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMetaProperty>
#include <QObject>
#include <mutex>

namespace
{

// Finds a PO or MO file for a language, replaces the resource strings from it and installs a
// translator for the texts of forms. ApplyTranslation searches by language and hands the file to
// ApplyTranslationFile, which reads it, translates the resource strings and only then calls
// Install, whose hook can refresh the open forms. TranslateForm walks a form's object tree and
// asks the translator for texts by identifiers built from class, object and property names. The
// installed translator and the last error are shared state, read and replaced under Lock.
std::mutex Lock;
std::shared_ptr<const TUpdateTranslator> Installed;
QString LastError;
std::function<void()> UpdateOpenFormsHook;
std::function<bool(const QObject *)> IsFormHook;

// The program folder, ending with "/".
QString ProgramFolder()
{
    if (AppEnvReady())
        return AppDir;
    // Without an application object Qt cannot tell the program's folder, so the current folder
    // stands in for it.
    QString Dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return Dir.endsWith('/') ? Dir : Dir + '/';
}

// Parts must not be empty, since takeFirst needs an element; the list is taken by value because
// that call shortens it. A part that already ends with "/" gets no second one: "/app/", "locale",
// "lang.po" give "/app/locale/lang.po".
QString Join(QStringList Parts)
{
    QString Result = Parts.takeFirst();
    for (const QString &Part : std::as_const(Parts)) {
        if (!Result.endsWith('/'))
            Result += '/';
        Result += Part;
    }
    return Result;
}

bool IsFile(const QString &Name)
{
    return QFileInfo(Name).isFile();
}

// The language named on the command line, else by the environment, else by the system.
QString DefaultLanguage()
{
    QString Lang;
    if (QCoreApplication::instance()) {
        const QStringList Args = QCoreApplication::arguments();
        // Starts after the program name and stops one short of the end, so a switch in last place
        // without a value is ignored. The loop does not break, so the last switch wins: "-l en
        // --lang de" gives "de".
        for (int I = 1; I + 1 < Args.size(); ++I)
            if (Args[I] == QLatin1String("--LANG") || Args[I] == QLatin1String("-l") ||
                Args[I] == QLatin1String("--lang"))
                Lang = Args[I + 1];
    }
    if (Lang.isEmpty()) {
        Lang = qEnvironmentVariable("LANG");
        // "en_US.UTF-8" and "de_DE@euro" name the language before the encoding and the variant.
        Lang = Lang.section('.', 0, 0).section('@', 0, 0);
    }
    if (Lang.isEmpty())
        Lang = QLocale::system().name();
    return Lang;
}

// Qt property -> the name a translation file gives it. Only the texts a user reads are translated: titles, captions
// and button texts, tool tips and entry hints; never what an entry holds.
QString PropertyId(const QObject *Object, const char *Property, bool IsRoot)
{
    const QByteArray Name(Property);
    // A child's window title gets no identifier: it would share CAPTION with the child's own text
    // and be given that translation.
    if (Name == "windowTitle")
        return IsRoot ? QStringLiteral("CAPTION") : QString();
    if (Name == "Caption" || Name == "title")
        return QStringLiteral("CAPTION");
    if (Name == "text" &&
        (Object->inherits("QAbstractButton") || Object->inherits("QLabel") || Object->inherits("QAction")))
        return QStringLiteral("CAPTION");
    if (Name == "toolTip")
        return QStringLiteral("HINT");
    if (Name == "placeholderText" || Name == "TextHint")
        return QStringLiteral("TEXTHINT");
    return QString();
}

void TranslateObject(const TUpdateTranslator &Translator, QObject *Object, const QString &Prefix, bool IsRoot)
{
    const QMetaObject *Meta = Object->metaObject();
    for (int I = 0; I < Meta->propertyCount(); ++I) {
        const QMetaProperty Property = Meta->property(I);
        // The property list includes inherited ones but not dynamic ones, so the "_builtin_"
        // copies stored below are never translated themselves.
        if (Property.typeId() != QMetaType::QString || !Property.isWritable())
            continue;
        const QString Id = PropertyId(Object, Property.name(), IsRoot);
        if (Id.isEmpty())
            continue;
        // The built-in text is kept beside the property the first time a translation reaches it.
        const QByteArray Keep = QByteArrayLiteral("_builtin_") + Property.name();
        const QString Current = Property.read(Object).toString();
        // An MO file is searched by the built-in text, which the property no longer shows after a
        // first translation; a second language could not be found from the current text.
        QVariant Original = Object->property(Keep.constData());
        if (!Original.isValid()) {
            // Nothing is kept for an empty text, so one that is set later can still be recorded as
            // the built-in text by a later pass.
            if (Current.isEmpty())
                continue;
            Original = Current;
            Object->setProperty(Keep.constData(), Original);
        }
        const QString Text = Translator.TranslateText(Prefix + Id, Original.toString(), Current);
        if (!Text.isEmpty() && Text != Current)
            Property.write(Object, Text);
    }
}

// Identifiers are flat: a descendant at any depth is named by the form and its own object name,
// without the parents between. "okButton" in a form of class TMainForm asks for
// "TMAINFORM.OKBUTTON.CAPTION". An object without a name is not translated, but its children are
// still visited.
void TranslateTree(const TUpdateTranslator &Translator, QObject *Object, const QString &FormId)
{
    for (QObject *Child : Object->children()) {
        if (IsFormHook && IsFormHook(Child))
            continue; // a window of its own
        if (!Child->objectName().isEmpty())
            TranslateObject(Translator, Child, FormId + '.' + Child->objectName().toUpper() + '.', false);
        TranslateTree(Translator, Child, FormId);
    }
}

// The hook is copied under the lock and called after its release: the mutex is not recursive, so a
// hook that fetches CurrentFormTranslator while it was held would deadlock.
void Install(std::shared_ptr<const TUpdateTranslator> Translator, bool ForceUpdate)
{
    std::function<void()> Update;
    {
        std::lock_guard Guard(Lock);
        Installed = std::move(Translator);
        LastError.clear();
        Update = UpdateOpenFormsHook;
    }
    if (ForceUpdate && Update)
        Update();
}

void SetError(const QString &Text)
{
    std::lock_guard Guard(Lock);
    LastError = Text;
}

// "lclstrconsts" + the part of the file's name from its first "." (after the first character), in its folder.
QString PlatformStringsFile(const QString &FileName)
{
    const QFileInfo Info(FileName);
    // The search starts at the second character, so a leading dot does not count. "lang.en.po"
    // gives ".en.po" and thus "lclstrconsts.en.po" in the same folder.
    const int Dot = Info.fileName().indexOf('.', 1);
    if (Dot < 0)
        return QString();
    const QString Name = Info.absolutePath() + QStringLiteral("/lclstrconsts") + Info.fileName().mid(Dot);
    return IsFile(Name) ? Name : QString();
}

bool IsPlatformString(const QString &Name)
{
    return Name.startsWith(QLatin1String("lclstrconsts."));
}

} // namespace

void TUpdateTranslator::TranslateForm(QObject *Form) const
{
    if (!Form)
        return;
    // The identifier comes from the class and not from the object name, so all instances of a form
    // class share their translations.
    const QString FormId = QString::fromLatin1(Form->metaObject()->className()).toUpper();
    TranslateObject(*this, Form, FormId + '.', true);
    TranslateTree(*this, Form, FormId);
}

// The lookup goes by identifier alone, so the built-in text is not needed; without a translation
// the current text is returned and the property stays as it is.
QString TPOTranslator::TranslateText(const QString &Identifier, const QString &, const QString &Current) const
{
    const QString Text = FFile.Translation(Identifier);
    return Text.isEmpty() ? Current : Text;
}

QString TDefaultTranslator::TranslateText(const QString &Identifier, const QString &Original,
                                          const QString &Current) const
{
    // Character 4 is the gettext separator between context and source text. The entry for this
    // very identifier is tried first, then one for the bare text, which may serve many controls.
    QString Text = FFile.Translate(Identifier + QChar(4) + Original);
    if (Text.isEmpty())
        Text = FFile.Translate(Original);
    return Text.isEmpty() ? Current : Text;
}

// Folders named after the language go before files that carry it in their name, and the full name
// before its first two letters within each kind. "de_DE" with ".po" looks for "de_DE/lang.po",
// "de/lang.po", "lang.de_DE.po" and then "lang.de.po", each in several places with Dir first.
QString LocateTranslationFile(const QString &Lang, const QString &Ext, const QString &Dir)
{
    if (Lang.isEmpty())
        return QString();
    const QString P = ProgramFolder();
    QString D = Dir;
    // A relative Dir is taken from the program folder, so the result does not depend on the
    // working directory.
    if (!D.isEmpty() && QFileInfo(D).isRelative())
        D = P + D;
    const QString B = QStringLiteral("lang") + Ext;
    auto InFolders = [&](const QString &L) -> QString {
        QStringList Candidates;
        if (!D.isEmpty())
            Candidates << Join({D, L, B});
        Candidates << Join({P, L, B}) << Join({P, QStringLiteral("languages"), L, B})
                   << Join({P, QStringLiteral("locale"), L, B})
                   << Join({P, QStringLiteral("locale"), L, QStringLiteral("LC_MESSAGES"), B});
        for (const QString &Name : std::as_const(Candidates))
            if (IsFile(Name))
                return Name;
        return QString();
    };
    auto Named = [&](const QString &L) -> QString {
        const QString F = QStringLiteral("lang.") + L + Ext;
        QStringList Candidates;
        if (!D.isEmpty())
            Candidates << Join({D, F});
        Candidates << Join({P, F}) << Join({P, QStringLiteral("locale"), F})
                   << Join({P, QStringLiteral("languages"), F});
        for (const QString &Name : std::as_const(Candidates))
            if (IsFile(Name))
                return Name;
        return QString();
    };
    const QString Short = Lang.left(2);
    for (const QString &Found : {InFolders(Lang), InFolders(Short), Named(Lang), Named(Short)})
        if (!Found.isEmpty())
            return Found;
    return QString();
}

QString FindTranslationFile(const QString &Ext, const QString &Lang, const QString &Dir)
{
    const QString Language = Lang.isEmpty() ? DefaultLanguage() : Lang;
    QString Found = LocateTranslationFile(Language, Ext, Dir);
    // The last resort is a file beside the program with the program's own base name; its name
    // carries no language, so it is taken whichever language was asked for.
    if (Found.isEmpty() && QCoreApplication::instance()) {
        const QFileInfo Program(QCoreApplication::applicationFilePath());
        const QString Name = Program.absolutePath() + '/' + Program.completeBaseName() + Ext;
        if (IsFile(Name))
            Found = Name;
    }
    return Found;
}

// Both files are read before anything is replaced, so a file that fails to load leaves the
// resource strings and the installed translator as they were; the message is kept for
// LastTranslationError.
bool ApplyTranslationFile(const QString &FileName, bool ForceUpdate)
{
    const bool IsMO = FileName.endsWith(QLatin1String(".mo"), Qt::CaseInsensitive);
    SetError(QString());
    try {
        const QString PlatformFile = PlatformStringsFile(FileName);
        std::shared_ptr<const TUpdateTranslator> Translator;
        if (IsMO) {
            const TMOFile File = TMOFile::FromFile(FileName);
            const TMOFile Platform = PlatformFile.isEmpty() ? TMOFile() : TMOFile::FromFile(PlatformFile);
            TranslateResourceStrings([&](const QString &Name, const QString &Original) {
                // Names starting with "lclstrconsts." are looked up in the companion file when
                // there is one, otherwise in the main file like the rest.
                const TMOFile &From = IsPlatformString(Name) && !PlatformFile.isEmpty() ? Platform : File;
                const QString Text = From.Translate(Name + QChar(4) + Original);
                return Text.isEmpty() ? From.Translate(Original) : Text;
            });
            // Forms are translated from the main file alone; the companion file serves resource
            // strings only.
            Translator = std::make_shared<TDefaultTranslator>(File);
        } else {
            const TPOFile File = TPOFile::FromFile(FileName);
            const TPOFile Platform = PlatformFile.isEmpty() ? TPOFile() : TPOFile::FromFile(PlatformFile);
            TranslateResourceStrings([&](const QString &Name, const QString &Original) {
                const TPOFile &From = IsPlatformString(Name) && !PlatformFile.isEmpty() ? Platform : File;
                return From.Translate(Name, Original);
            });
            Translator = std::make_shared<TPOTranslator>(File);
        }
        // Installing comes after the resource strings are translated, so forms refreshed by the
        // hook already meet the new strings.
        Install(std::move(Translator), ForceUpdate);
        return true;
    } catch (const Exception &E) {
        SetError(E.Message());
        return false;
    }
}

// PO is preferred to MO. After a false result LastTranslationError is empty when no file was
// found, and otherwise holds the message of the last file that failed.
bool ApplyTranslation(const QString &Lang, const QString &Dir, bool ForceUpdate)
{
    SetError(QString());
    for (const QString &Ext : {QStringLiteral(".po"), QStringLiteral(".mo")}) {
        const QString File = FindTranslationFile(Ext, Lang, Dir);
        if (!File.isEmpty() && ApplyTranslationFile(File, ForceUpdate))
            return true; // a file that cannot be read counts as none: the MO file is looked for next
    }
    return false;
}

QString LastTranslationError()
{
    std::lock_guard Guard(Lock);
    return LastError;
}

// The caller shares ownership, so a translator in use stays alive even when another is installed
// meanwhile.
std::shared_ptr<const TUpdateTranslator> CurrentFormTranslator()
{
    std::lock_guard Guard(Lock);
    return Installed;
}

void ResetTranslation()
{
    {
        std::lock_guard Guard(Lock);
        Installed.reset();
        LastError.clear();
    }
    // Runs after the lock is released. The update hook is not called here, so forms already open
    // keep the texts they show.
    ResetResourceStrings();
}

// Replaces both hooks together. Either may be empty: Install then refreshes nothing, and
// TranslateTree descends into every child.
void SetFormTranslationHooks(std::function<void()> UpdateOpenForms, std::function<bool(const QObject *)> IsForm)
{
    std::lock_guard Guard(Lock);
    UpdateOpenFormsHook = std::move(UpdateOpenForms);
    IsFormHook = std::move(IsForm);
}
