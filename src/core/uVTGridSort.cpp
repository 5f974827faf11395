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
#include <variant>

namespace
{

// The keys of one sort field for every row.
using TKeyColumn = std::variant<std::vector<qint32>, std::vector<double>, std::vector<QString>>;

TKeyColumn KeyColumn(const std::vector<const TVTGridDataClass *> &Rows, const TVTGridSortKey &Key)
{
    switch (Key.DataType) {
    case NativeFieldType::Integer: {
        std::vector<qint32> keys(Rows.size());
        for (std::size_t i = 0; i < Rows.size(); ++i)
            keys[i] = Rows[i] ? Rows[i]->AsInteger(Key.DataIndex) : 0;
        return keys;
    }
    case NativeFieldType::Float:
    case NativeFieldType::DateTime: {
        std::vector<double> keys(Rows.size());
        for (std::size_t i = 0; i < Rows.size(); ++i)
            keys[i] = Rows[i] ? Rows[i]->AsFloat(Key.DataIndex) : 0;
        // A value that is no number sorts first, so the order stays a strict one.
        for (double &key : keys)
            if (std::isnan(key))
                key = -std::numeric_limits<double>::infinity();
        return keys;
    }
    default: {
        std::vector<QString> keys(Rows.size());
        for (std::size_t i = 0; i < Rows.size(); ++i)
            if (Rows[i])
                keys[i] = GridTextSortKey(*Rows[i], Key.DataIndex);
        return keys;
    }
    }
}

// One key: sorts (key, position) pairs, which keeps the compared keys next to each other in memory.
template <class T> std::vector<int> SortOneKey(std::vector<T> &&Keys, bool Descending)
{
    std::vector<std::pair<T, int>> items;
    items.reserve(Keys.size());
    for (std::size_t i = 0; i < Keys.size(); ++i)
        items.emplace_back(std::move(Keys[i]), int(i));
    if (Descending)
        std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return b.first < a.first; });
    else
        std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<int> order;
    order.reserve(items.size());
    for (const auto &item : items)
        order.push_back(item.second);
    return order;
}

int CompareKey(const TKeyColumn &Column, int A, int B)
{
    return std::visit(
        [A, B](const auto &keys) {
            const auto &a = keys[std::size_t(A)];
            const auto &b = keys[std::size_t(B)];
            return a < b ? -1 : (b < a ? 1 : 0);
        },
        Column);
}

} // namespace

bool GridRowsInOrder(const std::vector<const TVTGridDataClass *> &Rows, const TVTGridSortKey &Key)
{
    auto compare = [&Key](const TVTGridDataClass *A, const TVTGridDataClass *B) {
        switch (Key.DataType) {
        case NativeFieldType::Integer: {
            const qint32 a = A ? A->AsInteger(Key.DataIndex) : 0, b = B ? B->AsInteger(Key.DataIndex) : 0;
            return a < b ? -1 : (b < a ? 1 : 0);
        }
        case NativeFieldType::Float:
        case NativeFieldType::DateTime: {
            auto value = [&Key](const TVTGridDataClass *Row) {
                const double v = Row ? Row->AsFloat(Key.DataIndex) : 0;
                return std::isnan(v) ? -std::numeric_limits<double>::infinity() : v;
            };
            const double a = value(A), b = value(B);
            return a < b ? -1 : (b < a ? 1 : 0);
        }
        default:
            return CompareGridLowerTexts(A ? A->AsDisplayText(Key.DataIndex) : QString(),
                                         B ? B->AsDisplayText(Key.DataIndex) : QString());
        }
    };
    for (std::size_t i = 1; i < Rows.size(); ++i) {
        const int result = compare(Rows[i - 1], Rows[i]);
        if (Key.Descending ? result < 0 : result > 0)
            return false;
    }
    return true;
}

QString GridTextSortKey(const TVTGridDataClass &Row, int DataIndex)
{
    return Row.AsDisplayText(DataIndex).toLower();
}

std::vector<int> GridSortOrder(const std::vector<const TVTGridDataClass *> &Rows,
                               const std::vector<TVTGridSortKey> &Keys, std::vector<QString> FirstTextKeys)
{
    if (Keys.empty()) {
        std::vector<int> order(Rows.size());
        std::iota(order.begin(), order.end(), 0);
        return order;
    }
    const bool givenFirst = Keys[0].DataType == NativeFieldType::Text && FirstTextKeys.size() == Rows.size();
    auto keyColumn = [&](std::size_t k) {
        return k == 0 && givenFirst ? TKeyColumn(std::move(FirstTextKeys)) : KeyColumn(Rows, Keys[k]);
    };
    if (Keys.size() == 1)
        return std::visit([&](auto &&keys) { return SortOneKey(std::move(keys), Keys[0].Descending); }, keyColumn(0));
    std::vector<TKeyColumn> columns;
    columns.reserve(Keys.size());
    for (std::size_t k = 0; k < Keys.size(); ++k)
        columns.push_back(keyColumn(k));
    std::vector<int> order(Rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (std::size_t k = 0; k < Keys.size(); ++k) {
            const int result = CompareKey(columns[k], a, b);
            if (result != 0)
                return Keys[k].Descending ? result > 0 : result < 0;
        }
        return false;
    });
    return order;
}
