// Picture list parser: delimited entries of a file name and the hexadecimal MD5 digest of the file.
#include "core/FilesUpdatePro.h"

#include "core/uAppEnv.h"
#include "core/uTextParse.h"
#include "platform/uExceptions.h"
#include "platform/uPlatform.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace
{

// Reads a product's picture list and picks file names from it. LoadFromString turns the text into
// names with digests of 16 bytes, PictureListNames keeps the usable names, and ProductPictureName
// returns one by its position from 1, or builds a name from the product number when there is no
// list.
constexpr int DigestBytes = 16;

// Anything but exactly 32 hexadecimal digits gives 16 zero bytes, so the length is the same for
// every entry.
QByteArray ParseDigest(const QString &Hex)
{
    static const QRegularExpression HexDigits(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return HexDigits.match(Hex).hasMatch() ? QByteArray::fromHex(Hex.toLatin1()) : QByteArray(DigestBytes, '\0');
}

} // namespace

TFilesUpdatePro::TFilesUpdatePro() = default;

// Entries are added to those already held. An entry without a bar is all name and gets the zero
// digest; one with nothing before the bar is skipped.
void TFilesUpdatePro::LoadFromString(const QString &Text)
{
    for (const QString &Entry : SplitDelimitedText(Text, QLatin1Char(';'), QLatin1Char('"'))) {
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
    // PictureListNames joins the name to a folder, so separators of either kind and the two
    // directory names are refused.
    return !Name.isEmpty() && Name != u"." && Name != u".." && !Name.contains(u'/') && !Name.contains(u'\\');
}

QStringList PictureListNames(const QString &PictureList, const QString &Folder, bool OnlyExisting)
{
    TFilesUpdatePro List;
    List.LoadFromString(PictureList);
    QStringList Names;
    for (int I = 0; I < List.Count(); ++I) {
        const QString &Name = List.GetItem(I).Name;
        // The disk is looked at only when OnlyExisting is set.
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
        // Positions count the names left after filtering: if the second of three files is missing,
        // Index 2 gives the third. A list with no usable name gives an empty string, not a built
        // name.
        return Index >= 1 && Index <= Names.size() ? Names[Index - 1] : QString();
    }
    // For number 123 and extension .jpg, Index 1 gives 123.jpg and Index 3 gives 123.2.jpg.
    return MakeValidFileName(Index < 2 ? Number + Extension
                                       : Number + QLatin1Char('.') + QString::number(Index - 1) + Extension);
}
