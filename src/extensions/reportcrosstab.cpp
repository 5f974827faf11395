// Cross-tabs: gathering cells by the texts of their row and column values, ordering the headings, and laying the
// result out as HTML tables whose columns are measured in a trial document with the report's own styles.
#include "extensions/reportcrosstab.h"

#include "extensions/reportcanvas.h"
#include "extensions/reportdata.h"
#include "extensions/reportscope.h"
#include "extensions/reportvalue.h"
#include "extensions/uIFF.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace
{

// Cell padding of cross-tab tables, and what rounding takes besides, in layout pixels. A column takes its width and
// the borders of its cells, the table its own border around them.
constexpr int CellPadding = 3;
constexpr int CellSlack = 2;
constexpr int CellBorders = 2;
constexpr int TableBorders = 2;

// LaidOutText runs before the escaping, so a < or & in a heading or value reaches the table as a
// character and not as markup.
QString Escaped(const QString &Text)
{
    return LaidOutText(Text).toHtmlEscaped();
}

} // namespace

// Returns the heading's number, registering it when its text is new. The text is the identity:
// values of different types with the same text share one heading, and the first one met stays in
// Keys as the value to sort by.
int TCrossTab::TAxis::Find(const QVariant &Key, int Limit, const char *What)
{
    QString text = Key.typeId() == QMetaType::QString ? Key.toString() : ReportValueToText(Key);
    const auto found = Index.constFind(text);
    if (found != Index.cend())
        return found.value();
    // Checked just for a new text, before anything is stored. With a limit of 2000 the 2001st
    // distinct heading raises, while headings already known are still found in a full table.
    if (int(Keys.size()) >= Limit)
        throw EReportError(
            QStringLiteral("в перекрёстной таблице больше %1 %2").arg(Limit).arg(QString::fromUtf8(What)));
    // The number is the heading's index in both Keys and Texts, so the three containers must grow
    // together.
    const int number = int(Keys.size());
    Index.insert(text, number);
    Keys.push_back(Key);
    Texts.push_back(std::move(text));
    return number;
}

// Fills Order and leaves Keys and Texts where they are, because the cells are addressed by heading
// number. Keys 30, 10, 20 sorted ascending give Order 1, 2, 0.
void TCrossTab::TAxis::Sort(int Direction)
{
    Order.resize(Keys.size());
    std::iota(Order.begin(), Order.end(), 0);
    if (Direction == 0)
        return;
    // Equal values keep the order in which they were met, in both directions: descending flips the
    // comparison instead of reversing the result. The comparison must stay strict, false for equal
    // values, or the sort's behaviour is undefined.
    std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) {
        const int order = CompareReportValues(Keys[std::size_t(A)], Keys[std::size_t(B)]);
        return Direction > 0 ? order < 0 : order > 0;
    });
}

// A default cell (0, 0, true) changes nothing when added or added to, so totals can start from
// one. One cell that is not integral makes the whole total so.
void TCrossTab::TCell::Add(const TCell &Other)
{
    Sum += Other.Sum;
    Count += Other.Count;
    Integral = Integral && Other.Integral;
}

TCrossTab::TCrossTab(std::shared_ptr<const TCrossTabSpec> Spec) : FSpec(std::move(Spec)) {}

// Headings and cell are made before the value is looked at, so a row of data with an empty value
// still gets its place in the table. Such a cell holds 0, whereas a pair of headings that never
// met has no cell at all and is shown blank.
void TCrossTab::Add(const QVariant &Row, const QVariant &Column, const QVariant &Value)
{
    const int row = FRows.Find(Row, MaxRows, "строк");
    const int column = FColumns.Find(Column, MaxColumns, "столбцов");
    // Row number in the high 32 bits, column number in the low: row 2 and column 5 give 2 *
    // 4294967296 + 5 = 8589934597. CellAt must pack its key in the same way.
    const quint64 key = quint64(row) << 32 | quint32(column);
    auto found = FCells.find(key);
    if (found == FCells.end()) {
        // The limit counts the pairs that really occur, not rows times columns, and an existing
        // cell can still be added to once it is reached.
        if (FCells.size() >= MaxCells)
            throw EReportError(QStringLiteral("в перекрёстной таблице больше %1 ячеек").arg(MaxCells));
        found = FCells.insert(key, TCell());
    }
    TCell &cell = found.value();
    // A number 0 is not empty: it is counted, and it takes part in a sum.
    const bool empty = !Value.isValid() || Value.isNull() || (IsReportText(Value) && Value.toString().isEmpty());
    if (FSpec->Function == TCrossTabSpec::Count) {
        // The test is for the expression in the spec, not for the value passed: without an
        // expression the value is invalid, yet the row must count.
        if (!FSpec->Value || !empty)
            ++cell.Count;
        return;
    }
    if (empty)
        return;
    try {
        // When the conversion throws, the sum keeps its former value; the error is raised again
        // with a text that says a cross-tab was summing.
        cell.Sum += ReportValueToFloat(Value);
    } catch (const Exception &error) {
        throw EReportError(QStringLiteral("перекрёстная таблица суммирует только числа: %1").arg(error.Message()));
    }
    cell.Integral = cell.Integral && IsReportInteger(Value);
    ++cell.Count;
}

namespace
{

// Reads one of a cross-tab's values: a plain field straight from its data set (the usual case, row after row), any
// other expression through the names.
class TValueReader
{
public:
    // Looks the data set up once, so that Read can skip the expression for each row. The
    // expression and the names are kept by reference and must outlive the reader. If the data set
    // is not found, Read falls back to evaluating the expression.
    TValueReader(const std::shared_ptr<TReportExpression> &Expression, TReportNames &Names)
        : FExpression(Expression), FNames(Names)
    {
        QString dataSet;
        if (Expression && Expression->FieldReference(dataSet, FField))
            FDataSet = Names.FindDataSet(dataSet);
    }

    QVariant Read() const
    {
        if (FDataSet)
            return FDataSet->GetValue(FField);
        // No expression gives an invalid value, which Add treats as empty.
        return FExpression ? FExpression->Evaluate(FNames) : QVariant();
    }

private:
    const std::shared_ptr<TReportExpression> &FExpression;
    TReportNames &FNames;
    TReportDataSet *FDataSet = nullptr;
    QString FField;
};

} // namespace

// Walks the data sets as nested loops, one level of recursion for each, and calls Add on the
// innermost level while the outer data sets still stand on their rows. Three outer rows with two
// inner rows each make six calls; an outer row without inner rows adds nothing.
void TCrossTab::Gather(TReportNames &Names)
{
    const TCrossTabSpec &spec = *FSpec;
    const TValueReader rows(spec.Rows, Names), columns(spec.Columns, Names), values(spec.Value, Names);
    // A std::function, since the lambda has to call itself by name.
    const std::function<void(int)> level = [&](int Level) {
        TReportDataSet *dataSet = Names.FindDataSet(spec.DataSets[Level]);
        if (!dataSet)
            throw EReportError(
                QStringLiteral("нет набора данных «%1» для перекрёстной таблицы").arg(spec.DataSets[Level]));
        // An inner data set is at its end after the first outer row, so it must be rewound for the
        // next one. One that is already active is not opened again.
        if (dataSet->Active())
            dataSet->First();
        else
            dataSet->Open();
        const bool inner = Level + 1 == spec.DataSets.size();
        for (; !dataSet->Eof(); dataSet->Next()) {
            if (!inner) {
                level(Level + 1);
                continue;
            }
            // Separate variables fix the order of evaluation as row, column, value; arguments
            // written into one call could be evaluated in any order.
            const QVariant row = rows.Read();
            const QVariant column = columns.Read();
            Add(row, column, values.Read());
        }
    };
    // The spec must name at least one data set, since level 0 reads the first name without a
    // check.
    level(0);
    Finish();
}

// The display methods look positions up in Order, which stays empty until this has run.
void TCrossTab::Finish()
{
    FRows.Sort(FSpec->RowOrder);
    FColumns.Sort(FSpec->ColumnOrder);
}

// Takes heading numbers, not display positions; callers translate through Order first. Null means
// the pair never occurred. The pointer leads into FCells, so it must not be kept across a later
// Add.
const TCrossTab::TCell *TCrossTab::CellAt(int RowNumber, int ColumnNumber) const
{
    const auto found = FCells.constFind(quint64(RowNumber) << 32 | quint32(ColumnNumber));
    return found == FCells.cend() ? nullptr : &found.value();
}

QString TCrossTab::Shown(const TCell &Cell) const
{
    const double value = FSpec->Function == TCrossTabSpec::Count ? double(Cell.Count) : Cell.Sum;
    if (!FSpec->Format.isEmpty())
        return FormatFloatPattern(FSpec->Format, value);
    // 9e15 lies below 2^53 (about 9.007e15), up to which a double holds whole numbers exactly, so
    // the conversion to qint64 loses nothing. Larger sums go the way of other numbers.
    if (FSpec->Function == TCrossTabSpec::Count || (Cell.Integral && std::fabs(value) < 9e15))
        return QString::number(qint64(value));
    return ReportValueToText(value);
}

// Adds up one row or column by heading number, skipping pairs without a cell. It adds the stored
// values and not the shown texts, so rounded cells need not add up to the total printed beside
// them.
TCrossTab::TCell TCrossTab::Total(bool OfRow, int Number) const
{
    TCell total;
    const int count = OfRow ? ColumnCount() : RowCount();
    for (int i = 0; i < count; ++i)
        if (const TCell *cell = OfRow ? CellAt(Number, i) : CellAt(i, Number))
            total.Add(*cell);
    return total;
}

QString TCrossTab::RowText(int Row) const
{
    // Two steps: display position to heading number through Order, then number to text. With Order
    // 1, 2, 0 the first row shown is the second one met.
    return FRows.Texts[std::size_t(FRows.Order[std::size_t(Row)])];
}

QString TCrossTab::ColumnText(int Column) const
{
    return FColumns.Texts[std::size_t(FColumns.Order[std::size_t(Column)])];
}

QString TCrossTab::CellText(int Row, int Column) const
{
    const TCell *cell = CellAt(FRows.Order[std::size_t(Row)], FColumns.Order[std::size_t(Column)]);
    return cell ? Shown(*cell) : QString();
}

QString TCrossTab::RowTotalText(int Row) const
{
    return Shown(Total(true, FRows.Order[std::size_t(Row)]));
}

QString TCrossTab::ColumnTotalText(int Column) const
{
    return Shown(Total(false, FColumns.Order[std::size_t(Column)]));
}

QString TCrossTab::GrandTotalText() const
{
    TCell total;
    for (const TCell &cell : FCells)
        total.Add(cell);
    return Shown(total);
}

// Builds both the trial table and the final ones, so what is measured is what is printed. First
// may be Last + 1: the column loops then do nothing, and the row headings and totals remain.
QString TCrossTab::Table(const std::vector<int> &Widths, int First, int Last, bool Totals, bool NewPage) const
{
    const TCrossTabSpec &spec = *FSpec;
    // Widths: the row heading's, then each column's, then the totals'; empty while measuring (cells do not wrap).
    const bool measuring = Widths.empty();
    // WidthIndex is 0 for the row heading, c + 1 for column c and ColumnCount() + 1 for the
    // totals. The indexes do not shift when the row heading is switched off.
    const auto cell = [&](const char *Tag, int WidthIndex, const char *Align, const QString &Text, bool Bold) {
        QString html = QStringLiteral("<%1").arg(QLatin1String(Tag));
        if (measuring)
            html += QStringLiteral(" nowrap");
        else
            html += QStringLiteral(" width=\"%1\"").arg(Widths[std::size_t(WidthIndex)]);
        html += QStringLiteral(" align=\"%1\">").arg(QLatin1String(Align));
        html += Bold ? QStringLiteral("<b>%1</b>").arg(Escaped(Text)) : Escaped(Text);
        return html + QStringLiteral("</%1>").arg(QLatin1String(Tag));
    };
    const int totalsIndex = ColumnCount() + 1;
    // Qt repeats the rows of a thead at the top of each page the table runs on to, so the headings
    // must stay inside it.
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"%1\"%2><thead><tr>")
                       .arg(CellPadding)
                       .arg(NewPage ? QStringLiteral(" style=\"page-break-before: always\"") : QString());
    if (spec.RowHeader)
        html += cell("th", 0, "left", spec.Corner, false);
    for (int c = First; c <= Last; ++c)
        html += cell("th", c + 1, "center", ColumnText(c), false);
    if (Totals)
        html += cell("th", totalsIndex, "center", spec.TotalCaption, false);
    html += QStringLiteral("</tr></thead>\n");
    for (int r = 0; r < RowCount(); ++r) {
        html += QStringLiteral("<tr>");
        if (spec.RowHeader)
            html += cell("th", 0, "left", RowText(r), false);
        for (int c = First; c <= Last; ++c)
            html += cell("td", c + 1, "right", CellText(r, c), false);
        if (Totals)
            html += cell("td", totalsIndex, "right", RowTotalText(r), true);
        html += QStringLiteral("</tr>\n");
    }
    if (spec.ColumnTotals) {
        html += QStringLiteral("<tr>");
        if (spec.RowHeader)
            html += cell("th", 0, "left", spec.TotalCaption, false);
        for (int c = First; c <= Last; ++c)
            html += cell("td", c + 1, "right", ColumnTotalText(c), true);
        if (Totals)
            html += cell("td", totalsIndex, "right", GrandTotalText(), true);
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>\n");
}

// Works in two passes: the whole table is laid out once to find the widest text of each column,
// then the columns are dealt out to as many tables as the width demands.
QString TCrossTab::Html(double Width, const QString &Head, const QString &Tail) const
{
    const TCrossTabSpec &spec = *FSpec;
    const int columns = ColumnCount();
    // Every text in one line, in a document with the report's styles: the widest text of each column.
    QTextDocument trial;
    SetUpReportDocument(trial);
    trial.setHtml(Head + Table({}, 0, columns - 1, spec.RowTotals, false) + Tail);
    // Far wider than a page, so that the document's width does not narrow the texts being
    // measured.
    trial.setTextWidth(1e6);
    QTextTable *table = nullptr;
    for (QTextFrame *frame : trial.rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable *>(frame)))
            break;
    // Widths by index: row heading, columns 1 … columns, totals.
    std::vector<int> widths(std::size_t(columns) + 2, 0);
    if (table) {
        // Without row headings the trial table starts with the first column, whose width belongs
        // in slot 1, so its indexes move up by one.
        const int offset = spec.RowHeader ? 0 : 1;
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell tableCell = table->cellAt(r, c);
                double natural = 0;
                for (auto it = tableCell.begin(); !it.atEnd(); ++it)
                    if (const QTextBlock block = it.currentBlock(); block.isValid() && block.layout())
                        for (int l = 0; l < block.layout()->lineCount(); ++l)
                            natural = std::max(natural, block.layout()->lineAt(l).naturalTextWidth());
                // A text 61.3 wide gives 62 + 6 + 2 = 70. With MaxCellWidth at 250, one of 400 is
                // cut to 250 and gives 258, and wraps in the final table.
                const int width =
                    int(std::ceil(std::min<double>(natural, spec.MaxCellWidth))) + 2 * CellPadding + CellSlack;
                int &slot = widths[std::size_t(std::min(c + offset, columns + 1))];
                slot = std::max(slot, width);
            }
    }
    // Column blocks that fit the width, the row headings repeated in each; the totals follow the last column.
    const double room = Width - 1;
    const auto cost = [&](int Index) { return widths[std::size_t(Index)] + CellBorders; };
    const int headingWidth = TableBorders + (spec.RowHeader ? cost(0) : 0);
    QString html;
    int first = 0;
    bool newPage = false;
    // Runs once even without columns: last is then -1, and the totals, if wanted, make a table
    // beside the row headings.
    do {
        double used = headingWidth;
        int last = first - 1;
        // The first column is taken even if it is too wide, so each pass moves on and the loop
        // ends. Column last + 1 has its width in slot last + 2. With Width 300, a heading width of
        // 82 and columns costing 70, three fit: 82 + 210 = 292, within 299.
        while (last + 1 < columns && (last < first || used + cost(last + 2) <= room)) {
            ++last;
            used += cost(last + 1);
        }
        // Totals join just the block that ends with the last column, and only if they fit the room
        // left there.
        const bool totals = spec.RowTotals && last == columns - 1 && (last < first || used + cost(columns + 1) <= room);
        if (last >= first || totals)
            html += Table(widths, first, last, totals, newPage);
        newPage = true;
        if (last == columns - 1 && spec.RowTotals && !totals) {
            // The totals did not fit beside the last columns: they come on a page of their own.
            html += Table(widths, columns, columns - 1, true, true);
        }
        first = last + 1;
    } while (first < columns);
    return html;
}
