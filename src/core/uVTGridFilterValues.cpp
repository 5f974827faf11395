// The values of a column value filter: building them from the rows, ticking, narrowing and the rows that pass.
#include "core/uVTGridFilterValues.h"

#include "core/uResourceStrings.h"
#include "core/uVTGridMatch.h"

#include <QHash>
#include <algorithm>

namespace
{

const TResourceString snodeemptyvalue("uvtgridcolumnfilterwindow.snodeemptyvalue", "(Пустые)");
const TResourceString snodeselectall("uvtgridcolumnfilterwindow.snodeselectall", "(Выделить все)");

} // namespace

QString TVTGridFilterValues::EmptyValueText()
{
    return snodeemptyvalue.Text();
}

QString TVTGridFilterValues::SelectAllText()
{
    return snodeselectall.Text();
}

// The accepted rows and their caption go with the values, so after any load Accepts refuses every
// row until Accept is called again.
void TVTGridFilterValues::Clear()
{
    FValues.clear();
    FAccepted.clear();
    FCaptionText.clear();
}

void TVTGridFilterValues::LoadDistinct(const QStringList &RowValues)
{
    Clear();
    QHash<QString, int> byText;
    for (int row = 0; row < RowValues.size(); ++row) {
        // The caption stands in for an empty text before the lookup, so a cell that literally
        // holds the caption shares the value of the empty cells.
        const QString text = RowValues[row].isEmpty() ? EmptyValueText() : RowValues[row];
        auto found = byText.constFind(text);
        if (found == byText.constEnd()) {
            // The index stores positions in FValues, which hold only until the sort below; that is
            // why sorting waits until every row is assigned. Rows "b", "a", "b" first give b with
            // rows 0 and 2, then a with row 1, and the sort puts a first.
            found = byText.insert(text, int(FValues.size()));
            TFilterDataClass value;
            value.Text = text;
            FValues.push_back(std::move(value));
        }
        FValues[std::size_t(*found)].GridRows.push_back(row);
    }
    std::sort(FValues.begin(), FValues.end(), [](const TFilterDataClass &A, const TFilterDataClass &B) {
        return QString::compare(A.Text, B.Text, Qt::CaseSensitive) < 0;
    });
}

void TVTGridFilterValues::LoadListed(const QStringList &ValueList, const QStringList &RowValues)
{
    Clear();
    QHash<QString, std::vector<int>> byKey; // key → its values
    for (const QString &entry : ValueList) {
        // Only the first "=" separates, so "a=b=c" has the key "a" and the text "b=c". An entry
        // without "=" is all key and has an empty caption.
        const qsizetype equals = entry.indexOf(u'=');
        TFilterDataClass value;
        value.Key = equals < 0 ? entry : entry.left(equals);
        value.Text = equals < 0 ? QString() : entry.mid(equals + 1);
        // A key listed twice leads to both of its values, and a row with that key joins each of
        // them.
        byKey[value.Key].push_back(int(FValues.size()));
        FValues.push_back(std::move(value));
    }
    TFilterDataClass empty;
    empty.Text = EmptyValueText();
    // The positions held here and in byKey stay correct through the row loop because nothing is
    // merged or moved before it ends.
    const int emptyValue = int(FValues.size());
    FValues.push_back(std::move(empty));
    // Every row counts, also one hidden by another filter now: the value filter is kept and outlives that filter.
    for (int row = 0; row < RowValues.size(); ++row) {
        bool joined = false;
        if (!RowValues[row].isEmpty()) {
            const QStringList keys = RowValues[row].split(u';');
            std::vector<int> values;
            for (const QString &key : keys) {
                const auto found = byKey.constFind(key);
                if (found != byKey.constEnd())
                    values.insert(values.end(), found->begin(), found->end());
            }
            // A cell such as "1;1" finds the same value twice. Without removing the repeats the
            // row would stand twice in GridRows and VisibleRowCount would count it twice.
            std::sort(values.begin(), values.end());
            values.erase(std::unique(values.begin(), values.end()), values.end());
            for (const int value : values)
                FValues[std::size_t(value)].GridRows.push_back(row);
            joined = !values.empty();
        }
        if (!joined)
            FValues[std::size_t(emptyValue)].GridRows.push_back(row);
    }
    // Hidden must be set before the merge, which joins shown values only.
    for (TFilterDataClass &value : FValues)
        value.Hidden = value.GridRows.empty();
    MergeEqual();
}

// The first shown value with a caption keeps its place, key and tick, and later ones only add
// their rows: rows 0, 2 and rows 2, 5 become 0, 2, 5. Hidden values pass through unmerged, even
// when their caption equals a shown one.
void TVTGridFilterValues::MergeEqual()
{
    std::vector<TFilterDataClass> merged;
    merged.reserve(FValues.size());
    QHash<QString, std::size_t> kept; // caption → its shown value in merged
    for (TFilterDataClass &value : FValues) {
        if (!value.Hidden) {
            const auto found = kept.constFind(value.Text);
            if (found != kept.constEnd()) {
                std::vector<int> &rows = merged[*found].GridRows;
                rows.insert(rows.end(), value.GridRows.begin(), value.GridRows.end());
                std::sort(rows.begin(), rows.end());
                rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
                continue;
            }
            // The size before the append below is the position the value is about to get.
            kept.insert(value.Text, merged.size());
        }
        merged.push_back(std::move(value));
    }
    FValues = std::move(merged);
}

TFilterCheckState TVTGridFilterValues::SelectAllState() const
{
    // Hidden values do not count, ticked or not. Three shown values with one ticked give Mixed; no
    // shown value gives Unchecked.
    int shown = 0, checked = 0;
    for (const TFilterDataClass &value : FValues) {
        if (value.Hidden)
            continue;
        ++shown;
        checked += value.Checked;
    }
    if (shown > 0 && checked == shown)
        return TFilterCheckState::Checked;
    return checked > 0 ? TFilterCheckState::Mixed : TFilterCheckState::Unchecked;
}

void TVTGridFilterValues::SetAllChecked(bool Checked)
{
    // Hidden values keep their tick, so one shown again later returns in its former state.
    for (TFilterDataClass &value : FValues)
        if (!value.Hidden)
            value.Checked = Checked;
}

void TVTGridFilterValues::SelectText(const QString &Text)
{
    for (TFilterDataClass &value : FValues)
        if (!value.Hidden)
            value.Checked = value.Text == Text;
}

int TVTGridFilterValues::VisibleRowCount(int Value, const std::function<bool(int GridRow)> &RowVisible) const
{
    if (Value < 0 || Value >= Count())
        return 0;
    const auto &rows = FValues[std::size_t(Value)].GridRows;
    return int(std::count_if(rows.begin(), rows.end(), RowVisible));
}

void TVTGridFilterValues::ShowVisible(const std::function<bool(int GridRow)> &RowVisible)
{
    // A value without rows is hidden too, since none_of is true for an empty range. Ticks are left
    // as they are.
    for (TFilterDataClass &value : FValues)
        value.Hidden = std::none_of(value.GridRows.begin(), value.GridRows.end(), RowVisible);
}

void TVTGridFilterValues::ShowMatching(const QStringList &Words)
{
    for (TFilterDataClass &value : FValues) {
        // Tested before the words, so a listed value that no row holds stays hidden even when
        // Words is empty.
        if (value.GridRows.empty()) {
            value.Hidden = true;
            continue;
        }
        // Clearing the words also ticks every value with rows, which discards earlier unticking;
        // narrowing by words below changes no ticks.
        if (Words.isEmpty()) {
            value.Hidden = false;
            value.Checked = true;
            continue;
        }
        value.Hidden = !GridTextHasWordsInOrder(MaskGridTags(value.Text).toLower(), Words);
    }
}

void TVTGridFilterValues::Accept(int GridRowCount)
{
    FCaptionText.clear();
    // Starts from no accepted rows, so with nothing shown and ticked every row is refused. A
    // negative count is taken as 0.
    FAccepted.assign(std::size_t(qMax(0, GridRowCount)), 0);
    QStringList captions;
    for (const TFilterDataClass &value : FValues) {
        if (value.Hidden || !value.Checked)
            continue;
        captions << value.Text;
        // One ticked value is enough: a row holding the keys "1;2" passes when either value is
        // ticked. Row numbers outside the grid's present count are skipped, which keeps the write
        // inside FAccepted.
        for (const int row : value.GridRows)
            if (row >= 0 && row < GridRowCount)
                FAccepted[std::size_t(row)] = 1;
    }
    FCaptionText = captions.join(QStringLiteral("; "));
}
