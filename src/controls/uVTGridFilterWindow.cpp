// The base column filter window: activation, saved size and placement on the screen.
#include "controls/uVTGridFilterWindow.h"

#include "controls/uVTGrid.h"
#include "core/uIniFile.h"

#include <QGuiApplication>
#include <QScreen>

// Sets up a column's filter popup, switches its filter on or off and places it on the screen. The
// constructor derives a settings prefix from the column, and PopupAt later uses it to look up the
// saved width and height. The grid and column index are kept instead of a column pointer, so
// SetActive and PopupAt look the column up anew and cope with finding none.
TVTGridFilterWindow::TVTGridFilterWindow(QWidget *AOwner, TVTGrid &Grid, int ColumnIndex)
    : QWidget(AOwner, Qt::Popup | Qt::FramelessWindowHint), FGrid(Grid), FColumnIndex(ColumnIndex)
{
    const TVTGridColumn *column = Grid.GridColumnByIndex(ColumnIndex);
    const QString field = column ? column->FieldName() : QString();
    if (Grid.IniFile() && column)
        FSettingsPrefix = column->ConfigPath() + QStringLiteral("/filter_");
    setObjectName(QStringLiteral("Filter_") + field);
    setWindowTitle(objectName());
    setMinimumWidth(180);
    setMaximumWidth(500);
}

void TVTGridFilterWindow::SetActive(bool Active)
{
    FActive = Active;
    const TVTGridColumn *column = FGrid.GridColumnByIndex(FColumnIndex);
    // The flag is already set when the grid filters, and OnFilterChange is told only after the
    // filter has been applied.
    FGrid.ApplyFilters(column ? column->FilterText() : QString(), FColumnIndex, 0, 0, true);
    if (OnFilterChange)
        OnFilterChange(FGrid, FColumnIndex, Active);
}

QRect FitPopupRect(int Left, int Top, int Width, int Height, const QRect &WorkArea)
{
    // QRect::bottom() is top + height - 1, hence the + 1. With a work area from 0 to 1079, Top
    // 1000 and Height 200 reach 1200, past 1080, so Top becomes 800.
    if (Top + Height > WorkArea.bottom() + 1) {
        Top -= Height;
        if (Top < WorkArea.top()) {
            // Cutting the height by the overshoot keeps the lower edge at the anchor: Top 300 and
            // Height 900 give -600, then Top 0 and Height 300.
            Height -= WorkArea.top() - Top;
            Top = WorkArea.top();
        }
    }
    if (Left + Width > WorkArea.right() + 1) {
        Left -= Width;
        if (Left < WorkArea.left()) {
            Width -= WorkArea.left() - Left;
            Left = WorkArea.left();
        }
    }
    return QRect(Left, Top, Width, Height);
}

void TVTGridFilterWindow::PopupAt(int X, int Y, int MaxWidth)
{
    int left = X, top = Y, height = 18;
    const TVTGridColumn *column = FGrid.GridColumnByIndex(FColumnIndex);
    int width = column ? column->Width() : minimumWidth();
    if (MaxWidth > 0)
        setMaximumWidth(MaxWidth);
    CalcPopupSize(left, top, width, height);
    // The computed size serves as the default, so a saved width or height wins over CalcPopupSize,
    // each on its own.
    if (TIniFile *store = FGrid.IniFile(); store && !FSettingsPrefix.isEmpty()) {
        width = store->ReadInteger(QStringLiteral("config"), FSettingsPrefix + QStringLiteral("width"), width);
        height = store->ReadInteger(QStringLiteral("config"), FSettingsPrefix + QStringLiteral("height"), height);
    }
    QScreen *screen = QGuiApplication::screenAt(QPoint(X, Y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen, a huge area lets ordinary positions through unchanged.
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
    setGeometry(FitPopupRect(left, top, width, height, work));
    show();
}
