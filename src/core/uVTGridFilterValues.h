// The values of a column value filter without its window: the distinct or listed values of a column with the grid
// rows holding each, which values are shown and ticked, the state of the select-all entry, narrowing by typed words,
// and the rows the ticked values let pass.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The data of one value of the filter.
struct TFilterDataClass {
    // The grid nodes whose cell holds this value.
    std::vector<int> GridRows;
    // The key of a listed value; empty otherwise.
    QString Key;
    // The value's caption.
    QString Text;
    bool Checked = true;
    bool Hidden = false;
};

enum class TFilterCheckState { Unchecked, Mixed, Checked };

class TVTGridFilterValues
{
public:
    // Caption of the value of empty cells.
    static QString EmptyValueText();
    // Caption of the select-all entry.
    static QString SelectAllText();

    // One value per distinct text of RowValues (the field's text of each grid node, hidden rows included), empty
    // texts under EmptyValueText(); sorted by text with regard to case, all ticked.
    void LoadDistinct(const QStringList &RowValues);
    // One value per "key=text" entry of ValueList, in list order, then EmptyValueText() with an empty key. A row
    // joins every value whose key is one of its ";"-separated keys; a row that joins none (an empty cell, unknown
    // keys) joins the empty value. Values without rows are hidden; equal captions are merged.
    void LoadListed(const QStringList &ValueList, const QStringList &RowValues);
    void Clear();

    std::vector<TFilterDataClass> &Values() { return FValues; }
    const std::vector<TFilterDataClass> &Values() const { return FValues; }
    int Count() const { return int(FValues.size()); }

    // Over the shown values: all ticked (at least one) → Checked; some → Mixed; otherwise Unchecked.
    TFilterCheckState SelectAllState() const;
    // Ticks or unticks every shown value.
    void SetAllChecked(bool Checked);
    // Ticks exactly the shown values whose caption is Text.
    void SelectText(const QString &Text);
    // The number of a value's rows that RowVisible says are shown.
    int VisibleRowCount(int Value, const std::function<bool(int GridRow)> &RowVisible) const;
    // Shows the values that have a row for which RowVisible is true, hides the others.
    void ShowVisible(const std::function<bool(int GridRow)> &RowVisible);
    // Narrows the shown values to those with rows whose caption holds Words in order (tags masked, without regard
    // to case); no words show (and tick) every value with rows.
    void ShowMatching(const QStringList &Words);

    // Takes the shown, ticked values: their captions joined by "; " and their rows as the rows that pass.
    void Accept(int GridRowCount);
    const QString &CaptionText() const { return FCaptionText; }
    bool Accepts(int GridRow) const
    {
        return GridRow >= 0 && GridRow < int(FAccepted.size()) && FAccepted[std::size_t(GridRow)];
    }

private:
    // Sorted neighbours with one caption become one value holding the rows of all.
    void MergeEqual();

    std::vector<TFilterDataClass> FValues;
    std::vector<char> FAccepted;
    QString FCaptionText;
};
