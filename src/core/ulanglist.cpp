// The language list (see ulanglist.h).
#include "core/ulanglist.h"

#include "core/uQtTranslation.h"
#include "core/uResourceStrings.h"
#include "core/uveltranslator.h"
#include "platform/uExceptions.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

namespace
{

const QString BuiltInCode = QStringLiteral("ru");
const QString BuiltInName = QStringLiteral("Русский");

const TResourceString sFileMissing("ulanglist.sfilemissing", "Файл перевода «%1» не найден в папке «%2».");
const TResourceString sCodeMissing("ulanglist.scodemissing", "В папке «%2» нет файла перевода для языка «%1».");
const TResourceString sBuiltInInstead("ulanglist.sbuiltininstead",
                                      "Программа работает на русском языке; язык выбирается в настройках программы.");

std::unique_ptr<TAppLangList> &Instance()
{
    static std::unique_ptr<TAppLangList> List = std::make_unique<TAppLangList>();
    return List;
}

QString &MissingText()
{
    static QString Text;
    return Text;
}

// The language code of a translation file's name: "x.en.po" gives "en", a name without an inner dot nothing.
QString FileCode(const QString &Path)
{
    const QString Name = QFileInfo(Path).fileName();
    const QString Base = Name.left(Name.lastIndexOf('.'));
    const int Dot = Base.lastIndexOf('.');
    return Dot < 0 ? QString() : Base.mid(Dot + 1);
}

} // namespace

void TLangData::SetFileName(const QString &Value)
{
    PoFile = std::make_shared<const TPOFile>(TPOFile::FromFile(Value));
    FileName = Value;
}

TAppLangList::TAppLangList()
{
    TLangData BuiltIn;
    BuiltIn.Code = BuiltInCode;
    BuiltIn.Key = BuiltInCode;
    BuiltIn.DisplayName = BuiltInName;
    FItems.push_back(std::move(BuiltIn));
    FCurrent = BuiltInCode;
}

void TAppLangList::LoadLanguages(const QString &Folder)
{
    FFolder = Folder;
    QStringList Files;
    QDirIterator It(Folder, {QStringLiteral("*.po")}, QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext())
        Files.append(It.next());
    std::sort(Files.begin(), Files.end());
    for (const QString &File : std::as_const(Files)) {
        const QString Name = QFileInfo(File).fileName();
        if (Name.startsWith(QLatin1String("lclstrconsts"), Qt::CaseInsensitive))
            continue;
        TLangData Entry;
        Entry.Path = QDir(Folder).relativeFilePath(File);
        try {
            Entry.SetFileName(File);
        } catch (const Exception &E) {
            FLoadErrors.append(E.Message());
            FFailedFiles.emplace_back(Entry.Path, E.Message());
            continue;
        }
        Entry.Code = FileCode(Name);
        // A later file with the code of an earlier entry is chosen by its own key.
        Entry.Key = Entry.Code;
        if (std::any_of(FItems.begin(), FItems.end(),
                        [&](const TLangData &Item) { return Item.Key.compare(Entry.Code, Qt::CaseInsensitive) == 0; }))
            Entry.Key = Entry.Code + QLatin1Char('@') + Entry.Path;
        Entry.DisplayName = Entry.PoFile->Translation(QStringLiteral("uresourcestring.slanguagename"));
        if (Entry.DisplayName.isEmpty())
            Entry.DisplayName = Name;
        FItems.push_back(std::move(Entry));
    }
}

int TAppLangList::IndexOf(const QString &Key) const
{
    const auto Find = [this](const auto &Matches) {
        const auto It = std::find_if(FItems.begin(), FItems.end(), Matches);
        return It == FItems.end() ? -1 : int(It - FItems.begin());
    };
    const QString Code = LanguageCode(Key);
    int Index = Find([&](const TLangData &Item) { return Item.Key.compare(Key, Qt::CaseInsensitive) == 0; });
    // The file a key names keeps that key only while the files of its language before it stay.
    if (const qsizetype At = Key.indexOf(QLatin1Char('@')); Index < 0 && At >= 0)
        Index = Find([&](const TLangData &Item) {
            return Item.Path == Key.mid(At + 1) && Item.Code.compare(Code, Qt::CaseInsensitive) == 0;
        });
    if (Index < 0)
        Index = Find([&](const TLangData &Item) { return Item.Code.compare(Code, Qt::CaseInsensitive) == 0; });
    return Index;
}

QString TAppLangList::MissingFileText(const QString &Key) const
{
    const qsizetype At = Key.indexOf(QLatin1Char('@'));
    const QString Code = LanguageCode(Key);
    const QString Path = At < 0 ? QString() : Key.mid(At + 1);
    for (const auto &[File, Why] : FFailedFiles)
        if (Path.isEmpty() ? FileCode(File).compare(Code, Qt::CaseInsensitive) == 0 : File == Path)
            return Why + QLatin1Char(' ') + sBuiltInInstead.Text();
    const QString Folder = QDir::toNativeSeparators(QDir::cleanPath(FFolder));
    return (Path.isEmpty() ? sCodeMissing.Text().arg(Code, Folder) : sFileMissing.Text().arg(Path, Folder)) +
           QLatin1Char(' ') + sBuiltInInstead.Text();
}

QString LanguageCode(const QString &Key)
{
    return Key.section(QLatin1Char('@'), 0, 0);
}

TAppLangList &AppLangList()
{
    return *Instance();
}

void ResetAppLangList()
{
    Instance() = std::make_unique<TAppLangList>();
}

bool SetAppLanguage(const QString &Key)
{
    TAppLangList &List = AppLangList();
    const int Index = List.IndexOf(Key);
    MissingText() = Index < 0 && !Key.isEmpty() ? List.MissingFileText(Key) : QString();
    // A key that found its entry only through its file or its language code is replaced by the entry's own key.
    const bool Named = Index >= 0 && (List.Items(Index).Key.compare(Key, Qt::CaseInsensitive) == 0 ||
                                      List.Items(Index).Code.compare(Key, Qt::CaseInsensitive) == 0);
    List.SetCurrent(Named ? Key : List.Items(Index >= 0 ? Index : 0).Key);
    // Qt's own texts (standard buttons, the file dialog ...) follow the language.
    InstallQtTranslation(LanguageCode(List.Current()));
    // The entry's own file is applied: a language listed from a subfolder must not depend on the file search.
    if (Index >= 0 && !List.Items(Index).FileName.isEmpty())
        return ApplyTranslationFile(List.Items(Index).FileName, true);
    return ApplyTranslation(LanguageCode(List.Current()), QString(), true);
}

QString LanguageFileMissingText()
{
    return MissingText();
}
