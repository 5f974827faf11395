// A column of the program's grid: the data field it shows, its look, and the per-column state of filtering, sorting,
// totals and cell scripts.
#pragma once

#include "controls/uVTGridFilterWindow.h"
#include "core/uTemplateRow.h"
#include "core/uVTGridMatch.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <Qt>

class QWidget;
class TVTGrid;

class TVTGridColumn : public TTemplateColumn
{
public:
    explicit TVTGridColumn(TVTGrid &Grid);
    ~TVTGridColumn() override;
    TVTGridColumn(const TVTGridColumn &) = delete;
    TVTGridColumn &operator=(const TVTGridColumn &) = delete;

    TVTGrid &Grid() const { return FGrid; }
    // Position in the grid's columns (the header's logical index).
    int Index() const;

    // The caption shown in the header.
    const QString &Text() const { return FText; }
    void SetText(const QString &Value);
    int Width() const override { return FWidth; }
    void SetWidth(int Value);
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment Value);
    // The column's visible option: a column without it is not shown, but the quick filter still reads it when it
    // has the hidden flag.
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Enabled() const { return FEnabled; }
    // Shown: visible and not hidden.
    bool Shown() const { return FVisible && !FHidden; }
    // The cell colour; invalid means the window colour.
    QColor Color() const { return FColor; }
    void SetColor(const QColor &Value) { FColor = Value; }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }

    // The data field shown, found by name; the data index is its definition's position, -1 until resolved.
    const QString &FieldName() const { return FFieldName; }
    void SetFieldName(const QString &Value);
    int DataIndex() const { return FDataIndex; }
    void SetDataIndex(int Value) { FDataIndex = Value; }
    // Resolves the data index by field name when it is -1 and keeps it; -1 when the rows have no such field.
    int ResolveDataIndex();

    bool IsHTML() const { return FIsHTML; }
    void SetIsHTML(bool Value) { FIsHTML = Value; }
    // A product text template evaluated for each cell of an HTML column.
    const QString &Script() const { return FScript; }
    void SetScript(const QString &Value) { FScript = Value; }
    // A hidden column can never be shown: its width is 0 and it has neither the enabled nor the visible option.
    bool Hidden() const { return FHidden; }
    void SetHidden(bool Value);
    bool Totals() const { return FTotals; }
    void SetTotals(bool Value) { FTotals = Value; }
    // The sum over the visible rows (CalcTotals).
    double Total() const { return FTotal.Value(); }
    TGridTotal &TotalSum() { return FTotal; }
    // The text a new row gets for this column's field.
    const QString &DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(const QString &Value) { FDefaultValue = Value; }
    // Values type of the attribute: 3 means cells hold ";"-separated keys looked up in the value list.
    int ValuesType() const { return FValuesType; }
    void SetValuesType(int Value) { FValuesType = Value; }
    // "key=text" entries.
    const QStringList &ValueList() const { return FValueList; }
    void SetValueList(const QStringList &Value);
    void AddValue(const QString &Key, const QString &Text);
    // The text of a key in the value list; empty when the list has no such key.
    QString ValueText(const QString &Key) const;
    // The texts of the keys (values type 3).
    const QHash<QString, QString> &ValueTexts() const { return FValueTexts; }

    // Column filter: the text, its words, the operator of the numeric filter and an optional filter window.
    const QString &FilterText() const { return FFilterText; }
    // Sets the text and rebuilds the words when it changed.
    void SetFilterText(const QString &Value);
    const QStringList &FilterWords() const { return FFilterWords; }
    int FilterOperator() const { return FFilterOperator; }
    void SetFilterOperator(int Value) { FFilterOperator = Value; }
    TVTGridFilterWindow *FilterWindow() const { return FFilterWindow; }
    // Takes ownership of Window (null frees the current one).
    void SetFilterWindow(TVTGridFilterWindow *Window);
    // Texts of this column are compared without special characters; saved as "sp_ch_ignore".
    bool SpChIgnore() const { return FSpChIgnore; }
    void SetSpChIgnore(bool Value);

    // Position in the sort (0 not sorted) and direction (0 ascending, 1 descending). Changes are saved while the
    // grid's data is loaded.
    int SortPosition() const { return FSortPosition; }
    void SetSortPosition(int Value);
    int SortDirection() const { return FSortDirection; }
    void SetSortDirection(int Value);
    // Takes a saved sort without saving it again: a position below 1 means not sorted, a direction other than 1
    // ascending.
    void SetSortState(int Position, int Direction);

    // Controls the owner placed above and below the column.
    QWidget *HeaderControl() const { return FHeaderControl; }
    void SetHeaderControl(QWidget *Value) { FHeaderControl = Value; }
    QWidget *FooterControl() const { return FFooterControl; }
    void SetFooterControl(QWidget *Value) { FFooterControl = Value; }

    // The settings key prefix of this column: the grid's prefix, "column/" and the field name in lower case.
    QString ConfigPath() const;

private:
    friend class TVTGrid;
    void WriteSetting(const QString &Key, const QString &Value) const;
    // Sets a sort value, saving it under Key while the grid's data is loaded, and repaints the header.
    void SetSortValue(int &Field, int Value, const QString &Key);

    TVTGrid &FGrid;
    QString FText;
    int FWidth = 100;
    Qt::Alignment FAlignment = Qt::AlignLeft;
    bool FVisible = true;
    bool FEnabled = true;
    QColor FColor;
    int FTag = 0;
    QString FFieldName;
    int FDataIndex = -1;
    bool FIsHTML = false;
    QString FScript;
    bool FHidden = false;
    bool FTotals = false;
    TGridTotal FTotal;
    QString FDefaultValue;
    int FValuesType = 0;
    QStringList FValueList;
    QHash<QString, QString> FValueTexts;
    QString FFilterText;
    QStringList FFilterWords;
    int FFilterOperator = 0;
    QPointer<TVTGridFilterWindow> FFilterWindow;
    bool FSpChIgnore = false;
    int FSortPosition = 0;
    int FSortDirection = 0;
    QPointer<QWidget> FHeaderControl;
    QPointer<QWidget> FFooterControl;
};
