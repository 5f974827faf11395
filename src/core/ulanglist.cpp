// The language list (see ulanglist.h).
#include "core/ulanglist.h"

#include "core/uQtTranslation.h"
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

std::unique_ptr<TAppLangList> &Instance()
{
    static std::unique_ptr<TAppLangList> List = std::make_unique<TAppLangList>();
    return List;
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
        try {
            Entry.SetFileName(File);
        } catch (const Exception &E) {
            FLoadErrors.append(E.Message());
            continue;
        }
        // "x.en.po": the name without its last extension, then that name's own extension.
        const QString Base = Name.left(Name.lastIndexOf('.'));
        const int Dot = Base.lastIndexOf('.');
        Entry.Code = Dot < 0 ? QString() : Base.mid(Dot + 1);
        // A later file with the code of an earlier entry is chosen by its own key.
        Entry.Key = Entry.Code;
        if (std::any_of(FItems.begin(), FItems.end(),
                        [&](const TLangData &Item) { return Item.Key.compare(Entry.Code, Qt::CaseInsensitive) == 0; }))
            Entry.Key = Entry.Code + QLatin1Char('@') + QDir(Folder).relativeFilePath(File);
        Entry.DisplayName = Entry.PoFile->Translation(QStringLiteral("uresourcestring.slanguagename"));
        if (Entry.DisplayName.isEmpty())
            Entry.DisplayName = Name;
        FItems.push_back(std::move(Entry));
    }
}

int TAppLangList::IndexOf(const QString &Key) const
{
    for (std::size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I].Key.compare(Key, Qt::CaseInsensitive) == 0)
            return int(I);
    for (std::size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I].Code.compare(Key, Qt::CaseInsensitive) == 0)
            return int(I);
    return -1;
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
    List.SetCurrent(Index >= 0 ? Key : List.Items(0).Key);
    // Qt's own texts (standard buttons, the file dialog ...) follow the language.
    InstallQtTranslation(LanguageCode(List.Current()));
    // The entry's own file is applied: a language listed from a subfolder must not depend on the file search.
    if (Index >= 0 && !List.Items(Index).FileName.isEmpty())
        return ApplyTranslationFile(List.Items(Index).FileName, true);
    return ApplyTranslation(LanguageCode(List.Current()), QString(), true);
}
