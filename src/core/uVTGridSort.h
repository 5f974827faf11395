// Sorting grid rows by several fields: integers and floats by value, texts by their displayed form without regard
// to letter case; each key ascending or descending; equal rows keep their order.
#pragma once

#include <QString>
#include <vector>

class TVTGridDataClass;

struct TVTGridSortKey {
    int DataIndex = -1; // the field's position in the rows' values
    int DataType = 0;   // NativeFieldType: integers by AsInteger, floats and dates by AsFloat, texts by AsDisplayText
    bool Descending = false;
};

// The new order of Rows: element i of the result is the position in Rows of the row that comes i-th. Null rows
// compare as empty. The first key that tells two rows apart decides. FirstTextKeys, when given for a first key of
// type text, are that key's values already lower-cased (one per row), which saves reading them from the rows.
std::vector<int> GridSortOrder(const std::vector<const TVTGridDataClass *> &Rows,
                               const std::vector<TVTGridSortKey> &Keys, std::vector<QString> FirstTextKeys = {});
// True when Rows already stand in the order of Key (so that sorting them by it would keep them all in place), found
// without making the keys. Null rows compare as empty.
bool GridRowsInOrder(const std::vector<const TVTGridDataClass *> &Rows, const TVTGridSortKey &Key);
// The sort key of a text value: its displayed text lower-cased.
QString GridTextSortKey(const TVTGridDataClass &Row, int DataIndex);
