// Grid columns: their look in the header, their field, value list, filter and sort state, and the settings they
// write when the user changes them.
#include "controls/uVTGridColumn.h"

#include "controls/uVTGrid.h"
#include "controls/uVTGridFilterWindow.h"
#include "controls/uVTGridHeader.h"
#include "controls/uVTGridModel.h"
#include "core/uIniFile.h"
#include "core/uVTGridSettings.h"

// Holds one grid column's state and passes each change that shows on screen to the grid. Width,
// visibility and the hidden flag go through SyncSection under the column's current index, the
// caption and alignment through the grid's model, and the sort through a repaint of the header.
// The sort and the sp_ch_ignore option are also written to the grid's settings store under
// ConfigPath. The column keeps a reference to its grid, so the grid must outlive it.
TVTGridColumn::TVTGridColumn(TVTGrid &Grid) : FGrid(Grid) {}

TVTGridColumn::~TVTGridColumn()
{
    // FFilterWindow is a QPointer, so it is already null when something else destroyed the window,
    // and no second delete happens.
    if (FFilterWindow)
        delete FFilterWindow.data();
}

// Searched on each call and not stored, so it stays right when columns move; -1 means the grid
// does not list this column.
int TVTGridColumn::Index() const
{
    for (int i = 0; i < FGrid.ColumnCount(); ++i)
        if (FGrid.GridColumnByIndex(i) == this)
            return i;
    return -1;
}

void TVTGridColumn::SetText(const QString &Value)
{
    FText = Value;
    const int index = Index();
    if (index >= 0)
        emit FGrid.GridModel()->headerDataChanged(Qt::Horizontal, index, index);
}

void TVTGridColumn::SetWidth(int Value)
{
    FWidth = FHidden ? 0 : qMax(0, Value);
    FGrid.SyncSection(Index());
}

void TVTGridColumn::SetAlignment(Qt::Alignment Value)
{
    FAlignment = Value;
    FGrid.GridModel()->AllChanged();
}

void TVTGridColumn::SetVisible(bool Value)
{
    FVisible = Value && !FHidden;
    FGrid.SyncSection(Index());
}

void TVTGridColumn::SetFieldName(const QString &Value)
{
    FFieldName = Value;
    // The old index belongs to the old field; -1 makes ResolveDataIndex look the new name up.
    FDataIndex = -1;
}

int TVTGridColumn::ResolveDataIndex()
{
    if (FDataIndex < 0 && !FFieldName.isEmpty())
        FDataIndex = FGrid.FieldIndexByName(FFieldName);
    return FDataIndex;
}

void TVTGridColumn::SetHidden(bool Value)
{
    // Clearing the flag restores nothing: after SetHidden(false) the width is still 0 and the
    // column stays invisible until both are set again.
    FHidden = Value;
    if (Value) {
        FWidth = 0;
        FEnabled = false;
        FVisible = false;
    }
    FGrid.SyncSection(Index());
}

void TVTGridColumn::SetValueList(const QStringList &Value)
{
    FValueList.clear();
    FValueTexts.clear();
    for (const QString &entry : Value) {
        // Only the first equals sign splits: "1=a=b" gives key "1" and text "a=b", and an entry
        // without one becomes a key with an empty text.
        const qsizetype equals = entry.indexOf(u'=');
        AddValue(equals < 0 ? entry : entry.left(equals), equals < 0 ? QString() : entry.mid(equals + 1));
    }
}

void TVTGridColumn::AddValue(const QString &Key, const QString &Text)
{
    FValueList << Key + u'=' + Text;
    // A repeated key appears twice in the list, but lookups keep its first text.
    if (!FValueTexts.contains(Key))
        FValueTexts.insert(Key, Text);
}

QString TVTGridColumn::ValueText(const QString &Key) const
{
    return FValueTexts.value(Key);
}

void TVTGridColumn::SetFilterText(const QString &Value)
{
    if (Value == FFilterText)
        return;
    FFilterText = Value;
    FFilterWords = GridColumnFilterWords(Value);
}

void TVTGridColumn::SetFilterWindow(TVTGridFilterWindow *Window)
{
    // Deletion waits for the event loop, so a window can be replaced while its own code is
    // running. Passing the current window again keeps it.
    if (FFilterWindow && FFilterWindow != Window)
        FFilterWindow->deleteLater();
    FFilterWindow = Window;
}

QString TVTGridColumn::ConfigPath() const
{
    return FGrid.GetConfigPath() + QStringLiteral("column/") + GridColumnKey(FFieldName);
}

void TVTGridColumn::WriteSetting(const QString &Key, const QString &Value) const
{
    if (FGrid.IniFile())
        FGrid.IniFile()->WriteString(QStringLiteral("config"), ConfigPath() + Key, Value);
}

void TVTGridColumn::SetSpChIgnore(bool Value)
{
    if (Value == FSpChIgnore)
        return;
    FSpChIgnore = Value;
    WriteSetting(QStringLiteral("/sp_ch_ignore"), Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TVTGridColumn::SetSortValue(int &Field, int Value, const QString &Key)
{
    if (Value == Field)
        return;
    Field = Value;
    if (FGrid.DataLoaded())
        WriteSetting(Key, QString::number(Value));
    FGrid.Header()->viewport()->update();
}

void TVTGridColumn::SetSortPosition(int Value)
{
    SetSortValue(FSortPosition, Value, QStringLiteral("/sortorder"));
}

void TVTGridColumn::SetSortDirection(int Value)
{
    SetSortValue(FSortDirection, Value, QStringLiteral("/sortdirection"));
}

void TVTGridColumn::SetSortState(int Position, int Direction)
{
    FSortPosition = qMax(0, Position);
    FSortDirection = Direction == 1 ? 1 : 0;
    FGrid.Header()->viewport()->update();
}
