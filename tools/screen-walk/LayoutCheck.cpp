// What lies where on a window: notices, panels and popups lying over another widget's text, windows larger than the
// designed screen, and large areas of a window that show nothing.
#include "ScreenCheckParts.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace screencheck
{
namespace
{

constexpr int EmptyWidth = 200;
constexpr int EmptyHeight = 150;

// Containers that show nothing of their own unless they fill their background.
bool PlainContainer(QWidget *Widget)
{
    static const QStringList Plain{QStringLiteral("QWidget"),        QStringLiteral("QFrame"),
                                   QStringLiteral("QStackedWidget"), QStringLiteral("QSplitter"),
                                   QStringLiteral("QScrollArea"),    QStringLiteral("QGroupBox")};
    return Plain.contains(QString::fromLatin1(Widget->metaObject()->className()));
}

bool HasShownChildren(QWidget *Widget)
{
    for (QObject *Child : Widget->children())
        if (auto *W = qobject_cast<QWidget *>(Child); W && !W->isWindow() && W->isVisible())
            return true;
    return false;
}

// A widget that paints over what lies beneath it: one that fills its background, or a control without children.
bool Covering(QWidget *Widget)
{
    if (Widget->autoFillBackground() || Widget->testAttribute(Qt::WA_OpaquePaintEvent) ||
        (Widget->testAttribute(Qt::WA_StyledBackground) && !Widget->styleSheet().isEmpty()))
        return true;
    return !HasShownChildren(Widget) && !PlainContainer(Widget);
}

// The chain of a widget's parents from the window down to the widget.
QList<QWidget *> Chain(QWidget *Widget, QWidget *Window)
{
    QList<QWidget *> Chain;
    for (QWidget *W = Widget; W; W = W->parentWidget()) {
        Chain.prepend(W);
        if (W == Window)
            break;
    }
    return Chain;
}

// Whether Upper is painted after Lower (over it): where their parents part, Upper's branch comes later.
bool Above(QWidget *Upper, QWidget *Lower, QWidget *Window)
{
    const QList<QWidget *> A = Chain(Upper, Window);
    const QList<QWidget *> B = Chain(Lower, Window);
    qsizetype Common = 0;
    while (Common < A.size() && Common < B.size() && A[Common] == B[Common])
        ++Common;
    if (Common == 0 || Common >= A.size() || Common >= B.size())
        return false;
    const QObjectList &Siblings = A[Common - 1]->children();
    return Siblings.indexOf(A[Common]) > Siblings.indexOf(B[Common]);
}

// Widgets that show something of their own to a user (controls, views, pictures): their rectangles count as used.
bool Content(QWidget *Widget)
{
    // A framed box (a page of a tab widget, a framed panel or view) is seen as a whole.
    if (qobject_cast<QTabWidget *>(Widget))
        return true;
    if (auto *Frame = qobject_cast<QFrame *>(Widget); Frame && Frame->frameShape() != QFrame::NoFrame)
        return true;
    if (qobject_cast<QAbstractScrollArea *>(Widget))
        return !PlainContainer(Widget);
    if (qobject_cast<QAbstractButton *>(Widget) || qobject_cast<QLineEdit *>(Widget) ||
        qobject_cast<QComboBox *>(Widget) || qobject_cast<QAbstractSpinBox *>(Widget) ||
        qobject_cast<QAbstractSlider *>(Widget) || qobject_cast<QProgressBar *>(Widget))
        return true;
    if (auto *Label = qobject_cast<QLabel *>(Widget))
        return !Label->pixmap().isNull() || Label->movie();
    // The program's own controls without children paint themselves; texts count by their painted areas.
    return !HasShownChildren(Widget) && !PlainContainer(Widget) && !Widget->inherits("TsHtmlLabel");
}

// The largest rectangle of free cells of a grid (row by row, the histogram of free cells above each cell).
QRect LargestFree(const std::vector<std::vector<bool>> &Used)
{
    QRect Best;
    if (Used.empty())
        return Best;
    const int Columns = int(Used[0].size());
    std::vector<int> Height(Columns, 0);
    for (int Row = 0; Row < int(Used.size()); ++Row) {
        for (int Column = 0; Column < Columns; ++Column)
            Height[Column] = Used[Row][Column] ? 0 : Height[Column] + 1;
        for (int Column = 0; Column < Columns; ++Column) {
            int Low = Height[Column];
            for (int End = Column; End < Columns && Low > 0; ++End) {
                Low = std::min(Low, Height[End]);
                const int Area = Low * (End - Column + 1);
                if (Area > Best.width() * Best.height())
                    Best = QRect(Column, Row - Low + 1, End - Column + 1, Low);
            }
        }
    }
    return Best;
}

} // namespace

QList<TScreenFinding> Overlaps(QWidget *Window, const QList<TScreenText> &Texts)
{
    QList<QWidget *> Covers;
    for (QWidget *Widget : Window->findChildren<QWidget *>())
        if (!Widget->isWindow() && Shown(Widget, Window) && Covering(Widget))
            Covers << Widget;
    QList<TScreenFinding> Found;
    for (const TScreenText &Item : Texts) {
        if (!Item.Widget || Item.Widget == Window || Item.Area.isEmpty())
            continue;
        for (QWidget *Cover : Covers) {
            if (Cover == Item.Widget || Cover->isAncestorOf(Item.Widget) || Item.Widget->isAncestorOf(Cover))
                continue;
            const QRect Over = OnWindow(Cover, Window, Cover->rect()) & Item.Area;
            if (Over.width() <= Tolerance || Over.height() <= Tolerance || !Above(Cover, Item.Widget, Window))
                continue;
            const TScreenFinding Finding{WidgetName(Cover, Window) + QStringLiteral(" over ") + Item.WidgetName,
                                         Item.Text};
            if (!Found.contains(Finding))
                Found << Finding;
        }
    }
    return Found;
}

QList<TScreenFinding> WindowSizeFindings(QWidget *Window, const QList<TScreenText> &Texts, const TCheckOptions &Options)
{
    QList<TScreenFinding> Found;
    const QString Name =
        Window->objectName().isEmpty() ? QString::fromLatin1(Window->metaObject()->className()) : Window->objectName();
    const QSize Size = Window->size();
    if (Options.WindowSize &&
        (Size.width() > Options.DesignedScreen.width() || Size.height() > Options.DesignedScreen.height()))
        Found << TScreenFinding{Name, QStringLiteral("%1x%2, larger than the designed screen of %3x%4")
                                          .arg(Size.width())
                                          .arg(Size.height())
                                          .arg(Options.DesignedScreen.width())
                                          .arg(Options.DesignedScreen.height())};
    if (!Options.EmptyArea)
        return Found;
    // The window in cells of a few pixels; a cell under a control or a text is used.
    constexpr int Cell = 8;
    const int Columns = std::max(1, Size.width() / Cell), Rows = std::max(1, Size.height() / Cell);
    std::vector<std::vector<bool>> Used(Rows, std::vector<bool>(Columns, false));
    const auto Mark = [&](const QRect &Rect) {
        for (int Row = std::max(0, Rect.top() / Cell); Row <= std::min(Rows - 1, Rect.bottom() / Cell); ++Row)
            for (int Column = std::max(0, Rect.left() / Cell); Column <= std::min(Columns - 1, Rect.right() / Cell);
                 ++Column)
                Used[Row][Column] = true;
    };
    for (const TScreenText &Item : Texts)
        Mark(Item.Area);
    for (QWidget *Widget : Window->findChildren<QWidget *>())
        if (!Widget->isWindow() && Shown(Widget, Window) && Content(Widget))
            Mark(OnWindow(Widget, Window, Widget->rect()));
    const QRect Free = LargestFree(Used);
    const int FreeArea = Free.width() * Free.height() * Cell * Cell;
    if (qEnvironmentVariableIsSet("SCREEN_WALK_TRACE"))
        qInfo("screen-walk: %s: largest empty area %dx%d at %d,%d of %dx%d", qPrintable(Name), Free.width() * Cell,
              Free.height() * Cell, Free.x() * Cell, Free.y() * Cell, Size.width(), Size.height());
    // Large: room for a panel of its own (a tenth of the window, at least 200 by 150 pixels).
    if (FreeArea * 10 >= Size.width() * Size.height() && Free.width() * Cell >= EmptyWidth &&
        Free.height() * Cell >= EmptyHeight)
        Found << TScreenFinding{Name, QStringLiteral("an empty area of %1x%2 at %3,%4")
                                          .arg(Free.width() * Cell)
                                          .arg(Free.height() * Cell)
                                          .arg(Free.x() * Cell)
                                          .arg(Free.y() * Cell)};
    return Found;
}

} // namespace screencheck
