// Telling spreadsheet file kinds apart by their signatures.
#include "extensions/uSheetFormat.h"

#include <QFileInfo>

// Sorts files by their leading bytes for reading and by their suffix for saving. Exact signatures
// are tested first, then markup, and what is left counts as text unless it holds a zero byte.
TSheetFileKind DetectSheetFileKind(const QByteArray &Head)
{
    if (Head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return TSheetFileKind::Ole;
    if (Head.startsWith("PK\x03\x04") || Head.startsWith("PK\x05\x06"))
        return TSheetFileKind::Zip;
    if (Head.startsWith("\xFF\xFE") || Head.startsWith("\xFE\xFF"))
        return TSheetFileKind::Utf16;

    // The mark goes before the trimming, since it would shield the white space behind it. Sixteen
    // bytes are enough for the longest prefix below.
    QByteArray Start = Head.startsWith("\xEF\xBB\xBF") ? Head.mid(3) : Head;
    Start = Start.trimmed().left(16).toLower();
    if (Start.startsWith("<?xml") || Start.startsWith("<html") || Start.startsWith("<!doctype") ||
        Start.startsWith("<table") || Start.startsWith("<meta"))
        return TSheetFileKind::Markup;
    return Head.contains('\0') ? TSheetFileKind::Unknown : TSheetFileKind::Text;
}

TSheetSaveFormat SheetSaveFormat(const QString &FileName)
{
    // Just the part after the last point counts: a.csv.xlsx is Xlsx.
    const QString Suffix = QFileInfo(FileName).suffix().toLower();
    if (Suffix == QLatin1String("xlsx"))
        return TSheetSaveFormat::Xlsx;
    if (Suffix == QLatin1String("csv"))
        return TSheetSaveFormat::Csv;
    return TSheetSaveFormat::None;
}
