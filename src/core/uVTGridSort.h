// Sorting grid rows by several fields: integers and floats by value, texts by their displayed form without regard
// to letter case; each key ascending or descending; equal rows keep their order. A sort reads the rows once, to make
// their keys, and then works on the keys alone, so that a sort on a worker thread can let go of the rows early; it
// can be stopped from another thread.
#pragma once

#include <QString>
#include <atomic>
#include <variant>
#include <vector>

class TVTGridDataClass;
class TVTGridDataDefs;

struct TVTGridSortKey {
    int DataIndex = -1; // the field's position in the rows' values
    int DataType = 0;   // NativeFieldType: integers by AsInteger, floats and dates by AsFloat, texts by AsDisplayText
    bool Descending = false;
    bool operator==(const TVTGridSortKey &) const = default;
};

// A sort column as a load knows it before its rows exist: the field's name and the direction.
struct TVTGridSortField {
    QString FieldName;
    bool Descending = false;
    bool operator==(const TVTGridSortField &) const = default;
};
// The keys of Fields in rows of Defs, in order; a field the rows lack is left out.
std::vector<TVTGridSortKey> GridSortKeysOf(const std::vector<TVTGridSortField> &Fields, const TVTGridDataDefs &Defs);

// Raised inside a sort, a key making or a filter pass whose stop flag was set.
struct EGridWorkStopped {
};

// The keys of rows for a sort: one column of keys per sort key, one entry per row.
struct TVTGridSortKeys {
    using TColumn = std::variant<std::vector<qint32>, std::vector<double>, std::vector<QString>>;
    std::vector<TVTGridSortKey> Keys;
    std::vector<TColumn> Columns;
    std::size_t RowCount = 0;
};

// Reads the keys of Rows (null rows have empty keys). Raises EGridWorkStopped once Stop is set.
TVTGridSortKeys GridMakeSortKeys(const std::vector<const TVTGridDataClass *> &Rows,
                                 const std::vector<TVTGridSortKey> &Keys, const std::atomic<bool> *Stop = nullptr);
// The new order: element i of the result is the position of the row that comes i-th. The first key that tells two
// rows apart decides. Raises EGridWorkStopped once Stop is set.
std::vector<int> GridSortOrder(TVTGridSortKeys Keys, const std::atomic<bool> *Stop = nullptr);
// Both steps at once.
std::vector<int> GridSortOrder(const std::vector<const TVTGridDataClass *> &Rows,
                               const std::vector<TVTGridSortKey> &Keys);

// Appends the keys of From after those of To (both made for the same sort keys).
void AppendGridSortKeys(TVTGridSortKeys &To, TVTGridSortKeys &&From);
// Compares the keys of row A of Left with those of row B of Right as the sort orders them, each key in its direction:
// below 0 when A comes first, 0 when the keys are equal.
int CompareGridSortKeys(const TVTGridSortKeys &Left, std::size_t A, const TVTGridSortKeys &Right, std::size_t B);
// True when Rows stand in the order of Keys already.
bool GridRowsInOrderBy(const std::vector<const TVTGridDataClass *> &Rows, const std::vector<TVTGridSortKey> &Keys,
                       const std::atomic<bool> *Stop = nullptr);
// Compares two rows by all keys as the sort orders them (each key in its direction).
int CompareGridRowsBy(const TVTGridDataClass *A, const TVTGridDataClass *B, const std::vector<TVTGridSortKey> &Keys);

// Compares two rows by one key as the sort does (null rows as empty ones): below 0, 0 or above 0, ascending.
int CompareGridRows(const TVTGridDataClass *A, const TVTGridDataClass *B, const TVTGridSortKey &Key);
// True when Rows already stand in the order of Key (so that sorting them by it would keep them all in place), found
// without making the keys. Null rows compare as empty.
bool GridRowsInOrder(const std::vector<const TVTGridDataClass *> &Rows, const TVTGridSortKey &Key);
// The sort key of a text value: its displayed text lower-cased.
QString GridTextSortKey(const TVTGridDataClass &Row, int DataIndex);
