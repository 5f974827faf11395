// The parts of the window checks (ScreenCheck.h) and the geometry they share: where a widget is shown, what its
// parents leave of it, what room lies beside it, and whose tool tip holds a text.
#pragma once

#include "ScreenCheck.h"

#include <QList>
#include <QRect>
#include <QString>

class QWidget;
struct TPaintedText;

namespace screencheck
{

// A text fits when it needs at most one pixel more than it has (rounding of font metrics); a line may reach two
// pixels below its room, which its descent leaves empty.
constexpr int Tolerance = 1;
constexpr int LineTolerance = 2;

QString WidgetName(QWidget *Widget, QWidget *Window);
QString Plain(const QString &Text);
QString WithoutMnemonic(QString Text);
// Whether a widget and all its parents up to the window are shown and it does not lie wholly under a sibling of
// itself or of a parent stacked above it (a page behind another).
bool Shown(QWidget *Widget, QWidget *Window);
// The part of a widget's rectangle (its own coordinates) its parents leave visible, up to the window or the first
// scroll area viewport (whose content scrolls).
QRect VisiblePart(QWidget *Widget, QWidget *Window);
// A rectangle of a widget (its own coordinates) on the window, cut by every parent, scroll area viewports too.
QRect OnWindow(QWidget *Widget, QWidget *Window, const QRect &Rect);
// The free room to the right of a widget inside its parent: up to the nearest sibling beside it, else to the
// parent's contents edge.
int SpareWidth(QWidget *Widget);
// Whether a scroll area holding the widget lets the user scroll sideways to what lies past its viewport's edge.
bool ScrollsSideways(QWidget *Widget);
// Whether a widget is a plug-in's (a plug-in's window or control, or inside one).
bool PlugInWidget(QWidget *Widget);
// Whether the widget's tool tip is Text whole.
bool TipHolds(QWidget *Widget, const QString &Text);
// A text that needs Needed inside Room (the widget's coordinates); cut when it needs more than the room its parents
// leave it. With CheckHeight false only the width counts.
TScreenText RoomText(QWidget *Widget, QWidget *Window, const QString &Text, QSize Needed, const QRect &Room,
                     bool CheckHeight);
// An elided text with its whole text as tool tip is excused only while its widget has no room beside it for the
// whole text (NeededWidth).
void ExcuseByToolTip(TScreenText &Item, int NeededWidth);

// Texts of Qt's own widgets, measured with font metrics against their room.
void AddMeasuredTexts(QList<TScreenText> &Texts, QWidget *Widget, QWidget *Window);
// Texts the program's own painters reported while the window was painted.
void AddPaintedTexts(QList<TScreenText> &Texts, const QList<TPaintedText> &Painted, QWidget *Window,
                     const TCheckOptions &Options);
// Widgets lying over another widget's text.
QList<TScreenFinding> Overlaps(QWidget *Window, const QList<TScreenText> &Texts);
// A window larger than the designed screen or with a large empty area.
QList<TScreenFinding> WindowSizeFindings(QWidget *Window, const QList<TScreenText> &Texts,
                                         const TCheckOptions &Options);

} // namespace screencheck
