// Disk cache of HTTP resources: generated names "m<counter>[.ext]", an index of enciphered lines, 500 entries at
// most with the oldest removed first. Only names of that form are ever read or deleted inside the cache folder.
#include "core/udiskcache.h"

#include "core/uCipher.h"
#include "core/uResourceStrings.h"
#include "core/uTextParse.h"
#include "platform/uExceptions.h"
#include "platform/uFileSave.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <memory>

namespace
{

const TResourceString sFolderFailed("udiskcache.sfolderfailed", "Не удалось создать папку кэша \"%1\"");
const TResourceString sWriteFailed("udiskcache.swritefailed", "Не удалось записать файл \"%1\": %2");

const QString IndexName = QStringLiteral("cachinfo.dat");
const QString NoNewName = QStringLiteral("*");

int Counter = 12345;
bool SaveFlag = false;
std::unique_ptr<TDiskCache> TheCache;

// A file name the cache itself generates; anything else read from the index (a path, "..") is never touched.
bool IsCacheFileName(const QString &Name)
{
    static const QRegularExpression Generated(
        QStringLiteral("^m[0-9]{1,10}(\\.(htm|html|gif|jpg|png|bmp|txt|jpeg|css))?$"),
        QRegularExpression::CaseInsensitiveOption);
    return Generated.match(Name).hasMatch();
}

QString KnownExtension(const QString &Key)
{
    static const QStringList Known = {".htm", ".html", ".gif", ".jpg", ".png", ".bmp", ".txt", ".jpeg", ".css"};
    const qsizetype Dot = Key.lastIndexOf(QLatin1Char('.'));
    if (Dot < 0 || Dot < Key.size() - 6)
        return {};
    const QString Extension = Key.mid(Dot, 10);
    return Known.contains(Extension) ? Extension : QString();
}

qsizetype IndexOfNoCase(const QStringList &List, const QString &Text)
{
    for (qsizetype I = 0; I < List.size(); ++I)
        if (List[I].compare(Text, Qt::CaseInsensitive) == 0)
            return I;
    return -1;
}

} // namespace

QString MakeKey(const QString &URL)
{
    QString Key = URL.toLower();
    // Everything before the first scheme goes: an address handed on in a parameter ("http://a/?u=https://b/x")
    // belongs to the resource, so it must not make the key of another one. The scheme stays: what came over plain
    // http is never shown for an https address.
    qsizetype First = -1, End = 0;
    for (const QLatin1String Scheme : {QLatin1String("https://"), QLatin1String("http://")})
        if (const qsizetype Pos = Key.indexOf(Scheme); Pos >= 0 && (First < 0 || Pos < First)) {
            First = Pos;
            End = Pos + Scheme.size();
        }
    if (Key.mid(End).startsWith(QLatin1String("www.")))
        Key.remove(End, 4);
    if (First > 0)
        Key.remove(0, First);
    return Key;
}

TDiskCache::TDiskCache(const QString &Directory)
{
    if (Directory.isEmpty() || !QDir().mkpath(Directory))
        throw EFileError(sFolderFailed.Text().arg(Directory));
    FDirectory = Directory.endsWith(QLatin1Char('/')) ? Directory : Directory + QLatin1Char('/');
    LoadIndex();
}

TDiskCache::~TDiskCache()
{
    if (!SaveFlag)
        return;
    try {
        SaveIndex();
    } catch (const Exception &) {
        // The cache only loses its index: the files are found again by nothing and fetched anew.
    }
}

void TDiskCache::LoadIndex()
{
    QFile File(FDirectory + IndexName);
    if (!File.exists())
        return;
    bool Failed = !File.open(QIODevice::ReadOnly);
    QStringList Unread; // files of lines that could not be taken: nothing would track or evict them
    while (!Failed && !File.atEnd()) {
        const QString Stored = TrimControls(QString::fromLatin1(File.readLine()));
        if (Stored.isEmpty())
            continue;
        const QString Line = DecryptStoredText(Stored);
        const QStringList Parts = Line.split(QLatin1Char('|'));
        if (Line.isEmpty() || Parts.size() < 4) {
            Failed = Line.isEmpty(); // a line that does not decipher makes the whole index suspect
            continue;
        }
        const QString Key = TrimControls(Parts[0]), NewName = TrimControls(Parts[1]), DocType = TrimControls(Parts[2]),
                      FileName = TrimControls(Parts.mid(3).join(QLatin1Char('|')));
        if (!Key.isEmpty() && !DocType.isEmpty() && IsCacheFileName(FileName))
            Append(Key, NewName, DocType, FileName);
        else
            Unread << TrimControls(Parts.last());
    }
    if (Failed) {
        while (!FKeys.isEmpty())
            RemoveFirst();
        File.close();
        File.remove();
        return;
    }
    for (const QString &Name : std::as_const(Unread))
        if (IsCacheFileName(Name) && IndexOfNoCase(FFileNames, Name) < 0)
            QFile::remove(FDirectory + Name);
    if (!FFileNames.isEmpty()) {
        bool IsNumber = false;
        const int Last = FFileNames.last().mid(1, 5).toInt(&IsNumber);
        Counter = IsNumber ? Last + 1 : 1111;
    }
}

void TDiskCache::SaveIndex() const
{
    QByteArray Data;
    for (qsizetype I = 0; I < FKeys.size(); ++I) {
        const QString Line = QStringList{FKeys[I], FNewNames[I], FDocTypes[I], FFileNames[I]}.join('|');
        Data += EncryptStoredText(Line).toLatin1() + '\n';
    }
    const QString FileName = FDirectory + IndexName;
    QString Error;
    if (!WriteFileAtomically(FileName, Data, &Error))
        throw EFileError(sWriteFailed.Text().arg(FileName, Error));
}

void TDiskCache::Append(const QString &Key, const QString &NewName, const QString &DocType, const QString &FileName)
{
    FKeys << Key;
    FNewNames << NewName;
    FDocTypes << DocType;
    FFileNames << FileName;
}

void TDiskCache::RemoveFirst()
{
    QFile::remove(FDirectory + FFileNames.first()); // a file that is gone already is no error
    FKeys.removeFirst();
    FNewNames.removeFirst();
    FDocTypes.removeFirst();
    FFileNames.removeFirst();
}

QString TDiskCache::NewFileName(const QString &Key)
{
    const QString Extension = KnownExtension(Key);
    QString Name;
    do // a counter restarted from a damaged index must not hand out a name an entry still holds
        Name = QLatin1Char('m') + QString::number(Counter++) + Extension;
    while (IndexOfNoCase(FFileNames, Name) >= 0);
    return Name;
}

void TDiskCache::AddToCache(const QString &URL, const QString &NewName, QString &FileName, bool IsError, int DocType)
{
    FileName.clear();
    if (!URL.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !URL.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return;
    const QString Key = MakeKey(URL);
    // "|" separates the parts of an index line: an entry holding one could not be read back, and its file would stay
    // behind untracked. Such an address is not cached; such a new name is not kept.
    if (Key.contains(QLatin1Char('|')))
        return;
    qsizetype Index = IndexOfNoCase(FKeys, Key);
    if (Index < 0) {
        const QString Name = NewFileName(Key);
        const bool KeepNewName = !NewName.isEmpty() && !NewName.contains(QLatin1Char('|'));
        Append(IsError ? Key + QLatin1Char('*') : Key, KeepNewName ? NewName : NoNewName, QString::number(DocType),
               Name);
        while (FKeys.size() > MaxEntries)
            RemoveFirst();
        Index = FKeys.size() - 1;
    }
    FileName = FDirectory + FFileNames[Index];
}

void TDiskCache::FillResult(qsizetype Index, QString &FileName, int &DocType) const
{
    FileName = FDirectory + FFileNames[Index];
    DocType = FDocTypes[Index].toInt(); // 0 when not a number
}

bool TDiskCache::FindInCache(const QString &URL, QString &FileName, QString &NewName, int &DocType) const
{
    FileName.clear();
    NewName.clear();
    DocType = 0;
    if (const qsizetype Index = IndexOfNoCase(FKeys, MakeKey(URL)); Index >= 0) {
        FillResult(Index, FileName, DocType);
        if (FNewNames[Index] != NoNewName)
            NewName = FNewNames[Index];
        return true;
    }
    const QString Lower = URL.toLower();
    if (Lower == NoNewName) // "*" marks entries without a new name; it names nothing
        return false;
    if (const qsizetype Index = IndexOfNoCase(FNewNames, Lower); Index >= 0) {
        FillResult(Index, FileName, DocType);
        return true;
    }
    return false;
}

TDiskCache &DiskCache()
{
    if (!TheCache)
        TheCache = std::make_unique<TDiskCache>();
    return *TheCache;
}

void FreeDiskCache()
{
    SaveFlag = true;
    TheCache.reset();
}
