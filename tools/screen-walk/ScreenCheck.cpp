// The window checks (see ScreenCheck.h): the window painted while its painters are listened to, its texts gathered
// and judged, and the geometry the parts share.
#include "ScreenCheck.h"

#include "ScreenCheckParts.h"
#include "controls/htmlmarkup.h"
#include "controls/uPaintedText.h"

#include <QAbstractScrollArea>
#include <QLayout>
#include <QPixmap>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

namespace screencheck
{

// Climbs from the widget towards the window and puts each name in front, so the path reads from
// the outside in and ends with the widget. It stops at three parts. Parents without a name, or
// with one of Qt's own "qt_" names, are skipped, while the widget itself then gives its class
// name: an unnamed QLabel in "pnlTop" in "fraOrders" becomes "fraOrders/pnlTop/QLabel".
QString WidgetName(QWidget *Widget, QWidget *Window)
{
    QStringList Parts;
    for (QWidget *W = Widget; W && W != Window; W = W->parentWidget()) {
        if (!W->objectName().isEmpty() && !W->objectName().startsWith(QLatin1String("qt_")))
            Parts.prepend(W->objectName());
        else if (W == Widget)
            Parts.prepend(QString::fromLatin1(W->metaObject()->className()));
        if (Parts.size() >= 3)
            break;
    }
    // The loop adds a part for every widget below the window, so this is the case where the widget
    // is the window itself.
    if (Parts.isEmpty())
        Parts << (!Widget->objectName().isEmpty() ? Widget->objectName()
                  : Widget == Window              ? QStringLiteral("window")
                                                  : QString::fromLatin1(Widget->metaObject()->className()));
    return Parts.join(QLatin1Char('/'));
}

// Line breaks and runs of spaces become one space, so texts and tool tips wrapped differently
// still compare equal.
QString Plain(const QString &Text)
{
    return Text.simplified();
}

QString WithoutMnemonic(QString Text)
{
    // A doubled ampersand stands for a real one and is parked as character 1 while the single ones
    // are removed: "&Save && close" becomes "Save & close". Removing first would lose both.
    Text.replace(QLatin1String("&&"), QString(QChar(1)));
    Text.remove(QLatin1Char('&'));
    Text.replace(QChar(1), QLatin1Char('&'));
    return Text;
}

namespace
{

// Qt keeps children in stacking order, so only siblings after W in the list can lie over it. The
// test is repeated for each parent, because a covered page hides everything in it. One sibling
// must cover W wholly; two that cover it only together do not count.
bool Hidden(QWidget *Widget, QWidget *Window)
{
    for (QWidget *W = Widget; W && W != Window; W = W->parentWidget()) {
        QWidget *Parent = W->parentWidget();
        if (!Parent)
            break;
        const QObjectList &Siblings = Parent->children();
        for (qsizetype I = Siblings.indexOf(W) + 1; I < Siblings.size(); ++I) {
            auto *Above = qobject_cast<QWidget *>(Siblings[I]);
            // Both geometries are in the parent's coordinates, so they compare directly. A child
            // that is a window of its own has screen coordinates and is left out, and so is an
            // overlay that lets the mouse through.
            if (Above && !Above->isWindow() && Above->isVisibleTo(Window) &&
                Above->geometry().contains(W->geometry()) && !Above->testAttribute(Qt::WA_TransparentForMouseEvents))
                return true;
        }
    }
    return false;
}

bool ScrolledViewport(QWidget *Widget)
{
    auto *Area = Widget ? qobject_cast<QAbstractScrollArea *>(Widget->parentWidget()) : nullptr;
    return Area && Area->viewport() == Widget;
}

} // namespace

bool Shown(QWidget *Widget, QWidget *Window)
{
    if (Widget == Window)
        return true;
    // isVisibleTo asks whether the widget would show if the window did, so the answer does not
    // depend on the window being on the screen.
    return Widget->isVisibleTo(Window) && Widget->width() > 0 && Widget->height() > 0 && !Hidden(Widget, Window);
}

QRect VisiblePart(QWidget *Widget, QWidget *Window)
{
    // Offset is the widget's position in the parent reached so far, and moving that parent's
    // rectangle back by it gives the widget's own coordinates. A widget 200 wide at x 50 in a
    // parent 180 wide meets a rectangle from -50 to 129 and keeps 0 to 129.
    QRect Part = Widget->rect();
    QPoint Offset(0, 0);
    for (QWidget *W = Widget; W && W != Window; W = W->parentWidget()) {
        QWidget *Parent = W->parentWidget();
        // Only the parent is tested, so a widget that is itself a viewport is still cut by the
        // scroll area and what holds it. Content inside a viewport stops here and is not cut by
        // anything further out either.
        if (!Parent || ScrolledViewport(Parent))
            break;
        Offset += W->pos();
        Part &= Parent->rect().translated(-Offset);
    }
    return Part;
}

QRect OnWindow(QWidget *Widget, QWidget *Window, const QRect &Rect)
{
    // Works as VisiblePart does but does not stop at a viewport, since the result tells where the
    // rectangle can be seen now. The final translation by the summed offsets turns widget
    // coordinates into window coordinates.
    QRect Part = Rect & Widget->rect();
    QPoint Offset(0, 0);
    for (QWidget *W = Widget; W && W != Window; W = W->parentWidget()) {
        QWidget *Parent = W->parentWidget();
        if (!Parent)
            break;
        Offset += W->pos();
        Part &= Parent->rect().translated(-Offset);
    }
    return Part.translated(Offset);
}

int SpareWidth(QWidget *Widget)
{
    QWidget *Parent = Widget->parentWidget();
    if (!Parent || Widget->isWindow())
        return 0;
    // With the widget ending at x 59, the parent's contents at 199, a right layout margin of 9 and
    // a sibling beside it starting at 100, Right falls from 199 to 190 and then to 99, which
    // leaves 40 pixels.
    const QRect Own = Widget->geometry();
    int Right = Parent->contentsRect().right();
    if (QLayout *Layout = Parent->layout())
        Right -= Layout->contentsMargins().right();
    for (QObject *Child : Parent->children()) {
        auto *Sibling = qobject_cast<QWidget *>(Child);
        if (!Sibling || Sibling == Widget || Sibling->isWindow() || !Sibling->isVisible())
            continue;
        const QRect Other = Sibling->geometry();
        // Sharing one pixel row is enough to be beside. Siblings that start at or left of the
        // widget's left edge do not limit it; one that starts within the widget makes the
        // difference negative, which the last line turns into 0.
        const bool Beside = Other.top() <= Own.bottom() && Other.bottom() >= Own.top();
        if (Beside && Other.left() > Own.left())
            Right = std::min(Right, Other.left() - 1);
    }
    return std::max(0, Right - Own.right());
}

bool ScrollsSideways(QWidget *Widget)
{
    for (QWidget *W = Widget; W; W = W->parentWidget())
        if (auto *Area = qobject_cast<QAbstractScrollArea *>(W))
            if (Area->horizontalScrollBar()->maximum() > 0 &&
                Area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                return true;
    return false;
}

bool TipHolds(QWidget *Widget, const QString &Text)
{
    const QString Tip = Widget->toolTip();
    // The tip may be plain or mini-HTML, so it is compared as it stands and again with its markup
    // removed. Without the check for an empty tip, a widget with no tip would seem to hold an
    // empty text.
    return !Tip.isEmpty() && (Plain(Tip) == Plain(Text) || Plain(HTMLPlainText(Tip)) == Plain(Text));
}

TScreenText RoomText(QWidget *Widget, QWidget *Window, const QString &Text, QSize Needed, const QRect &Room,
                     bool CheckHeight)
{
    TScreenText Item;
    Item.Widget = Widget;
    Item.WidgetName = WidgetName(Widget, Window);
    Item.Text = Plain(Text);
    const QRect Visible = VisiblePart(Widget, Window) & Room;
    // The visible part may be empty when the parents cut everything away, and then the room is 0
    // rather than negative.
    const int RoomWidth = std::min(Room.width(), std::max(0, Visible.width()));
    const int RoomHeight = std::min(Room.height(), std::max(0, Visible.height()));
    Item.Area = OnWindow(Widget, Window, Room);
    // A text 120 wide fits a room of 119, because of Tolerance, and is cut in one of 118. Why is
    // filled in either way, so callers must go by Cut.
    Item.Cut = Needed.width() > RoomWidth + Tolerance || (CheckHeight && Needed.height() > RoomHeight + Tolerance);
    Item.Why = QStringLiteral("needs %1x%2, has %3x%4")
                   .arg(Needed.width())
                   .arg(Needed.height())
                   .arg(RoomWidth)
                   .arg(RoomHeight);
    return Item;
}

void ExcuseByToolTip(TScreenText &Item, int NeededWidth)
{
    if (!Item.Cut || !TipHolds(Item.Widget, Item.Text))
        return;
    // A text needing 150 in a widget of 100 is excused with 30 pixels spare (150 > 131), but stays
    // cut with 60 spare (150 is not above 161).
    if (NeededWidth > Item.Widget->width() + SpareWidth(Item.Widget) + Tolerance)
        Item.Cut = false;
    else
        Item.Why += QStringLiteral(" (its tool tip holds it, but there is room for it)");
}

bool PlugInWidget(QWidget *Widget)
{
    // Goes by class names at run time, so the tool needs no plug-in headers. The climb does not
    // stop at the window: a dialog whose parent belongs to a plug-in counts too.
    for (QWidget *W = Widget; W; W = W->parentWidget())
        if (W->inherits("TfPluginForm") || QByteArray(W->metaObject()->className()).startsWith("PluginManager::"))
            return true;
    return false;
}

} // namespace screencheck

using namespace screencheck;

TWindowCheck CheckWindow(QWidget *Window, const TCheckOptions &Options)
{
    TWindowCheck Check;
    QList<TPaintedText> Painted;
    {
        // The watch lives only as long as this block, so Painted holds the texts of this one grab.
        // It is declared before Check.Picture is filled because the painters report while grab()
        // runs.
        TPaintedTextWatch Watch([&Painted](const TPaintedText &Text) { Painted << Text; });
        Check.Picture = Window->grab().toImage();
    }
    QList<QWidget *> Widgets = Window->findChildren<QWidget *>();
    Widgets.prepend(Window);
    for (QWidget *Widget : Widgets) {
        if (Widget != Window && (Widget->isWindow() || !Shown(Widget, Window)))
            continue;
        // A widget wholly outside its parents' room (scrolled away with a grid's columns) shows nothing.
        if (Widget != Window && VisiblePart(Widget, Window).isEmpty())
            continue;
        AddMeasuredTexts(Check.Texts, Widget, Window);
    }
    AddPaintedTexts(Check.Texts, Painted, Window, Options);
    if (!Window->windowTitle().isEmpty()) {
        TScreenText Title;
        Title.Widget = Window;
        Title.WidgetName = QStringLiteral("window title");
        Title.Text = Plain(Window->windowTitle());
        Check.Texts << Title;
    }
    // Runs once all texts are gathered, so measured, painted and title texts are treated alike; a
    // flag set earlier is kept.
    for (TScreenText &Item : Check.Texts)
        Item.PlugIn = Item.PlugIn || PlugInWidget(Item.Widget);
    for (const TScreenText &Item : std::as_const(Check.Texts)) {
        const TScreenFinding Finding{Item.WidgetName, Item.Text};
        // Equal pairs of widget and text are told once. For a OneFinding item the widget name
        // alone decides: forty cut cells of one column give one finding, with the text of the
        // first.
        const bool Told = std::any_of(Check.Cut.begin(), Check.Cut.end(), [&](const TScreenFinding &Other) {
            return Other == Finding || (Item.OneFinding && Other.Widget == Finding.Widget);
        });
        if (Item.Cut && !Told)
            Check.Cut << Finding;
    }
    if (Options.Overlaps)
        Check.Overlaps = Overlaps(Window, Check.Texts);
    if (Options.WindowSize || Options.EmptyArea)
        Check.Window = WindowSizeFindings(Window, Check.Texts, Options);
    return Check;
}

QList<TScreenFinding> CutTexts(QWidget *Window)
{
    return CheckWindow(Window).Cut;
}

QList<TScreenFinding> UntranslatedTexts(const QList<TScreenText> &Texts, const TDataTexts &Data)
{
    QList<TScreenFinding> Found;
    for (const TScreenText &Item : Texts)
        if (!Item.PlugIn && HasCyrillic(Item.Text) && !Data.IsData(Item.Text)) {
            const TScreenFinding Finding{Item.WidgetName, Item.Text};
            if (!Found.contains(Finding))
                Found << Finding;
        }
    return Found;
}

QList<TScreenFinding> UntranslatedTexts(QWidget *Window, const TDataTexts &Data)
{
    TCheckOptions Options;
    // Only the texts are used here, so the search for overlaps is spared.
    Options.Overlaps = false;
    return UntranslatedTexts(CheckWindow(Window, Options).Texts, Data);
}
