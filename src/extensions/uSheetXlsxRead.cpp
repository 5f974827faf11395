// Reading the first worksheet of an .xlsx package: its cells with their strings and number formats, merged ranges.
#include "extensions/uSheetXlsxRead.h"

#include "extensions/uSheetXlsxPackage.h"

#include <vector>

namespace
{

// Merged ranges may ask for at most this many look-ups beyond the sheet's cells.
constexpr qint64 MergeStepsPerCell = 4;
// The fixed part lets a small sheet with large merged ranges through: with 10 cells the allowance
// is 1000000 + 4 * 10 = 1000040 look-ups.
constexpr qint64 MergeStepsBase = 1000000;
// Formula cells without a stored result that a note names before it only counts them.
constexpr int NamedFormulaCells = 5;

// A zero-based position; callers recognise a failed parse by a negative Row.
struct TCellRef {
    int Row = -1, Col = -1;
};

// "B12" as row 11, column 1; an invalid reference leaves both -1.
TCellRef ParseCellRef(QStringView Ref)
{
    TCellRef Result;
    qsizetype I = 0;
    qint64 Col = 0, Row = 0;
    for (; I < Ref.size() && Ref[I].isLetter() && Ref[I].unicode() < 128; ++I) {
        // Letters are digits from 1 to 26 in base 26: "AB" gives 1 * 26 + 2 = 28, hence column
        // index 27. Testing the bound at each step ends an overlong reference before the number
        // can overflow.
        Col = Col * 26 + (Ref[I].toUpper().unicode() - 'A' + 1);
        if (Col > SheetMaxCol + 1)
            return Result;
    }
    const qsizetype Digits = I;
    for (; I < Ref.size() && Ref[I].isDigit() && Ref[I].unicode() < 128; ++I) {
        Row = Row * 10 + (Ref[I].unicode() - '0');
        if (Row > SheetMaxRow + 1)
            return Result;
    }
    // Letters, digits and nothing after them are required, and row 0 does not exist. "$B$12" fails
    // as well, since the "$" leaves Col at 0.
    if (Col == 0 || Digits == 0 || I == Digits || I != Ref.size() || Row == 0)
        return Result;
    return {int(Row - 1), int(Col - 1)};
}

// Reads the cells of one worksheet part into a sheet.
class TSheetPartReader
{
public:
    // Zip, Limits, Strings and Formats are kept as references, so they must outlive the reader.
    TSheetPartReader(TSheetZip &Zip, const QString &Part, const TSheetLimits &Limits,
                     const std::vector<QString> &Strings, const std::vector<TNumberFormat> &Formats, bool Date1904)
        : FZip(Zip), FXml(Zip, Part), FLimits(Limits), FStrings(Strings), FFormats(Formats), FDate1904(Date1904)
    {
    }

    // Reads the part in one pass and applies the merged ranges afterwards. Result.Sheet must
    // already hold a sheet; ReadXlsxSheet creates it before the call.
    void Read(TSheetRead &Result)
    {
        if (!FXml.Exists())
            RaiseSheetDamaged(FZip.FileName(), QStringLiteral("нет листа %1").arg(FXml.Part()));
        TSheet &Sheet = *Result.Sheet;
        while (FXml.Next()) {
            if (FXml.IsStart(QLatin1StringView("row")))
                StartRow();
            else if (FXml.IsStart(QLatin1StringView("c")))
                ReadCell(Sheet);
            else if (FXml.IsStart(QLatin1StringView("mergeCell")))
                ReadMergedRange();
        }
        // The ranges wait until the pass is over because mergeCells follows the cell data in a
        // worksheet. The allowance is computed once, from the cell count before any clearing.
        qint64 Budget = MergeStepsBase + MergeStepsPerCell * Sheet.CellCount();
        for (const auto &[First, Last] : FMerged) {
            // Each range is charged what ClearCovered returns. All ranges draw on the same
            // allowance, so a long list of overlapping ones cannot multiply the work without end.
            Budget -= Sheet.ClearCovered(First.Row, First.Col, Last.Row, Last.Col);
            if (Budget < 0)
                RaiseSheetTooManyCells(FZip.FileName(), FLimits);
        }
        if (FFormulaCount > 0)
            Result.Notes << FormulaNote();
    }

private:
    [[noreturn]] void RaiseDamaged(const QString &Detail)
    {
        RaiseSheetDamaged(FZip.FileName(),
                          QStringLiteral("%1, строка %2: %3").arg(FXml.Part()).arg(FXml.Xml.lineNumber()).arg(Detail));
    }

    // Sets the row for the cells that follow and restarts the column count. A row without a number
    // follows the previous one: after r="5" (index 4) it gets index 5.
    void StartRow()
    {
        const QStringView R = FXml.Xml.attributes().value(QLatin1StringView("r"));
        if (R.isEmpty()) {
            FRow = FNextRow;
        } else {
            bool Ok = false;
            const qint64 Number = R.toLongLong(&Ok);
            // The file counts rows from 1 and FRow from 0. The range is tested on the 64-bit
            // number, before it is narrowed to int.
            if (!Ok || Number < 1 || Number > SheetMaxRow + 1)
                RaiseDamaged(QStringLiteral("неверный номер строки «%1»").arg(R.left(40)));
            FRow = int(Number - 1);
        }
        // Only an unnumbered row can get here with too large an index, when it follows the last
        // row of the sheet.
        if (FRow > SheetMaxRow)
            RaiseDamaged(QStringLiteral("строк больше, чем вмещает лист"));
        FNextRow = FRow + 1;
        FNextCol = 0;
    }

    void ReadCell(TSheet &Sheet)
    {
        const QXmlStreamAttributes A = FXml.Xml.attributes();
        const QStringView Ref = A.value(QLatin1StringView("r"));
        // A cell without an address takes the place after its predecessor. A given address
        // overrides this and moves the running column: after "D3" (column 3) an unaddressed cell
        // goes to column 4.
        TCellRef Cell{FRow, FNextCol};
        if (!Ref.isEmpty()) {
            Cell = ParseCellRef(Ref);
            if (Cell.Row < 0)
                RaiseDamaged(QStringLiteral("неверный адрес ячейки «%1»").arg(Ref));
        } else if (FRow < 0 || FNextCol > SheetMaxCol) {
            // Covers a cell that comes before the first row element and one that would fall past
            // the last column.
            RaiseDamaged(QStringLiteral("ячейка без адреса"));
        }
        FNextCol = Cell.Col + 1;
        const QStringView Type = A.value(QLatin1StringView("t"));
        const int Style = A.value(QLatin1StringView("s")).toInt();

        QString Value, Inline;
        bool HasValue = false, HasFormula = false, HasInline = false;
        // Each branch consumes its child element up to the end tag, so the loop sees direct
        // children only and the "c" end that stops it is this cell's own.
        while (FXml.Next() && !FXml.IsEnd(QLatin1StringView("c"))) {
            if (FXml.IsStart(QLatin1StringView("v"))) {
                Value = FXml.Text();
                HasValue = true;
            } else if (FXml.IsStart(QLatin1StringView("f"))) {
                HasFormula = true;
                FXml.Skip();
            } else if (FXml.IsStart(QLatin1StringView("is"))) {
                Inline = FXml.RichText(QLatin1StringView("is"), FLimits);
                HasInline = true;
            } else if (FXml.Xml.isStartElement()) {
                FXml.Skip();
            }
        }

        QString Text;
        // Inline text wins if the type asks for it or there is no stored value; otherwise the type
        // decides how the value is read. A missing or unlisted type is treated as a number.
        if (HasInline && (Type == QLatin1StringView("inlineStr") || !HasValue))
            Text = Inline;
        else if (!HasValue)
            Text.clear();
        else if (Type == QLatin1StringView("s"))
            Text = SharedString(Value, Cell); // counted when the shared strings were read
        else if (Type == QLatin1StringView("str") || Type == QLatin1StringView("inlineStr"))
            Text = UnescapeSheetXmlText(Value);
        else if (Type == QLatin1StringView("b"))
            Text = Value.trimmed() == QLatin1StringView("1") || Value.trimmed() == QLatin1StringView("true")
                       ? QStringLiteral("TRUE")
                       : QStringLiteral("FALSE");
        else if (Type == QLatin1StringView("e"))
            Text = Value;
        else if (Type == QLatin1StringView("d"))
            Text = SheetIsoDateText(Value);
        else
            Text = NumberText(Value, Style);

        // The type "str" is exempt because an empty string is a valid formula result. The
        // increment stands last, so it runs only for cells that pass the other tests, and it goes
        // on after the names stop: with 7 such cells the count is 7 and 5 are named.
        if (HasFormula && Value.isEmpty() && !HasInline && Type != QLatin1StringView("str") &&
            ++FFormulaCount <= NamedFormulaCells)
            FFormulaCells << SheetCellName(Cell.Row, Cell.Col);
        // Cells without text are not stored, so they do not use up the cell limit.
        if (Text.isEmpty())
            return;
        // Shared strings had their length checked and were counted while the table was loaded, and
        // RichText has already counted inline text. The other kinds are charged to the package's
        // bound here.
        if (Type != QLatin1StringView("s") || HasInline) {
            if (Text.size() > FLimits.MaxCellChars)
                RaiseSheetCellTooLong(FZip.FileName(), FLimits);
            if (!HasInline)
                FZip.CountText(Text);
        }
        if (Sheet.CellCount() >= FLimits.MaxCells)
            RaiseSheetTooManyCells(FZip.FileName(), FLimits);
        Sheet.SetCell(Cell.Row, Cell.Col, Text);
    }

    QString SharedString(const QString &Value, const TCellRef &Cell)
    {
        bool Ok = false;
        const qint64 Index = Value.trimmed().toLongLong(&Ok);
        // Indexes are zero-based: with 3 strings, 0 to 2 are valid. A reference outside the table
        // is reported as damage, not read as an empty cell.
        if (!Ok || Index < 0 || Index >= qint64(FStrings.size()))
            RaiseDamaged(QStringLiteral("ячейка %1 ссылается на отсутствующую строку %2")
                             .arg(SheetCellName(Cell.Row, Cell.Col), Value));
        return FStrings[size_t(Index)];
    }

    QString NumberText(const QString &Value, int Style) const
    {
        bool Ok = false;
        const double Number = Value.toDouble(&Ok);
        // A value that does not parse as a number is kept as written.
        if (!Ok)
            return Value;
        // A style outside the table gets the default format; this is also the case for each number
        // when the package has no styles part and FFormats is empty.
        const TNumberFormat Format =
            Style >= 0 && size_t(Style) < FFormats.size() ? FFormats[size_t(Style)] : TNumberFormat();
        return SheetNumberText(Number, Format, FDate1904);
    }

    void ReadMergedRange()
    {
        const QStringView Ref = FXml.Xml.attributes().value(QLatin1StringView("ref"));
        const qsizetype Colon = Ref.indexOf(QLatin1Char(':'));
        // A reference without a colon names a single cell, which covers no others.
        if (Colon < 0)
            return;
        const TCellRef First = ParseCellRef(Ref.left(Colon)), Last = ParseCellRef(Ref.mid(Colon + 1));
        if (First.Row < 0 || Last.Row < 0)
            RaiseDamaged(QStringLiteral("неверный диапазон объединённых ячеек «%1»").arg(Ref));
        if (qint64(FMerged.size()) >= FLimits.MaxCells)
            RaiseSheetTooManyCells(FZip.FileName(), FLimits);
        // The corners are put in order, whichever way the range is written: "C5:A2" becomes rows 1
        // to 4 and columns 0 to 2.
        FMerged.push_back({{qMin(First.Row, Last.Row), qMin(First.Col, Last.Col)},
                           {qMax(First.Row, Last.Row), qMax(First.Col, Last.Col)}});
    }

    QString FormulaNote() const
    {
        return QStringLiteral("В файле %1 формулы без сохранённого результата (%2 шт.: %3%4) прочитаны как пустые "
                              "ячейки. Откройте файл в программе электронных таблиц, пересчитайте и сохраните.")
            .arg(SheetFileTitle(FZip.FileName()))
            .arg(FFormulaCount)
            .arg(FFormulaCells.join(QStringLiteral(", ")),
                 FFormulaCount > NamedFormulaCells ? QStringLiteral(", …") : QString());
    }

    TSheetZip &FZip;
    TPartXml FXml;
    const TSheetLimits &FLimits;
    const std::vector<QString> &FStrings;
    const std::vector<TNumberFormat> &FFormats;
    bool FDate1904;
    // FRow is -1 until the first row element. FNextRow and FNextCol are the places that the next
    // row or cell without its own address will take.
    int FRow = -1, FNextRow = 0, FNextCol = 0;
    std::vector<std::pair<TCellRef, TCellRef>> FMerged;
    QStringList FFormulaCells; // the first few formula cells without a stored result
    qint64 FFormulaCount = 0;
};

} // namespace

TSheetRead ReadXlsxSheet(const QString &FileName, const TSheetLimits &Limits)
{
    TSheetZip Zip(FileName, Limits.MaxUnpackedBytes);
    const TWorkbookInfo Info = ReadWorkbook(Zip);
    TSheetRead Result;
    // A workbook without a worksheet is no error: the result comes back with no sheet in it.
    if (Info.SheetPart.isEmpty())
        return Result;
    // Both tables are loaded before the sheet, because its cells are resolved against them as they
    // are read.
    const std::vector<QString> Strings = ReadSharedStrings(Zip, Info.SharedStringsPart, Limits);
    const std::vector<TNumberFormat> Formats = ReadCellFormats(Zip, Info.StylesPart);
    Result.Sheet.emplace(Info.SheetName);
    TSheetPartReader(Zip, Info.SheetPart, Limits, Strings, Formats, Info.Date1904).Read(Result);
    return Result;
}
