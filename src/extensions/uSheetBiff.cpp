// A walk over the records of an .xls workbook stream: the globals (encryption, date system, number formats, sheet
// positions), every sheet's declared size and the first sheet's formula, boolean and error cells.
#include "extensions/uSheetBiff.h"

#include "extensions/uSheetCellText.h"

#include <QtEndian>
#include <cstring>
#include <map>

namespace
{

enum : quint16 {
    RecFormula = 0x0006,
    RecEof = 0x000A,
    RecDateMode = 0x0022,
    RecFilePass = 0x002F,
    RecBoundSheet = 0x0085,
    RecXf = 0x00E0,
    RecDimensions = 0x0200,
    RecBoolErr = 0x0205,
    RecString = 0x0207,
    RecFormat = 0x041E,
    RecBof = 0x0809,
};

struct TRecord {
    quint16 Type = 0;
    const uchar *Data = nullptr;
    int Size = 0;

    quint16 U16(int Offset) const { return Offset + 2 <= Size ? qFromLittleEndian<quint16>(Data + Offset) : 0; }
    quint32 U32(int Offset) const { return Offset + 4 <= Size ? qFromLittleEndian<quint32>(Data + Offset) : 0; }
    quint8 U8(int Offset) const { return Offset < Size ? Data[Offset] : 0; }
};

// The records of the stream from Offset on; Next gives false at the end or at a record cut short.
class TRecords
{
public:
    TRecords(const QByteArray &Stream, qint64 Offset) : FStream(Stream), FPos(Offset) {}

    bool Next(TRecord &Record)
    {
        if (FPos < 0 || FPos + 4 > FStream.size())
            return false;
        const auto *Head = reinterpret_cast<const uchar *>(FStream.constData() + FPos);
        Record.Type = qFromLittleEndian<quint16>(Head);
        Record.Size = qFromLittleEndian<quint16>(Head + 2);
        Record.Data = Head + 4;
        if (FPos + 4 + Record.Size > FStream.size()) {
            CutShort = true;
            return false;
        }
        FPos += 4 + Record.Size;
        return true;
    }

    bool CutShort = false;

private:
    const QByteArray &FStream;
    qint64 FPos;
};

// A BIFF8 unicode string (character count of CountBytes bytes, option flags, then 8-bit or UTF-16 characters) or a
// BIFF5 byte string (Latin-1 here; its code page is not looked at).
QString BiffString(const TRecord &Record, int Offset, int CountBytes, bool Biff8)
{
    const int Count = CountBytes == 2 ? Record.U16(Offset) : Record.U8(Offset);
    int Pos = Offset + CountBytes;
    const bool Wide = Biff8 && (Record.U8(Pos++) & 0x01);
    const int Bytes = qMin(Count * (Wide ? 2 : 1), qMax(0, Record.Size - Pos));
    if (Wide)
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(Record.Data + Pos), Bytes / 2);
    return QString::fromLatin1(reinterpret_cast<const char *>(Record.Data + Pos), Bytes);
}

QString ErrorText(int Code)
{
    switch (Code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

struct TGlobals {
    bool Biff8 = true;
    bool Date1904 = false;
    std::map<int, QString> FormatCodes;
    std::vector<int> XfFormats; // number format of each cell style
    qint64 FirstSheet = -1;
};

TNumberFormat CellFormat(const TGlobals &Globals, int Xf)
{
    if (Xf < 0 || size_t(Xf) >= Globals.XfFormats.size())
        return {};
    const int Id = Globals.XfFormats[size_t(Xf)];
    const auto Code = Globals.FormatCodes.find(Id);
    return NumberFormatOf(Id, Code == Globals.FormatCodes.end() ? QStringView() : QStringView(Code->second));
}

// The first sheet's cells whose values freexl does not give.
void ScanFirstSheet(const QByteArray &Workbook, const TGlobals &Globals, TBiffScan &Scan)
{
    TRecords Records(Workbook, Globals.FirstSheet);
    TRecord R;
    int StringRow = -1, StringCol = -1; // a formula whose text result follows in a STRING record
    while (Records.Next(R) && R.Type != RecEof) {
        const int Row = R.U16(0), Col = R.U16(2);
        if (R.Type == RecFormula && R.Size >= 14) {
            StringRow = -1;
            if (R.U16(12) != 0xFFFF) {
                double Value;
                memcpy(&Value, R.Data + 6, sizeof Value); // little-endian IEEE, as the machine's own
                Scan.Cells.emplace_back(Row, Col,
                                        SheetNumberText(Value, CellFormat(Globals, R.U16(4)), Globals.Date1904));
            } else if (R.U8(6) == 0) {
                StringRow = Row;
                StringCol = Col;
            } else if (R.U8(6) == 1) {
                Scan.Cells.emplace_back(Row, Col, R.U8(8) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            } else if (R.U8(6) == 2) {
                Scan.Cells.emplace_back(Row, Col, ErrorText(R.U8(8)));
            }
        } else if (R.Type == RecString && StringRow >= 0) {
            Scan.Cells.emplace_back(StringRow, StringCol, BiffString(R, 0, 2, Globals.Biff8));
            StringRow = -1;
        } else if (R.Type == RecBoolErr && R.Size >= 8) {
            Scan.Cells.emplace_back(
                Row, Col, R.U8(7) ? ErrorText(R.U8(6)) : (R.U8(6) ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
        }
    }
    if (Records.CutShort)
        Scan.Error = QStringLiteral("запись листа обрезана");
}

} // namespace

TBiffScan ScanBiffWorkbook(const QByteArray &Workbook)
{
    TBiffScan Scan;
    TGlobals Globals;
    TRecords Records(Workbook, 0);
    TRecord R;
    bool InGlobals = true, First = true;
    while (Records.Next(R)) {
        if (First && R.Type != RecBof) {
            Scan.Error = QStringLiteral("поток книги не начинается записью BOF");
            return Scan;
        }
        if (First)
            Globals.Biff8 = R.U16(0) == 0x0600;
        First = false;
        if (!InGlobals) {
            if (R.Type == RecDimensions)
                Scan.DeclaredCells += Globals.Biff8 ? qint64(R.U32(4)) * R.U16(10) : qint64(R.U16(2)) * R.U16(6);
            continue;
        }
        switch (R.Type) {
        case RecFilePass:
            Scan.Encrypted = true;
            return Scan;
        case RecDateMode:
            Globals.Date1904 = R.U16(0) != 0;
            break;
        case RecFormat:
            Globals.FormatCodes[R.U16(0)] = BiffString(R, 2, Globals.Biff8 ? 2 : 1, Globals.Biff8);
            break;
        case RecXf:
            Globals.XfFormats.push_back(R.U16(2));
            break;
        case RecBoundSheet:
            if (Globals.FirstSheet < 0)
                Globals.FirstSheet = R.U32(0);
            break;
        case RecEof:
            InGlobals = false;
            break;
        default:
            break;
        }
    }
    if (Records.CutShort) {
        Scan.Error = QStringLiteral("запись книги обрезана");
        return Scan;
    }
    if (Globals.FirstSheet >= 0)
        ScanFirstSheet(Workbook, Globals, Scan);
    return Scan;
}
