// Changing a grid's rows in place: storing edited cell texts, new rows with the columns' default values, deleting
// the focused row, and writing all rows to a CSV file.
#include "controls/uVTGrid.h"
#include "controls/uVTGridModel.h"
#include "controls/uWaitCursor.h"
#include "core/uCsvWrite.h"
#include "core/uTextParse.h"

// Changes rows through their row objects and keeps the model, the focus and the owner's handlers
// in step. Cell texts are converted by the field's type code, 1 for integers and 2 for
// floating-point numbers, with other codes stored as strings. Adding and deleting go through the
// model, which renumbers the nodes behind the changed place, so the node to focus is worked out in
// the numbering that holds afterwards. The CSV export only reads the rows.
void TVTGrid::SetInlineEdit(bool Value)
{
    FInlineEdit = Value;
    setEditTriggers(Value ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          : QAbstractItemView::NoEditTriggers);
}

void TVTGrid::StoreCellText(int NodeIndex, int Column, const QString &Text)
{
    TVTGridDataClass *data = NodeData(NodeIndex);
    TVTGridColumn *column = GridColumnByIndex(Column);
    if (!data || !column)
        return;
    data->SetModified(true);
    // A column that resolves to no field stores nothing, yet the row and the grid still count as
    // modified and the handler still runs.
    const int index = column->ResolveDataIndex();
    if (index >= 0) {
        switch (FDefs->Item(index).DataType) {
        case 1: {
            bool ok = false;
            // Surrounding spaces are accepted; a text such as "12a" or an empty one is stored as
            // 0.
            const int value = Text.trimmed().toInt(&ok);
            data->SetAsInteger(index, ok ? value : 0);
            break;
        }
        case 2:
            data->SetAsFloat(index, StrToFloatAnySeparator(Text));
            break;
        default:
            data->SetAsString(index, Text);
            break;
        }
    }
    FModified = true;
    if (OnAfterModifyData)
        OnAfterModifyData(*this, data, Column);
}

void TVTGrid::NewRecord(qint32 ID)
{
    const int focused = FocusedNode();
    // The new row goes right below the focused one, or to the end when nothing is focused.
    const int at = focused >= 0 ? focused + 1 : GetRecordCount();
    std::unique_ptr<TVTGridDataClass> row = RowFactory ? RowFactory(FDefs) : std::make_unique<TVTGridDataClass>(FDefs);
    // Each field gets one Add call, in the order of the definitions, so a new branch here must add
    // a value too.
    for (int i = 0; i < FDefs->Count(); ++i) {
        const TVTGridData_FieldDef &def = FDefs->Item(i);
        // The default value of the first column showing the field.
        const TVTGridColumn *column = GridColumnByIndex(GridColumnIndexByField(def.Name));
        const QString value = column ? column->DefaultValue() : QString();
        if (def.DataType == 1 && def.IsID) {
            row->AddInteger(ID);
            row->SetID(ID);
        } else if (def.DataType == 1) {
            row->AddInteger(value.trimmed().toInt());
        } else if (def.DataType == 2) {
            double number = 0;
            // Default values are read with a point as the decimal separator; one that can't be
            // read gives 0.
            row->AddDouble(TryTextToFloat(value, QLatin1Char('.'), number) ? number : 0);
        } else {
            row->AddString(value);
        }
    }
    TVTGridDataClass *data = row.get();
    FModel->InsertNode(at, std::move(row), FMultilines);
    if (FCheckSupport)
        FModel->Node(at).HasCheckBox = true;
    FFocusedData = data;
    // The focus moves in the destructor, so it happens after OnNewRecord has run and also when
    // that handler throws.
    struct TFocusAfter {
        TVTGrid &Grid;
        int Node;
        ~TFocusAfter() { Grid.FocusNode(Node, true); }
    } focusAfter{*this, at};
    if (OnNewRecord)
        OnNewRecord(*this, data);
}

void TVTGrid::DeleteFocusedRecord()
{
    const int focused = FocusedNode();
    if (focused < 0)
        return;
    // The next visible row takes the focus, else the one before; the row numbers after the deleted one move up.
    int next = -1;
    // The index is taken as it will be after the deletion: with node 3 focused and node 5 the next
    // visible one, next is 4. Nodes before the deleted one keep their numbers, so the backward
    // search stores i itself.
    for (int i = focused + 1; i < GetRecordCount() && next < 0; ++i)
        if (Node(i).Visible)
            next = i - 1;
    for (int i = focused - 1; i >= 0 && next < 0; --i)
        if (Node(i).Visible)
            next = i;
    setUpdatesEnabled(false);
    if (next < 0) {
        // With no other visible row, the pointer is cleared before DeleteNode destroys the row
        // object it refers to.
        FFocusedData = nullptr;
        selectionModel()->clear();
    }
    FModel->DeleteNode(focused);
    if (next >= 0)
        FocusNode(next, false);
    setUpdatesEnabled(true);
    CalcTotals();
    if (OnAfterDataDelete)
        OnAfterDataDelete(*this);
}

void TVTGrid::ExportToCSV(const QString &FileName)
{
    if (GetRecordCount() == 0)
        return;
    TWaitCursor wait;
    TCsvFileWriter writer(FileName);
    // Titles and cells of text fields that a spreadsheet would take for a formula are written as texts.
    for (int c = 0; c < ColumnCount(); ++c)
        writer.WriteTextCell(GridColumnByIndex(c)->Text(), true);
    writer.EndLine();
    // Worked out once per column, not per cell. A column without a field does not count as text.
    std::vector<char> textColumns(static_cast<std::size_t>(ColumnCount()));
    for (int c = 0; c < ColumnCount(); ++c) {
        const int index = GridColumnByIndex(c)->ResolveDataIndex();
        textColumns[std::size_t(c)] = index >= 0 && FDefs->Item(index).DataType == 0;
    }
    for (int node = 0; node < GetRecordCount(); ++node) {
        for (int c = 0; c < ColumnCount(); ++c)
            writer.WriteTextCell(GetCellText(node, c), textColumns[std::size_t(c)]);
        writer.EndLine();
    }
    // Reached only when all rows have been written; an exception from GetCellText leaves the
    // method before it.
    writer.Commit();
}
