// Cross-tabs of report templates: the rows of one or more nested data sets gathered into a table whose rows and
// columns are the distinct values of two expressions and whose cells sum or count a third, with totals, laid out as
// HTML tables that repeat their header row on every page and continue on further pages with the columns that do not
// fit the page's width.
#pragma once

#include "extensions/reportexpr.h"

class TReportNames;

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

struct TCrossTabSpec {
    enum TFunction { Sum, Count };

    // The data sets the cross-tab reads, outer first: for each row of one, every row of the next.
    QStringList DataSets;
    std::shared_ptr<TReportExpression> Rows;
    std::shared_ptr<TReportExpression> Columns;
    // Count without a value counts rows; with one, rows whose value is not empty.
    std::shared_ptr<TReportExpression> Value;
    TFunction Function = Sum;
    // 1 ascending by value, -1 descending, 0 in the order first met.
    int RowOrder = 1;
    int ColumnOrder = 1;
    bool RowTotals = true;
    bool ColumnTotals = true;
    bool RowHeader = true;
    // FormatFloat pattern of cells and totals; empty: integers as they are, other numbers with two decimals.
    QString Format;
    QString Corner;
    QString TotalCaption = QStringLiteral("Итого");
    // Wider cell texts wrap, in layout pixels.
    int MaxCellWidth = 250;
};

class TCrossTab
{
public:
    // Cross-tabs larger than this many rows, columns or cells are refused.
    static constexpr int MaxRows = 100000;
    static constexpr int MaxColumns = 2000;
    static constexpr int MaxCells = 2000000;

    explicit TCrossTab(std::shared_ptr<const TCrossTabSpec> Spec);

    // Reads every row of the spec's data sets from Names (the inner ones once for each row of the one outside them),
    // adds each row's values and orders the headings. Raises EReportError when an expression fails or Add does.
    void Gather(TReportNames &Names);
    // Adds one row of the data: its row and column heading values and its value. Raises EReportError when the value
    // of a sum is no number or the table grows past its limits.
    void Add(const QVariant &Row, const QVariant &Column, const QVariant &Value);
    // Orders rows and columns; call once after the last Add.
    void Finish();

    const TCrossTabSpec &Spec() const { return *FSpec; }
    int RowCount() const { return int(FRows.Keys.size()); }
    int ColumnCount() const { return int(FColumns.Keys.size()); }
    // Heading texts and cell texts in display order (after Finish); an empty cell is an empty text.
    QString RowText(int Row) const;
    QString ColumnText(int Column) const;
    QString CellText(int Row, int Column) const;
    QString RowTotalText(int Row) const;
    QString ColumnTotalText(int Column) const;
    QString GrandTotalText() const;

    // The HTML of the cross-tab for a printable area Width pixels wide. Head and Tail: the report document's own
    // (its styles), used to measure the texts. Columns that do not fit follow in further tables, each on a new page,
    // with the row headings repeated.
    QString Html(double Width, const QString &Head, const QString &Tail) const;

private:
    struct TAxis {
        QHash<QString, int> Index;  // heading text -> number in the order met
        std::vector<QVariant> Keys; // in the order met
        std::vector<QString> Texts;
        std::vector<int> Order; // display position -> number
        int Find(const QVariant &Key, int Limit, const char *What);
        void Sort(int Direction);
    };
    struct TCell {
        double Sum = 0;
        qint64 Count = 0;
        bool Integral = true;
        void Add(const TCell &Other);
    };

    QString Shown(const TCell &Cell) const;
    TCell Total(bool OfRow, int Number) const;
    const TCell *CellAt(int RowNumber, int ColumnNumber) const;
    // The table of columns First to Last (display positions), with the totals column when Totals.
    QString Table(const std::vector<int> &Widths, int First, int Last, bool Totals, bool NewPage) const;

    std::shared_ptr<const TCrossTabSpec> FSpec;
    TAxis FRows;
    TAxis FColumns;
    QHash<quint64, TCell> FCells; // row number << 32 | column number
};
