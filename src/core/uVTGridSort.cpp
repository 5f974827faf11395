// Grid row sorting on keys computed once per row.
#include "core/uVTGridSort.h"

#include "core/uNativeSQL.h"
#include "core/uVTGridData.h"
#include "core/uVTGridMatch.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace
{

// Stop flags are looked at once per this many rows or comparisons.
constexpr std::size_t StopCheckEvery = 4096;

// A null Stop means the work cannot be stopped. A relaxed load is enough, because the flag only
// says to quit and no other data is read on the strength of it. Loops that start at step 0 notice
// a flag already set before their first row.
void CheckStop(const std::atomic<bool> *Stop, std::size_t Step)
{
    if (Stop && Step % StopCheckEvery == 0 && Stop->load(std::memory_order_relaxed))
        throw EGridWorkStopped();
}

// A value that is no number sorts first, so the order stays a strict one.
double SortableNumber(const TVTGridDataClass *Row, int DataIndex)
{
    const double value = Row ? Row->AsFloat(DataIndex) : 0;
    // NaN compares false with everything, which would break the ordering std::stable_sort relies
    // on; as minus infinity it ties with other NaN values and with a real minus infinity.
    return std::isnan(value) ? -std::numeric_limits<double>::infinity() : value;
}

TVTGridSortKeys::TColumn KeyColumn(const std::vector<const TVTGridDataClass *> &Rows, const TVTGridSortKey &Key,
                                   const std::atomic<bool> *Stop)
{
    // The data type picks the vector type held by the variant. Each vector has one entry per row,
    // null rows included, so an index into a column is the row's position.
    switch (Key.DataType) {
    case NativeFieldType::Integer: {
        std::vector<qint32> keys(Rows.size());
        for (std::size_t i = 0; i < Rows.size(); ++i) {
            CheckStop(Stop, i);
            keys[i] = Rows[i] ? Rows[i]->AsInteger(Key.DataIndex) : 0;
        }
        return keys;
    }
    case NativeFieldType::Float:
    case NativeFieldType::DateTime: {
        std::vector<double> keys(Rows.size());
        for (std::size_t i = 0; i < Rows.size(); ++i) {
            CheckStop(Stop, i);
            keys[i] = SortableNumber(Rows[i], Key.DataIndex);
        }
        return keys;
    }
    default: {
        std::vector<QString> keys(Rows.size());
        for (std::size_t i = 0; i < Rows.size(); ++i) {
            CheckStop(Stop, i);
            // A null row keeps the null QString, which compares equal to an empty text.
            if (Rows[i])
                keys[i] = GridTextSortKey(*Rows[i], Key.DataIndex);
        }
        return keys;
    }
    }
}

// A comparison that raises EGridWorkStopped once the stop flag is set.
template <class Less> auto Stoppable(Less Compare, const std::atomic<bool> *Stop)
{
    // The count lives in the closure, hence mutable. The sort may copy the comparison, and each
    // copy then counts on its own, which only shifts the moment at which the flag is looked at.
    return [Compare, Stop, count = std::size_t(0)](const auto &a, const auto &b) mutable {
        CheckStop(Stop, ++count);
        return Compare(a, b);
    };
}

// One key: sorts (key, position) pairs, which keeps the compared keys next to each other in memory.
template <class T> std::vector<int> SortOneKey(std::vector<T> &&Keys, bool Descending, const std::atomic<bool> *Stop)
{
    std::vector<std::pair<T, int>> items;
    items.reserve(Keys.size());
    // The position is taken before sorting and travels with its key. It is an int, so the number
    // of rows must fit one.
    for (std::size_t i = 0; i < Keys.size(); ++i)
        items.emplace_back(std::move(Keys[i]), int(i));
    // Swapping with an empty vector gives the memory back before the sort needs its own buffer;
    // clear() would keep the capacity.
    std::vector<T>().swap(Keys);
    // Descending swaps the operands instead of reversing an ascending result, so that equal keys
    // keep their order: keys 5, 7, 5 give the order 1, 0, 2.
    if (Descending)
        std::stable_sort(items.begin(), items.end(),
                         Stoppable([](const auto &a, const auto &b) { return b.first < a.first; }, Stop));
    else
        std::stable_sort(items.begin(), items.end(),
                         Stoppable([](const auto &a, const auto &b) { return a.first < b.first; }, Stop));
    std::vector<int> order;
    order.reserve(items.size());
    for (const auto &item : items)
        order.push_back(item.second);
    return order;
}

int CompareKey(const TVTGridSortKeys::TColumn &Column, int A, int B)
{
    // Both positions point into the same column, so a single visit fixes the type for both sides.
    return std::visit(
        [A, B](const auto &keys) {
            const auto &a = keys[std::size_t(A)];
            const auto &b = keys[std::size_t(B)];
            return a < b ? -1 : (b < a ? 1 : 0);
        },
        Column);
}

} // namespace

int CompareGridRows(const TVTGridDataClass *A, const TVTGridDataClass *B, const TVTGridSortKey &Key)
{
    switch (Key.DataType) {
    case NativeFieldType::Integer: {
        // Null rows count as 0, as in KeyColumn. The two must agree, or the order checks would
        // judge rows differently from the sort.
        const qint32 a = A ? A->AsInteger(Key.DataIndex) : 0, b = B ? B->AsInteger(Key.DataIndex) : 0;
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    case NativeFieldType::Float:
    case NativeFieldType::DateTime: {
        const double a = SortableNumber(A, Key.DataIndex), b = SortableNumber(B, Key.DataIndex);
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    default: {
        // A text value is compared where the row keeps it; any other value by its displayed text.
        auto text = [&Key](const TVTGridDataClass *Row, QString &Made) -> QStringView {
            if (!Row)
                return QStringView();
            if (Row->ValueKind(Key.DataIndex) == NativeFieldType::Text)
                return Row->TextView(Key.DataIndex);
            Made = Row->AsDisplayText(Key.DataIndex);
            return Made;
        };
        // The lambda may return a view into the string passed as Made, so each side needs a string
        // of its own that lives until the comparison is done.
        QString madeA, madeB;
        return CompareGridLowerTexts(text(A, madeA), text(B, madeB));
    }
    }
}

std::vector<TVTGridSortKey> GridSortKeysOf(const std::vector<TVTGridSortField> &Fields, const TVTGridDataDefs &Defs)
{
    std::vector<TVTGridSortKey> keys;
    for (const TVTGridSortField &field : Fields) {
        const int index = Defs.IndexByName(field.FieldName);
        // A field that Defs lacks is skipped, and the keys after it move up in rank.
        if (index >= 0)
            keys.push_back({index, Defs.Item(index).DataType, field.Descending});
    }
    return keys;
}

bool GridRowsInOrderBy(const std::vector<const TVTGridDataClass *> &Rows, const std::vector<TVTGridSortKey> &Keys,
                       const std::atomic<bool> *Stop)
{
    // Comparing neighbours is enough, since the order is transitive. No rows or a single row count
    // as in order.
    for (std::size_t i = 1; i < Rows.size(); ++i) {
        CheckStop(Stop, i);
        if (CompareGridRowsBy(Rows[i - 1], Rows[i], Keys) > 0)
            return false;
    }
    return true;
}

int CompareGridRowsBy(const TVTGridDataClass *A, const TVTGridDataClass *B, const std::vector<TVTGridSortKey> &Keys)
{
    for (const TVTGridSortKey &key : Keys) {
        const int result = CompareGridRows(A, B, key);
        // Only the sign is turned for a descending key; a tie goes on to the next key.
        if (result != 0)
            return key.Descending ? -result : result;
    }
    return 0;
}

void AppendGridSortKeys(TVTGridSortKeys &To, TVTGridSortKeys &&From)
{
    if (To.Columns.empty()) {
        To = std::move(From);
        return;
    }
    for (std::size_t k = 0; k < To.Columns.size() && k < From.Columns.size(); ++k)
        std::visit(
            [&](auto &to) {
                using TVector = std::decay_t<decltype(to)>;
                // Both columns must hold the same vector type, otherwise std::get throws. The keys
                // are moved, and row r of From becomes row r plus the old RowCount of To: with 100
                // rows in To, row 0 of From becomes row 100.
                auto &from = std::get<TVector>(From.Columns[k]);
                to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
            },
            To.Columns[k]);
    To.RowCount += From.RowCount;
}

int CompareGridSortKeys(const TVTGridSortKeys &Left, std::size_t A, const TVTGridSortKeys &Right, std::size_t B)
{
    // The keys of Left set the directions and the number of columns compared, so Right has to be
    // made for the same keys.
    for (std::size_t k = 0; k < Left.Keys.size(); ++k) {
        const int result = std::visit(
            [&](const auto &left) {
                using TVector = std::decay_t<decltype(left)>;
                const auto &a = left[A];
                const auto &b = std::get<TVector>(Right.Columns[k])[B];
                return a < b ? -1 : (b < a ? 1 : 0);
            },
            Left.Columns[k]);
        if (result != 0)
            return Left.Keys[k].Descending ? -result : result;
    }
    return 0;
}

bool GridRowsInOrder(const std::vector<const TVTGridDataClass *> &Rows, const TVTGridSortKey &Key)
{
    for (std::size_t i = 1; i < Rows.size(); ++i) {
        const int result = CompareGridRows(Rows[i - 1], Rows[i], Key);
        // Equal neighbours pass in both directions, because a stable sort would leave them where
        // they are.
        if (Key.Descending ? result < 0 : result > 0)
            return false;
    }
    return true;
}

QString GridTextSortKey(const TVTGridDataClass &Row, int DataIndex)
{
    if (Row.ValueKind(DataIndex) == NativeFieldType::Text) {
        const QStringView text = Row.TextView(DataIndex);
        QString key;
        key.reserve(text.size());
        // Tags are not masked, so markup takes part in the order. On refusal the text is
        // lower-cased as a whole instead.
        if (AppendGridLowerText(key, text, false))
            return key;
        return text.toString().toLower();
    }
    return Row.AsDisplayText(DataIndex).toLower();
}

TVTGridSortKeys GridMakeSortKeys(const std::vector<const TVTGridDataClass *> &Rows,
                                 const std::vector<TVTGridSortKey> &Keys, const std::atomic<bool> *Stop)
{
    TVTGridSortKeys keys;
    keys.Keys = Keys;
    // The count is kept apart from the columns, so a sort without keys still knows how many
    // positions to return.
    keys.RowCount = Rows.size();
    keys.Columns.reserve(Keys.size());
    for (const TVTGridSortKey &key : Keys)
        keys.Columns.push_back(KeyColumn(Rows, key, Stop));
    return keys;
}

std::vector<int> GridSortOrder(TVTGridSortKeys Keys, const std::atomic<bool> *Stop)
{
    // Without keys the rows stay as they are, so the order is 0, 1, 2 and so on.
    if (Keys.Keys.empty()) {
        std::vector<int> order(Keys.RowCount);
        std::iota(order.begin(), order.end(), 0);
        return order;
    }
    // A single key column is moved out and sorted together with its positions, which saves the
    // lookup by position that several keys need.
    if (Keys.Keys.size() == 1)
        return std::visit([&](auto &&keys) { return SortOneKey(std::move(keys), Keys.Keys[0].Descending, Stop); },
                          std::move(Keys.Columns[0]));
    std::vector<int> order(Keys.RowCount);
    std::iota(order.begin(), order.end(), 0);
    // Only positions are moved while the columns stay in place. With the first key ascending and
    // the second descending, rows (1, 5), (1, 7), (0, 2) give the order 2, 1, 0.
    std::stable_sort(order.begin(), order.end(),
                     Stoppable(
                         [&](int a, int b) {
                             for (std::size_t k = 0; k < Keys.Keys.size(); ++k) {
                                 const int result = CompareKey(Keys.Columns[k], a, b);
                                 if (result != 0)
                                     return Keys.Keys[k].Descending ? result > 0 : result < 0;
                             }
                             // Rows equal in all keys must compare as not less in both directions;
                             // the stable sort then keeps their order.
                             return false;
                         },
                         Stop));
    return order;
}

std::vector<int> GridSortOrder(const std::vector<const TVTGridDataClass *> &Rows,
                               const std::vector<TVTGridSortKey> &Keys)
{
    return GridSortOrder(GridMakeSortKeys(Rows, Keys));
}
