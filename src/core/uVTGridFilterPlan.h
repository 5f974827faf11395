// One filter pass over a grid's rows, decided once on the main thread and then read by any thread: the quick-filter
// words over the text columns, and the column filters (words, a number and its condition, or the rows a filter window
// accepts). A pass reads only the rows and the plan, so it may run on a worker thread.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

class TVTGridDataClass;

// A column as a pass reads its cells.
struct TVTGridFilterField {
    int DataIndex = -1;
    // Cells holding keys (values type 3) show the texts of their keys, "; " between them.
    bool KeyedValues = false;
    QHash<QString, QString> ValueTexts;
    // The cell text made on the main thread (a cell script); a plan with such a field runs there only.
    std::function<QString(int NodeIndex)> MainThreadText;
};

// One column filter.
struct TVTGridColumnTest {
    enum TKind { ByWords, ByNumber, ByAcceptedRows };
    TVTGridFilterField Field;
    TKind Kind = ByWords;
    QStringList Words;
    bool IgnoreSpecial = false;
    bool FilterIsNumber = false;
    double FilterValue = 0;
    int Operator = 0;
    // Per node: the rows a filter window accepts.
    std::vector<char> Accepted;
};

class TVTGridFilterPlan
{
public:
    QStringList QuickWords;
    bool SplitMode = false;
    std::vector<TVTGridFilterField> QuickFields;
    std::vector<TVTGridColumnTest> Tests;

    // True when a field's text is made by the main thread.
    bool NeedsMainThread() const;
    // Whether the row of node NodeIndex passes. Scratch is a text buffer of the calling thread.
    bool Passes(const TVTGridDataClass *Row, int NodeIndex, QString &Scratch) const;
    // The pass of every row (Rows in node order): 1 shown, 0 hidden. Raises EGridWorkStopped once Stop is set.
    std::vector<char> Run(const std::vector<const TVTGridDataClass *> &Rows,
                          const std::atomic<bool> *Stop = nullptr) const;

private:
    bool PassesQuick(const TVTGridDataClass &Row, int NodeIndex, QString &Scratch) const;
    bool PassesTest(const TVTGridColumnTest &Test, const TVTGridDataClass &Row, int NodeIndex) const;
};

// The displayed text of a cell as a pass reads it: the row's displayed value, keys replaced by their texts.
QString GridFilterCellText(const TVTGridDataClass &Row, int NodeIndex, const TVTGridFilterField &Field);
