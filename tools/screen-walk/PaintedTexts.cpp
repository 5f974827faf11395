// Texts the program's own painters reported while a window was painted, judged by what they left out and by the
// room the widget's parents leave: mini-HTML labels and footers, tab captions, speed buttons, grid cells of the
// columns a customer needs, and grid header sections.
#include "ScreenCheckParts.h"

#include "controls/KoTabs.h"
#include "controls/htmlmarkup.h"
#include "controls/uPaintedText.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridColumn.h"

#include <QHeaderView>
#include <algorithm>

namespace screencheck
{
namespace
{

// Judges a painted text against Room (the painter's box cut by what else hides it, the widget's coordinates).
TScreenText Judge(const TPaintedText &Painted, QWidget *Window, const QRect &Room, bool Lines)
{
    TScreenText Item;
    Item.Widget = Painted.Widget;
    Item.WidgetName = WidgetName(Painted.Widget, Window);
    Item.Text = Plain(Painted.Text);
    const QRect &Drawn = Painted.Painted;
    Item.Area = OnWindow(Painted.Widget, Window, Drawn.isEmpty() ? Room : Drawn & Room);
    if (!Painted.Lost.isEmpty())
        Item.Why = QStringLiteral("left out: ") + Plain(Painted.Lost);
    else if (Painted.Elided)
        Item.Why = QStringLiteral("elided");
    else if (!Drawn.isEmpty() && (Drawn.right() > Room.right() + Tolerance || Drawn.left() < Room.left() - Tolerance))
        Item.Why = QStringLiteral("drawn from x %1 to %2 in a room from %3 to %4")
                       .arg(Drawn.left())
                       .arg(Drawn.right())
                       .arg(Room.left())
                       .arg(Room.right());
    else if (Lines && !Drawn.isEmpty() &&
             (Drawn.bottom() > Room.bottom() + LineTolerance || Drawn.top() < Room.top() - LineTolerance))
        Item.Why = QStringLiteral("drawn from y %1 to %2 in a room from %3 to %4")
                       .arg(Drawn.top())
                       .arg(Drawn.bottom())
                       .arg(Room.top())
                       .arg(Room.bottom());
    Item.Cut = !Item.Why.isEmpty();
    return Item;
}

// Mini-HTML labels and footers, speed buttons: the room their parents leave them.
void AddPlain(QList<TScreenText> &Items, const TPaintedText &Painted, QWidget *Window)
{
    TScreenText Item = Judge(Painted, Window, Painted.Room & VisiblePart(Painted.Widget, Window), true);
    ExcuseByToolTip(Item, Painted.Widget->fontMetrics().horizontalAdvance(Item.Text) + 2);
    Items << Item;
}

// The room of a grid's cell or header section: the viewport ends it sideways unless the grid scrolls there; rows
// scroll, so the viewport never ends a cell downwards.
QRect GridRoom(const TPaintedText &Painted, QWidget *Grid)
{
    QRect Room = Painted.Room;
    if (!ScrollsSideways(Grid)) {
        const QRect Viewport = Painted.Widget->rect();
        Room.setLeft(std::max(Room.left(), Viewport.left()));
        Room.setRight(std::min(Room.right(), Viewport.right()));
    }
    return Room;
}

void AddCell(QList<TScreenText> &Items, const TPaintedText &Painted, TVTGrid *Grid, QWidget *Window,
             const TCheckOptions &Options)
{
    QString Field = Painted.Field;
    int Column = Painted.Column;
    if (Column < 0) {
        // A mini-HTML cell: its column lies under its box.
        Column = Grid->columnAt(Painted.Room.center().x());
        if (const TVTGridColumn *Of = Grid->GridColumnByIndex(Column))
            Field = Of->FieldName();
    }
    TScreenText Item = Judge(Painted, Window, GridRoom(Painted, Grid), true);
    // A cut value of another column is no finding; its text still counts for its language.
    Item.Cut = Item.Cut && Field.contains(Options.NeededColumns);
    const TVTGridColumn *Of = Grid->GridColumnByIndex(Column);
    Item.WidgetName =
        WidgetName(Grid, Window) + QStringLiteral("/column ") + (Of && !Of->Text().isEmpty() ? Of->Text() : Field);
    Item.OneFinding = true;
    Items << Item;
}

void AddHeaderSection(QList<TScreenText> &Items, const TPaintedText &Painted, QHeaderView *Header, QWidget *Window)
{
    TScreenText Item = Judge(Painted, Window, GridRoom(Painted, Header->parentWidget()), false);
    Item.WidgetName = WidgetName(Header, Window);
    // A section the viewport's edge cuts, where the grid does not scroll to it, hides the rest of its column.
    if (!Item.Cut && !ScrollsSideways(Header->parentWidget()) &&
        Painted.Room.right() > Painted.Widget->rect().right()) {
        Item.Cut = true;
        Item.Why = QStringLiteral("its section runs past the grid's edge");
    }
    // A section too narrow for any word is a designed picture column: its title lives in the section's tool tip.
    const QString Tip = Header->model()
                            ? Header->model()->headerData(Painted.Column, Qt::Horizontal, Qt::ToolTipRole).toString()
                            : QString();
    if (Plain(Tip) == Item.Text && Painted.Room.width() < 3 * Header->fontMetrics().averageCharWidth())
        Item.Cut = false;
    Items << Item;
}

// The tab captions of one strip: an elided caption whose tool tip holds it is excused only when the strip has no
// room for what its captions lack; a tab past the strip's edge is reached through the tab menu.
void AddTabCaptions(QList<TScreenText> &Items, const QList<const TPaintedText *> &Captions, TKoTabs *Tabs,
                    QWidget *Window)
{
    const int Usable = Tabs->width() - (Tabs->TabShowMenu ? Tabs->TabIndentArrowRight : 0);
    int LastRight = Tabs->TabShowPlus ? Tabs->PlusRect().right() : 0;
    for (int I = 0; I < Tabs->TabCount(); ++I)
        LastRight = std::max(LastRight, Tabs->TabRect(I).right());
    const int Free = std::max(0, Usable - 1 - LastRight);
    QList<TScreenText> Strip;
    QList<int> Indexes;
    int Lacking = 0;
    for (const TPaintedText *Caption : Captions) {
        if (Tabs->TabShowMenu && Tabs->TabRect(Caption->Column).x() >= Usable)
            continue;
        QRect Room = Caption->Room & VisiblePart(Tabs, Window);
        Room.setRight(std::min(Room.right(), Usable - 1));
        Strip << Judge(*Caption, Window, Room, false);
        Indexes << Caption->Column;
        if (Strip.back().Cut)
            Lacking += std::max(0, Tabs->fontMetrics().horizontalAdvance(Caption->Text) - Room.width());
    }
    for (qsizetype I = 0; I < Strip.size(); ++I) {
        TScreenText &Item = Strip[I];
        if (Item.Cut && Plain(Tabs->TabToolTip(Indexes[I])) == Item.Text) {
            if (Lacking > Free)
                Item.Cut = false;
            else
                Item.Why += QStringLiteral(" (its tool tip holds it, but the strip has room for it)");
        }
        Items << Item;
    }
}

bool Inside(QWidget *Widget, QWidget *Window)
{
    return Widget && (Widget == Window || Window->isAncestorOf(Widget));
}

} // namespace

void AddPaintedTexts(QList<TScreenText> &Texts, const QList<TPaintedText> &Painted, QWidget *Window,
                     const TCheckOptions &Options)
{
    QHash<TKoTabs *, QList<const TPaintedText *>> Captions;
    QList<TKoTabs *> Strips;
    for (const TPaintedText &Text : Painted) {
        QWidget *Widget = Text.Widget;
        if (!Inside(Widget, Window) || !Shown(Widget, Window) || VisiblePart(Widget, Window).isEmpty() ||
            Plain(Text.Text).isEmpty())
            continue;
        QWidget *Parent = Widget->parentWidget();
        auto *Grid = qobject_cast<TVTGrid *>(Parent);
        auto *Header = qobject_cast<QHeaderView *>(Parent);
        if (auto *Tabs = qobject_cast<TKoTabs *>(Widget)) {
            // The strip reports each caption with its tab; the caption's own drawing is not judged again.
            if (Text.Painter == TTextPainter::Tab) {
                if (!Captions.contains(Tabs))
                    Strips << Tabs;
                Captions[Tabs] << &Text;
            }
        } else if (Grid && Grid->viewport() == Widget) {
            AddCell(Texts, Text, Grid, Window, Options);
        } else if (Header && Header->viewport() == Widget && Text.Painter == TTextPainter::GridHeader) {
            AddHeaderSection(Texts, Text, Header, Window);
        } else {
            AddPlain(Texts, Text, Window);
        }
    }
    for (TKoTabs *Tabs : Strips)
        AddTabCaptions(Texts, Captions[Tabs], Tabs, Window);
}

} // namespace screencheck
