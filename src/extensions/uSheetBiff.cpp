// A walk over the records of an .xls workbook stream: the globals (encryption, code page, date system, number
// formats, shared strings, sheet positions), then the cells of the first sheet.
#include "extensions/uSheetBiff.h"

#include "core/uCSV.h"
#include "extensions/uSheetCellText.h"
#include "extensions/uSheetData.h"

#include <QtEndian>
#include <cstring>
#include <map>

namespace
{

// Walks the length-prefixed records of a workbook stream and collects the cells of its first sheet
// as text. ScanBiffWorkbook first reads the globals up to their EOF record into TGlobals, gathers
// the pieces of the shared string table and decodes them, and then lets TSheetScan read from the
// first sheet's offset. The globals must be complete by then, because cells refer to strings and
// styles by index. Damage is reported through Error in the result, not by exceptions.
enum : quint16 {
    RecFormula = 0x0006,
    RecEof = 0x000A,
    RecDateMode = 0x0022,
    RecFilePass = 0x002F,
    RecContinue = 0x003C,
    RecCodePage = 0x0042,
    RecBoundSheet = 0x0085,
    RecMulRk = 0x00BD,
    RecRString = 0x00D6,
    RecXf = 0x00E0,
    RecSst = 0x00FC,
    RecLabelSst = 0x00FD,
    RecNumber = 0x0203,
    RecLabel = 0x0204,
    RecBoolErr = 0x0205,
    RecString = 0x0207,
    RecRk = 0x027E,
    RecFormat = 0x041E,
    RecBof = 0x0809,
};

constexpr int CodePage1251 = 1251;

// A view into the workbook's bytes, not a copy, so the stream must outlive it. The readers give 0
// for a field that does not fit in the record; where 0 would pass for real data, callers check
// Size themselves.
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
        // Each record has a four-byte header, type and then size. Fewer than four bytes left over
        // end the walk without setting CutShort.
        if (FPos < 0 || FPos + 4 > FStream.size())
            return false;
        const auto *Head = reinterpret_cast<const uchar *>(FStream.constData() + FPos);
        Record.Type = qFromLittleEndian<quint16>(Head);
        Record.Size = qFromLittleEndian<quint16>(Head + 2);
        Record.Data = Head + 4;
        // A record at 100 with size 10 needs a stream of at least 114 bytes. FPos stays put when
        // it is cut short.
        if (FPos + 4 + Record.Size > FStream.size()) {
            CutShort = true;
            return false;
        }
        FPos += 4 + Record.Size;
        return true;
    }

    // The type of the record Next would give; 0 at the end.
    quint16 PeekType() const
    {
        // Does not move FPos, so a record of another type is still there for the next call of
        // Next.
        return FPos + 4 <= FStream.size() ? qFromLittleEndian<quint16>(FStream.constData() + FPos) : 0;
    }

    bool CutShort = false;

private:
    const QByteArray &FStream;
    qint64 FPos;
};

// 8-bit characters of a BIFF5 string in the workbook's code page (Windows-1251 or else Latin-1), or compressed
// BIFF8 characters (always Latin-1).
QString ByteString(const uchar *Data, int Size, int CodePage)
{
    const QByteArray Bytes(reinterpret_cast<const char *>(Data), Size);
    return CodePage == CodePage1251 ? DecodeCsvText(Bytes) : QString::fromLatin1(Bytes);
}

// A BIFF8 unicode string (character count of CountBytes bytes, option flags, then 8-bit or UTF-16 characters) or a
// BIFF5 byte string; characters beyond the record are cut off.
QString BiffString(const TRecord &Record, int Offset, int CountBytes, bool Biff8, int CodePage = 0)
{
    const int Count = CountBytes == 2 ? Record.U16(Offset) : Record.U8(Offset);
    int Pos = Offset + CountBytes;
    // Pos moves past the option byte for BIFF8 alone: the short-circuit leaves it in place for
    // BIFF5, which has no such byte.
    const bool Wide = Biff8 && (Record.U8(Pos++) & 0x01);
    // For a wide string of 3 characters at Offset 6 with a two-byte count, Pos is 9 here and 6
    // bytes are wanted. Pos may already lie past the record's end, hence the lower bound of 0.
    const int Bytes = qMin(Count * (Wide ? 2 : 1), qMax(0, Record.Size - Pos));
    if (Wide)
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(Record.Data + Pos), Bytes / 2);
    // Even with no bytes to read, the pointer is kept within the record.
    return ByteString(Record.Data + qMin(Pos, Record.Size), Bytes, Biff8 ? 0 : CodePage);
}

// The shared string table: the SST record and its CONTINUE records. A string's characters may run on into the next
// record, which then starts with a new option byte (8-bit or UTF-16 characters); other parts run on plainly.
class TSharedStrings
{
public:
    void AddPiece(const TRecord &Record)
    {
        // Pieces are kept apart instead of joined, because Chars has to see where a new record
        // begins.
        FPieces.emplace_back(reinterpret_cast<const char *>(Record.Data), Record.Size);
    }

    // False when the table is cut short or holds more strings than Max.
    bool Read(qint64 Max, std::vector<QString> &Strings)
    {
        quint32 Total = 0, Unique = 0;
        // A workbook without a shared string table is valid and leaves Strings empty.
        if (FPieces.empty())
            return true;
        // The count is checked before reserve, so a damaged count cannot ask for a huge
        // allocation. Total is read just to move past it.
        if (!Take(&Total, 4) || !Take(&Unique, 4) || qFromLittleEndian(Unique) > Max)
            return false;
        Unique = qFromLittleEndian(Unique);
        Strings.reserve(Unique);
        for (quint32 I = 0; I < Unique; ++I) {
            quint16 Count = 0;
            quint8 Flags = 0;
            quint16 Runs = 0;
            quint32 Extra = 0;
            if (!Take(&Count, 2) || !Take(&Flags, 1))
                return false;
            // Both sizes stand before the characters, while the data they measure follow them. The
            // order of these reads therefore matters.
            if ((Flags & 0x08) && !Take(&Runs, 2))
                return false;
            if ((Flags & 0x04) && !Take(&Extra, 4))
                return false;
            QString Text;
            // Skips four bytes for each formatting run plus the extra block: 2 runs and 10 extra
            // bytes make 18. Without the two flags both sizes are 0 and nothing is skipped.
            if (!Chars(qFromLittleEndian(Count), Flags & 0x01, Text) ||
                !Skip(4 * qint64(qFromLittleEndian(Runs)) + qFromLittleEndian(Extra)))
                return false;
            Strings.push_back(Text);
        }
        return true;
    }

private:
    bool Take(void *Out, qsizetype Size)
    {
        // Copies raw bytes across as many pieces as needed; callers convert from little-endian
        // afterwards.
        auto *Target = static_cast<char *>(Out);
        while (Size > 0) {
            if (FPiece >= FPieces.size())
                return false;
            const qsizetype Available = FPieces[FPiece].size() - FPos;
            if (Available <= 0) {
                ++FPiece;
                FPos = 0;
                continue;
            }
            const qsizetype Now = qMin(Available, Size);
            memcpy(Target, FPieces[FPiece].constData() + FPos, size_t(Now));
            Target += Now;
            FPos += Now;
            Size -= Now;
        }
        return true;
    }

    bool Skip(qint64 Size)
    {
        while (Size > 0) {
            if (FPiece >= FPieces.size())
                return false;
            const qint64 Now = qMin<qint64>(FPieces[FPiece].size() - FPos, Size);
            FPos += Now;
            Size -= Now;
            // Moves on just when more is to be skipped, so a skip ending exactly at the end of the
            // last piece succeeds.
            if (FPos >= FPieces[FPiece].size() && Size > 0) {
                ++FPiece;
                FPos = 0;
            }
        }
        return true;
    }

    // Appends Count characters, switching width where a new record says so: with 10 wide
    // characters wanted and 12 bytes left, 6 are taken here and the other 4 follow the next
    // piece's option byte, possibly as 8-bit ones.
    bool Chars(int Count, bool Wide, QString &Text)
    {
        while (Count > 0) {
            if (FPiece >= FPieces.size())
                return false;
            // Tested while characters are still wanted. A string that ends exactly at a piece's
            // end leaves the next piece to Take, which reads it as a plain header without an
            // option byte.
            if (FPos >= FPieces[FPiece].size()) {
                // The characters go on in the next record, after an option byte of their own.
                if (++FPiece >= FPieces.size())
                    return false;
                FPos = 0;
                quint8 Flags = 0;
                if (!Take(&Flags, 1))
                    return false;
                Wide = Flags & 0x01;
                continue;
            }
            const QByteArray &Piece = FPieces[FPiece];
            const int Width = Wide ? 2 : 1;
            const int Now = int(qMin<qsizetype>(Count, (Piece.size() - FPos) / Width));
            if (Now == 0) {
                FPos = Piece.size(); // an odd byte left over: the record ends here
                continue;
            }
            const auto *Data = reinterpret_cast<const uchar *>(Piece.constData() + FPos);
            Text += Wide ? QString::fromUtf16(reinterpret_cast<const char16_t *>(Data), Now)
                         : QString::fromLatin1(reinterpret_cast<const char *>(Data), Now);
            FPos += qsizetype(Now) * Width;
            Count -= Now;
        }
        return true;
    }

    std::vector<QByteArray> FPieces;
    size_t FPiece = 0;
    qsizetype FPos = 0;
};

// Codes that are not listed also read as "#N/A".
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

// Filled by ScanBiffWorkbook and then read by TSheetScan through a const reference. FirstSheet
// stays -1 until a sheet record is met.
struct TGlobals {
    bool Biff8 = true;
    bool Date1904 = false;
    int CodePage = 0;
    std::map<int, QString> FormatCodes;
    std::vector<int> XfFormats; // number format of each cell style
    std::vector<QString> Strings;
    qint64 FirstSheet = -1;
};

// Goes from the cell's style index to a format id, and from there to the format code. An id
// without a FORMAT record is passed on with an empty code, and a style index out of range gives a
// default format.
TNumberFormat CellFormat(const TGlobals &Globals, int Xf)
{
    if (Xf < 0 || size_t(Xf) >= Globals.XfFormats.size())
        return {};
    const int Id = Globals.XfFormats[size_t(Xf)];
    const auto Code = Globals.FormatCodes.find(Id);
    return NumberFormatOf(Id, Code == Globals.FormatCodes.end() ? QStringView() : QStringView(Code->second));
}

// A number stored in 30 bits: an integer, or the high bits of a double; either may be a hundredth.
double RkValue(quint32 Rk)
{
    double Value = 0;
    if (Rk & 0x02) {
        // The conversion to signed comes before the shift so that negative numbers keep their
        // sign. 0x1F6 gives 125, and 0x1F7, with the hundredth bit set, gives 1.25.
        Value = double(qint32(Rk) >> 2);
    } else {
        // The two flag bits are masked off and the rest becomes the upper half of a double:
        // 0x3FF00000 gives 1.0 and 0x3FF00001 gives 0.01.
        const quint64 Bits = quint64(Rk & 0xFFFFFFFCu) << 32;
        memcpy(&Value, &Bits, sizeof Value);
    }
    return (Rk & 0x01) ? Value / 100 : Value;
}

class TSheetScan
{
public:
    TSheetScan(const TGlobals &Globals, TBiffScan &Scan, qint64 MaxCells)
        : FGlobals(Globals), FScan(Scan), FMaxCells(MaxCells)
    {
    }

    void Add(int Row, int Col, const QString &Text)
    {
        // A sheet with exactly FMaxCells cells passes; the flag is set by the first cell beyond
        // that, which is dropped.
        if (qint64(FScan.Cells.size()) >= FMaxCells) {
            FScan.TooManyCells = true;
            return;
        }
        FScan.Cells.emplace_back(Row, Col, Text);
    }
    void AddNumber(int Row, int Col, int Xf, double Value)
    {
        Add(Row, Col, SheetNumberText(Value, CellFormat(FGlobals, Xf), FGlobals.Date1904));
    }

    void Read(const QByteArray &Workbook)
    {
        TRecords Records(Workbook, FGlobals.FirstSheet);
        TRecord R;
        // Row -1 means that no formula is waiting for its text.
        int StringRow = -1, StringCol = -1; // a formula whose text result follows in a STRING record
        while (!FScan.TooManyCells && Records.Next(R) && R.Type != RecEof) {
            // Read for each record alike, though they mean row, column and style in cell records
            // alone; records too short for them give zeros.
            const int Row = R.U16(0), Col = R.U16(2), Xf = R.U16(4);
            switch (R.Type) {
            case RecLabelSst: {
                const quint32 Index = R.U32(6);
                // The size test is needed because U32 gives 0 for a short record, and 0 is a valid
                // string index.
                if (R.Size < 10 || Index >= FGlobals.Strings.size()) {
                    FScan.Error =
                        QStringLiteral("ячейка %1 ссылается на отсутствующую строку").arg(SheetCellName(Row, Col));
                    return;
                }
                Add(Row, Col, FGlobals.Strings[Index]);
                break;
            }
            case RecLabel:
            case RecRString:
                Add(Row, Col, BiffString(R, 6, 2, FGlobals.Biff8, FGlobals.CodePage));
                break;
            case RecNumber:
                // Six bytes of row, column and style, then the eight of the double.
                if (R.Size >= 14) {
                    double Value;
                    memcpy(&Value, R.Data + 6, sizeof Value); // little-endian IEEE, as the machine's own
                    AddNumber(Row, Col, Xf, Value);
                }
                break;
            case RecRk:
                if (R.Size >= 10)
                    AddNumber(Row, Col, Xf, RkValue(R.U32(6)));
                break;
            // With Size 18 the loop takes the cells at 4 and 10 and stops at 16, where the two
            // bytes of the last column stand.
            case RecMulRk:
                // Column of the first cell, then style and number per cell, then the last column.
                for (int Pos = 4, C = Col; Pos + 6 <= R.Size - 2; Pos += 6, ++C)
                    AddNumber(Row, C, R.U16(Pos), RkValue(R.U32(Pos + 2)));
                break;
            case RecFormula:
                // Drops an earlier formula still waiting, so that a later STRING record cannot
                // fill the wrong cell.
                StringRow = -1;
                if (R.Size < 14)
                    break;
                // The result takes bytes 6 to 13. 0xFFFF in its top two bytes marks a result that
                // is not a number; byte 6 then tells the kind and byte 8 holds the boolean or
                // error code. Kinds other than 0, 1 and 2 add no cell.
                if (R.U16(12) != 0xFFFF) {
                    double Value;
                    memcpy(&Value, R.Data + 6, sizeof Value);
                    AddNumber(Row, Col, Xf, Value);
                } else if (R.U8(6) == 0) {
                    StringRow = Row;
                    StringCol = Col;
                } else if (R.U8(6) == 1) {
                    Add(Row, Col, R.U8(8) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                } else if (R.U8(6) == 2) {
                    Add(Row, Col, ErrorText(R.U8(8)));
                }
                break;
            case RecString:
                // The record names no cell of its own, so it uses the position remembered from the
                // formula. Resetting it afterwards lets one formula take one text.
                if (StringRow >= 0)
                    Add(StringRow, StringCol, BiffString(R, 0, 2, FGlobals.Biff8, FGlobals.CodePage));
                StringRow = -1;
                break;
            case RecBoolErr:
                // Byte 7 tells whether byte 6 is an error code or a boolean.
                if (R.Size >= 8)
                    Add(Row, Col,
                        R.U8(7) ? ErrorText(R.U8(6)) : (R.U8(6) ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
                break;
            default:
                break;
            }
        }
        // Cells read before the cut stay in the result beside the error.
        if (Records.CutShort)
            FScan.Error = QStringLiteral("запись листа обрезана");
    }

private:
    const TGlobals &FGlobals;
    TBiffScan &FScan;
    qint64 FMaxCells;
};

} // namespace

TBiffScan ScanBiffWorkbook(const QByteArray &Workbook, qint64 MaxCells)
{
    TBiffScan Scan;
    TGlobals Globals;
    TSharedStrings Shared;
    TRecords Records(Workbook, 0);
    TRecord R;
    bool First = true;
    while (Records.Next(R) && R.Type != RecEof) {
        if (First && R.Type != RecBof) {
            Scan.Error = QStringLiteral("поток книги не начинается записью BOF");
            return Scan;
        }
        // Settled by the first record, because the layout of the strings in later records depends
        // on it.
        if (First)
            Globals.Biff8 = R.U16(0) == 0x0600;
        First = false;
        switch (R.Type) {
        case RecFilePass:
            // The scan stops here with no Error set, so callers have to look at Encrypted as well.
            Scan.Encrypted = true;
            return Scan;
        case RecCodePage:
            Globals.CodePage = R.U16(0);
            break;
        case RecDateMode:
            Globals.Date1904 = R.U16(0) != 0;
            break;
        case RecFormat:
            Globals.FormatCodes[R.U16(0)] = BiffString(R, 2, Globals.Biff8 ? 2 : 1, Globals.Biff8, Globals.CodePage);
            break;
        case RecXf:
            // A style is known by its position among these records, so each one is stored, in
            // stream order.
            Globals.XfFormats.push_back(R.U16(2));
            break;
        case RecSst:
            Shared.AddPiece(R);
            // Peeking first leaves any record other than CONTINUE to the outer loop.
            while (Records.PeekType() == RecContinue && Records.Next(R))
                Shared.AddPiece(R);
            break;
        case RecBoundSheet:
            // Takes the first sheet record and ignores later ones. The sheet's stream offset is at
            // byte 0, its name at byte 6 with a one-byte count.
            if (Globals.FirstSheet < 0) {
                Globals.FirstSheet = R.U32(0);
                Scan.HasSheet = true;
                Scan.SheetName = BiffString(R, 6, 1, Globals.Biff8, Globals.CodePage);
            }
            break;
        default:
            break;
        }
    }
    // First is still set when the stream holds no complete record or starts with EOF.
    if (Records.CutShort || First) {
        Scan.Error = QStringLiteral("запись книги обрезана");
        return Scan;
    }
    // MaxCells also limits the number of shared strings.
    if (!Shared.Read(MaxCells, Globals.Strings)) {
        Scan.Error = QStringLiteral("таблица строк повреждена");
        return Scan;
    }
    // Without a sheet record the result has no cells and no error, and HasSheet stays false.
    if (Globals.FirstSheet >= 0)
        TSheetScan(Globals, Scan, MaxCells).Read(Workbook);
    return Scan;
}
