// Picture list parser: delimited entries of a file name and the hexadecimal MD5 digest of the file.
#include "core/FilesUpdatePro.h"

#include "core/uAppEnv.h"
#include "platform/uExceptions.h"
#include "platform/uPlatform.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace
{

constexpr QChar Delimiter = QLatin1Char(';');
constexpr QChar Quote = QLatin1Char('"');
constexpr int DigestBytes = 16;

bool IsBlank(QChar C)
{
    return C.unicode() <= ' ';
}

// The usual delimited-text rules: ";" separates entries; outside quotes blanks and control characters also end an
// entry and are skipped around it; a quoted entry may hold ";" and blanks, a doubled quote standing for one.
QStringList SplitDelimited(const QString &Text)
{
    QStringList Entries;
    const qsizetype Size = Text.size();
    qsizetype I = 0;
    bool NotFirst = false;
    while (I < Size) {
        if (NotFirst && Text[I] == Delimiter)
            ++I;
        while (I < Size && IsBlank(Text[I]))
            ++I;
        if (I < Size && Text[I] == Quote) {
            QString Entry;
            qsizetype J = I + 1;
            for (; J < Size; ++J) {
                if (Text[J] == Quote) {
                    if (J + 1 < Size && Text[J + 1] == Quote)
                        ++J; // a doubled quote stands for one
                    else
                        break;
                }
                Entry += Text[J];
            }
            Entries << Entry;
            I = J + 1; // past the closing quote (or the end of an unterminated entry)
        } else if (I < Size) {
            qsizetype J = I;
            while (J < Size && !IsBlank(Text[J]) && Text[J] != Delimiter)
                ++J;
            Entries << Text.mid(I, J - I);
            I = J;
        } else if (NotFirst) {
            Entries << QString();
        }
        while (I < Size && IsBlank(Text[I]))
            ++I;
        NotFirst = true;
    }
    return Entries;
}

QByteArray ParseDigest(const QString &Hex)
{
    static const QRegularExpression HexDigits(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return HexDigits.match(Hex).hasMatch() ? QByteArray::fromHex(Hex.toLatin1()) : QByteArray(DigestBytes, '\0');
}

} // namespace

TFilesUpdatePro::TFilesUpdatePro() = default;

void TFilesUpdatePro::LoadFromString(const QString &Text)
{
    for (const QString &Entry : SplitDelimited(Text)) {
        const qsizetype Bar = Entry.indexOf(QLatin1Char('|'));
        const QString Name = Bar < 0 ? Entry : Entry.left(Bar);
        if (!Name.isEmpty())
            FItems.push_back({Name, ParseDigest(Bar < 0 ? QString() : Entry.mid(Bar + 1))});
    }
}

int TFilesUpdatePro::Count() const
{
    return static_cast<int>(FItems.size());
}

const TFileUpdateInfo &TFilesUpdatePro::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("Индекс списка (%1) вне допустимого диапазона").arg(Index));
    return FItems[static_cast<size_t>(Index)];
}

bool IsPlainPictureName(const QString &Name)
{
    return !Name.isEmpty() && Name != u"." && Name != u".." && !Name.contains(u'/') && !Name.contains(u'\\');
}

QStringList PictureListNames(const QString &PictureList, const QString &Folder, bool OnlyExisting)
{
    TFilesUpdatePro List;
    List.LoadFromString(PictureList);
    QStringList Names;
    for (int I = 0; I < List.Count(); ++I) {
        const QString &Name = List.GetItem(I).Name;
        if (IsPlainPictureName(Name) && (!OnlyExisting || QFileInfo(PathJoin(Folder, Name)).isFile()))
            Names.append(Name);
    }
    return Names;
}

QString ProductPictureName(const QString &Number, int Index, const QString &PictureList, const QString &Folder,
                           const QString &Extension, bool OnlyExisting)
{
    if (!PictureList.isEmpty()) {
        const QStringList Names = PictureListNames(PictureList, Folder, OnlyExisting);
        return Index >= 1 && Index <= Names.size() ? Names[Index - 1] : QString();
    }
    return MakeValidFileName(Index < 2 ? Number + Extension
                                       : Number + QLatin1Char('.') + QString::number(Index - 1) + Extension);
}
