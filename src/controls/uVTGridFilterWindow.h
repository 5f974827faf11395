// Base of the grid's column filter windows: a borderless popup under a column that decides which rows pass, with
// its size kept in the settings file and its place fitted into the screen.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class TVTGrid;

class TVTGridFilterWindow : public QWidget
{
    Q_OBJECT

public:
    // Told when a window's filter is switched on or off.
    using TOnFilterChange = std::function<void(TVTGrid &Grid, int Column, bool Active)>;

    // CreateFilter: inactive, borderless, named "Filter_" + the column's field name, 180 to 500 pixels wide.
    TVTGridFilterWindow(QWidget *AOwner, TVTGrid &Grid, int ColumnIndex);

    bool Active() const { return FActive; }
    // Sets the active flag, filters the grid again for this column and tells OnFilterChange.
    void SetActive(bool Active);
    TVTGrid &Grid() const { return FGrid; }
    int ColumnIndex() const { return FColumnIndex; }
    // Settings prefix of the window's size: the column's settings path + "/filter_"; empty without a store.
    const QString &SettingsPrefix() const { return FSettingsPrefix; }
    QString GetFilterCaption() const { return GetCaptionText(); }

    // The text describing the active filter.
    virtual QString GetCaptionText() const { return QString(); }
    // Fills the window from the column.
    virtual void LoadValues() { FActive = false; }
    // Forgets the filter.
    virtual void ClearFilter() { FActive = false; }
    virtual void ApplyFilter() {}
    virtual void SelectValue(const QString &Text) { Q_UNUSED(Text); }
    // Whether the row of a node passes; called once with node -1 before a filtering pass to prepare.
    virtual bool AcceptNode(int NodeIndex)
    {
        Q_UNUSED(NodeIndex);
        return false;
    }
    // Shows the window at (X, Y) with the column's width and 18 pixels height, adjusted by CalcPopupSize, replaced
    // by the saved size, and fitted into the screen's work area (opening above or to the left when needed).
    virtual void PopupAt(int X, int Y, int MaxWidth);
    virtual void CalcPopupSize(int &Left, int &Top, int &Width, int &Height)
    {
        Q_UNUSED(Left);
        Q_UNUSED(Top);
        Q_UNUSED(Width);
        Q_UNUSED(Height);
    }

    TOnFilterChange OnFilterChange;

protected:
    bool FActive = false;

private:
    TVTGrid &FGrid;
    int FColumnIndex;
    QString FSettingsPrefix;
};

// Fits a window rectangle into a work area: a window reaching past the bottom opens above its anchor (Top - Height)
// and is clipped at the top; likewise horizontally.
QRect FitPopupRect(int Left, int Top, int Width, int Height, const QRect &WorkArea);
