// Readers of PO and MO translation files (see uPOFile.h).
#include "core/uPOFile.h"

#include "core/uResourceStrings.h"
#include "platform/uExceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <optional>
#include <vector>

namespace
{

const TResourceString soverlapping("upofile.soverlapping", "строки таблицы перекрываются.");

QString DamagedText(const QString &Name, const QString &Why)
{
    return QStringLiteral("Файл перевода «%1» повреждён: %2").arg(QFileInfo(Name).fileName(), Why);
}

[[noreturn]] void RaiseDamaged(const QString &Name, const QString &Why)
{
    throw EFormatError(DamagedText(Name, Why));
}

// One entry of a PO file as it is read.
struct TPOEntry {
    QList<QByteArray> Identifiers;
    bool Fuzzy = false;
    bool HasContext = false;
    QByteArray Context;
    QByteArray Original;
    QByteArray Translation; // msgstr or msgstr[0]
    bool HasOriginal = false;
};

// Reads a quoted C string at Line[Pos] (the opening quote) up to its closing quote, which must end the line.
bool ReadQuoted(const QByteArray &Line, int Pos, QByteArray &Out)
{
    if (Pos >= Line.size() || Line[Pos] != '"')
        return false;
    for (int I = Pos + 1; I < Line.size(); ++I) {
        const char C = Line[I];
        if (C == '"')
            return Line.mid(I + 1).trimmed().isEmpty();
        if (C != '\\') {
            Out += C;
            continue;
        }
        if (++I >= Line.size())
            return false;
        switch (Line[I]) {
        case 'n':
            Out += '\n';
            break;
        case 't':
            Out += '\t';
            break;
        case 'r':
            Out += '\r';
            break;
        case 'a':
            Out += '\a';
            break;
        case 'b':
            Out += '\b';
            break;
        case 'f':
            Out += '\f';
            break;
        case 'v':
            Out += '\v';
            break;
        case '"':
        case '\\':
        case '\'':
        case '?':
            Out += Line[I];
            break;
        default:
            if (Line[I] >= '0' && Line[I] <= '7') {
                int Value = 0;
                int Digits = 0;
                while (I < Line.size() && Digits < 3 && Line[I] >= '0' && Line[I] <= '7') {
                    Value = Value * 8 + (Line[I] - '0');
                    ++I;
                    ++Digits;
                }
                --I;
                Out += char(Value & 0xFF);
                break;
            }
            return false;
        }
    }
    return false;
}

// The character set the header entry (the translation of the empty original) names in its "Content-Type" line;
// empty when it names none. The name is bounded: no character set has a name of more than 40 characters.
QByteArray HeaderCharset(const QByteArray &Header)
{
    for (const QByteArray &Line : Header.split('\n')) {
        if (!Line.trimmed().toLower().startsWith("content-type:"))
            continue;
        const int At = Line.toLower().indexOf("charset=");
        if (At < 0)
            return {};
        QByteArray Name = Line.mid(At + 8).trimmed();
        const int End = Name.indexOf(';');
        if (End >= 0)
            Name = Name.left(End).trimmed();
        return Name.size() <= 40 ? Name : QByteArray();
    }
    return {};
}

// The words and string tables of an MO file: each string's place, checked against the file, and its text, decoded
// once per place. The strings of a file written by a compiler lie side by side; entries may share one string.
// Strings that overlap otherwise could make a small file decode gigabytes: what is decoded is bounded by the file's
// size.
class TMOStrings
{
public:
    struct TPlace {
        quint64 Offset = 0;
        quint64 Length = 0;
    };

    TMOStrings(const QByteArray &Data, const QString &Name)
        : FData(Data), FName(Name), FSize(quint64(Data.size())), FBudget(2 * FSize)
    {
        const auto *Bytes = reinterpret_cast<const uchar *>(Data.constData());
        if (qFromLittleEndian<quint32>(Bytes) == 0x950412deU)
            FLittle = true;
        else if (qFromBigEndian<quint32>(Bytes) == 0x950412deU)
            FLittle = false;
        else
            RaiseDamaged(Name, QStringLiteral("это не MO-файл."));
    }

    quint32 Word(quint64 Offset) const
    {
        if (Offset + 4 > FSize)
            RaiseDamaged(FName, QStringLiteral("смещение за концом файла."));
        const auto *At = reinterpret_cast<const uchar *>(FData.constData()) + Offset;
        return FLittle ? qFromLittleEndian<quint32>(At) : qFromBigEndian<quint32>(At);
    }

    // String Index of the table at Table: its bytes lie within the file and a NUL follows them.
    TPlace Place(quint64 Table, quint64 Index) const
    {
        const TPlace Result{Word(Table + Index * 8 + 4), Word(Table + Index * 8)};
        if (Result.Offset > FSize || Result.Length >= FSize - Result.Offset ||
            FData[qsizetype(Result.Offset + Result.Length)] != '\0')
            RaiseDamaged(FName, QStringLiteral("строка %1 за концом файла.").arg(Index + 1));
        return Result;
    }

    // The text up to the string's first NUL (plural entries: singular and plural originals, and each form, are
    // separated by NUL).
    QString Text(TPlace At)
    {
        if (const auto Known = FDecodedLength.constFind(At.Offset);
            Known != FDecodedLength.cend() && *Known == At.Length)
            return FDecoded.value(At.Offset);
        FDecodedBytes += At.Length;
        if (FDecodedBytes > FBudget)
            RaiseDamaged(FName, soverlapping.Text());
        const char *Begin = FData.constData() + At.Offset;
        const QString String = QString::fromUtf8(Begin, qsizetype(qstrnlen(Begin, size_t(At.Length))));
        FDecoded.insert(At.Offset, String);
        FDecodedLength.insert(At.Offset, At.Length);
        return String;
    }

private:
    const QByteArray &FData;
    const QString &FName;
    const quint64 FSize;
    const quint64 FBudget;
    bool FLittle = true;
    QHash<quint64, QString> FDecoded; // by offset, for the string of the length last decoded there
    QHash<quint64, quint64> FDecodedLength;
    quint64 FDecodedBytes = 0;
};

} // namespace

QByteArray ReadTranslationFile(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        throw EFileError(
            QStringLiteral("Не удалось прочитать файл перевода «%1»: %2").arg(FileName, File.errorString()));
    if (File.size() > MaxTranslationFileSize)
        RaiseDamaged(FileName, QStringLiteral("файл слишком велик."));
    return File.read(MaxTranslationFileSize + 1);
}

TPOFile TPOFile::FromFile(const QString &FileName)
{
    return FromText(ReadTranslationFile(FileName), FileName);
}

TPOFile TPOFile::FromText(const QByteArray &Text, const QString &Name)
{
    TPOFile Result;
    TPOEntry Entry;
    // The file's character set, from its header entry: UTF-8 until the header names another one that the platform
    // knows (an unknown name, such as the template's "CHARSET", keeps UTF-8).
    std::optional<QStringDecoder> Decoder;
    const auto Decode = [&](const QByteArray &Bytes) -> QString {
        if (Decoder)
            return Decoder->decode(Bytes);
        return QString::fromUtf8(Bytes);
    };
    // Which string continuation lines add to: 0 none, 1 context, 2 original, 3 plural original, 4 translation,
    // 5 another plural form.
    int Target = 0;
    bool InTranslation = false;
    auto Finish = [&] {
        if (Entry.HasOriginal && Entry.Original.isEmpty() && !Entry.HasContext) {
            const QByteArray Charset = HeaderCharset(Entry.Translation);
            Decoder.reset();
            if (!Charset.isEmpty() && Charset.toLower() != "utf-8" && Charset.toLower() != "utf8") {
                QStringDecoder Named(Charset.constData(), QStringConverter::Flag::Stateless);
                if (Named.isValid())
                    Decoder = std::move(Named);
            }
        }
        if (Entry.HasOriginal && !Entry.Original.isEmpty() && !Entry.Translation.isEmpty() && !Entry.Fuzzy) {
            const QString Translation = Decode(Entry.Translation);
            for (const QByteArray &Id : std::as_const(Entry.Identifiers))
                Result.FByIdentifier.insert(Decode(Id).toUpper(), Translation);
            QString Key = Decode(Entry.Original);
            if (Entry.HasContext)
                Key = Decode(Entry.Context) + QChar(4) + Key;
            Result.FByOriginal.insert(Key, Translation);
        }
        Entry = TPOEntry();
        Target = 0;
        InTranslation = false;
    };

    QList<QByteArray> Lines = Text.split('\n');
    if (Text.startsWith("\xEF\xBB\xBF"))
        Lines[0] = Lines[0].mid(3);
    for (int N = 0; N < Lines.size(); ++N) {
        const QByteArray Line = Lines[N].trimmed();
        const auto Bad = [&](const QString &Why) {
            RaiseDamaged(Name, QStringLiteral("строка %1: %2").arg(N + 1).arg(Why));
        };
        if (Line.isEmpty()) {
            if (InTranslation)
                Finish();
            continue;
        }
        if (Line.startsWith('#')) {
            if (InTranslation)
                Finish();
            if (Line.startsWith("#:")) {
                for (const QByteArray &Id : Line.mid(2).simplified().split(' '))
                    if (!Id.isEmpty())
                        Entry.Identifiers.append(Id);
            } else if (Line.startsWith("#,")) {
                // Flags separated by commas, in any order ("#, fuzzy, c-format").
                for (const QByteArray &Flag : Line.mid(2).split(','))
                    Entry.Fuzzy = Entry.Fuzzy || Flag.trimmed() == "fuzzy";
            }
            Target = 0;
            continue;
        }
        if (Line.startsWith('"')) {
            QByteArray Part;
            if (Target == 0 || !ReadQuoted(Line, 0, Part))
                Bad(QStringLiteral("строка без ключевого слова или с неверными кавычками."));
            if (Target == 1)
                Entry.Context += Part;
            else if (Target == 2)
                Entry.Original += Part;
            else if (Target == 4)
                Entry.Translation += Part;
            continue;
        }
        const int Space = Line.indexOf(' ');
        const QByteArray Keyword = Space < 0 ? Line : Line.left(Space);
        QByteArray Value;
        int Pos = Space < 0 ? Line.size() : Space + 1;
        while (Pos < Line.size() && (Line[Pos] == ' ' || Line[Pos] == '\t'))
            ++Pos;
        if (!ReadQuoted(Line, Pos, Value))
            Bad(QStringLiteral("значение «%1» не в кавычках.").arg(QString::fromUtf8(Keyword)));
        if (Keyword == "msgctxt" || Keyword == "msgid") {
            if (InTranslation)
                Finish(); // a new entry without a blank line before it
            if (Keyword == "msgctxt") {
                if (Entry.HasContext || Entry.HasOriginal)
                    Bad(QStringLiteral("повторный msgctxt."));
                Entry.HasContext = true;
                Entry.Context = Value;
                Target = 1;
            } else {
                if (Entry.HasOriginal)
                    Bad(QStringLiteral("повторный msgid."));
                Entry.HasOriginal = true;
                Entry.Original = Value;
                Target = 2;
            }
        } else if (Keyword == "msgid_plural") {
            if (!Entry.HasOriginal || InTranslation)
                Bad(QStringLiteral("msgid_plural без msgid."));
            Target = 3;
        } else if (Keyword == "msgstr") {
            if (!Entry.HasOriginal || InTranslation)
                Bad(QStringLiteral("msgstr без msgid."));
            Entry.Translation = Value;
            InTranslation = true;
            Target = 4;
        } else if (Keyword.startsWith("msgstr[") && Keyword.endsWith(']')) {
            bool Ok = false;
            const int Index = QString::fromLatin1(Keyword.mid(7, Keyword.size() - 8)).toInt(&Ok);
            if (!Ok || Index < 0 || Index > 99 || !Entry.HasOriginal)
                Bad(QStringLiteral("неверная форма множественного числа «%1».").arg(QString::fromUtf8(Keyword)));
            if (Index == 0)
                Entry.Translation = Value;
            InTranslation = true;
            Target = Index == 0 ? 4 : 5;
        } else {
            Bad(QStringLiteral("неизвестное ключевое слово «%1».").arg(QString::fromUtf8(Keyword.left(40))));
        }
    }
    if (Entry.HasOriginal && !InTranslation)
        RaiseDamaged(Name, QStringLiteral("файл обрывается посреди записи."));
    Finish();
    return Result;
}

QString TPOFile::Translate(const QString &Identifier, const QString &Original) const
{
    if (!Identifier.isEmpty()) {
        const auto Found = FByIdentifier.constFind(Identifier.toUpper());
        if (Found != FByIdentifier.cend())
            return *Found;
    }
    const auto Found = FByOriginal.constFind(Original);
    return Found != FByOriginal.cend() && !Original.isEmpty() ? *Found : Original;
}

QString TPOFile::Translation(const QString &Identifier) const
{
    return FByIdentifier.value(Identifier.toUpper());
}

TMOFile TMOFile::FromFile(const QString &FileName)
{
    return FromData(ReadTranslationFile(FileName), FileName);
}

TMOFile TMOFile::FromData(const QByteArray &Data, const QString &Name)
{
    if (Data.size() < 20)
        RaiseDamaged(Name, QStringLiteral("слишком короткий заголовок."));
    TMOStrings Strings(Data, Name);
    const quint32 Revision = Strings.Word(4);
    if ((Revision >> 16) > 1)
        RaiseDamaged(Name, QStringLiteral("неизвестная версия формата."));
    const quint64 Count = Strings.Word(8);
    const quint64 Originals = Strings.Word(12);
    const quint64 Translations = Strings.Word(16);
    const auto Size = quint64(Data.size());
    if (Count > Size / 16 || Originals + Count * 8 > Size || Translations + Count * 8 > Size)
        RaiseDamaged(Name, QStringLiteral("таблица строк за концом файла."));
    // Entries of one original string give one key, which is hashed once however many entries share it (hashing it
    // per entry would cost entries × its length); keys of different strings are bounded by the decoding budget. Of
    // the entries of one key the last one with a translation counts, as does the last of keys with equal texts.
    struct TKey {
        QString Original;
        QString Translation;
        quint64 Last = 0;
    };
    std::vector<TKey> Keys;
    QHash<quint64, std::size_t> KeyAt; // by the original's offset and length
    for (quint64 I = 0; I < Count; ++I) {
        const TMOStrings::TPlace Original = Strings.Place(Originals, I);
        const QString Translation = Strings.Text(Strings.Place(Translations, I));
        const quint64 At = Original.Offset * (Size + 1) + Original.Length;
        auto Found = KeyAt.constFind(At);
        if (Found == KeyAt.cend()) {
            Found = KeyAt.insert(At, Keys.size());
            Keys.push_back({Strings.Text(Original), QString(), 0});
        }
        if (!Translation.isEmpty()) {
            Keys[*Found].Translation = Translation;
            Keys[*Found].Last = I;
        }
    }
    std::sort(Keys.begin(), Keys.end(), [](const TKey &A, const TKey &B) { return A.Last < B.Last; });
    TMOFile Result;
    for (const TKey &Key : Keys)
        if (!Key.Original.isEmpty() && !Key.Translation.isEmpty()) // the header entry has an empty original
            Result.FItems.insert(Key.Original, Key.Translation);
    return Result;
}

QString TMOFile::Translate(const QString &Key) const
{
    return FItems.value(Key);
}
