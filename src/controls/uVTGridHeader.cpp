// Drawing of the grid's header cells and sort glyphs.
#include "controls/uVTGridHeader.h"

#include "controls/uPaintedText.h"
#include "controls/uVTGrid.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

// Paints the grid's column headers itself and reports mouse releases to the grid's side.
// paintEvent walks the sections in their displayed order and hands each visible one to
// paintSection, which draws the background, lines, title and sort triangle from the grid's column
// of that logical index. The columns are looked up at each paint, so a changed title or sort shows
// at the next repaint.
TVTGridHeader::TVTGridHeader(TVTGrid &Grid) : QHeaderView(Qt::Horizontal, &Grid), FGrid(Grid)
{
    setObjectName(QStringLiteral("Header"));
    setSectionsClickable(true);
    setSectionsMovable(true);
    // paintSection draws its own triangles, so Qt's indicator stays off.
    setSortIndicatorShown(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setMinimumSectionSize(0);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFixedHeight(22);
}

QSize TVTGridHeader::sizeHint() const
{
    return QSize(QHeaderView::sizeHint().width(), 22);
}

void TVTGridHeader::paintEvent(QPaintEvent *Event)
{
    QPainter painter(viewport());
    painter.fillRect(Event->rect(), BackgroundColor());
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical) || sectionSize(logical) <= 0)
            continue;
        const QRect rect(sectionViewportPosition(logical), 0, sectionSize(logical), viewport()->height());
        // Sections outside the area to repaint are skipped, which keeps small updates cheap.
        if (!rect.intersects(Event->rect()))
            continue;
        painter.save();
        paintSection(&painter, rect, logical);
        painter.restore();
    }
}

bool TVTGridHeader::TitleElided(int LogicalIndex) const
{
    const TVTGridColumn *column = FGrid.GridColumnByIndex(LogicalIndex);
    // The 8 is the 4 pixels paintSection leaves free on each side of the title, so both must
    // change together. A section 100 wide has room for 92.
    return column && fontMetrics().horizontalAdvance(column->Text()) > sectionSize(LogicalIndex) - 8;
}

void TVTGridHeader::paintSection(QPainter *Painter, const QRect &Rect, int LogicalIndex) const
{
    Painter->fillRect(Rect, BackgroundColor());
    Painter->setPen(LineColor());
    Painter->drawLine(Rect.left(), Rect.bottom() - 1, Rect.right(), Rect.bottom() - 1);
    Painter->drawLine(Rect.right(), Rect.top() + 1, Rect.right(), Rect.bottom() - 1);
    const TVTGridColumn *column = FGrid.GridColumnByIndex(LogicalIndex);
    // A section without a column still gets its background and lines.
    if (!column)
        return;
    Painter->setPen(palette().color(QPalette::ButtonText));
    Painter->setFont(font());
    const QRect textRect = Rect.adjusted(4, 0, -4, -1);
    const int flags = int(column->Alignment() | Qt::AlignVCenter);
    const QString shown = fontMetrics().elidedText(column->Text(), Qt::ElideRight, textRect.width());
    Painter->drawText(textRect, flags, shown);
    // The title is measured and reported only when someone listens. Text carries the full title,
    // while Painted is measured from the possibly shortened one.
    if (PaintedTextListener) {
        TPaintedText title;
        title.Painter = TTextPainter::GridHeader;
        title.Text = column->Text();
        title.Room = textRect;
        title.Painted = Painter->boundingRect(textRect, flags, shown);
        NoteElided(title, shown);
        title.Column = LogicalIndex;
        title.Field = column->FieldName();
        ReportPaintedText(*Painter, std::move(title));
    }
    if (FGrid.SortSupport() && column->SortPosition() != 0) {
        // An outlined triangle 8 wide and 4 high, centred and touching the top edge; up for descending.
        const int left = Rect.left() + Rect.width() / 2 - 4;
        const int top = Rect.top();
        QPolygon triangle;
        // Direction 1 puts the tip at the top, any other value at the bottom. In a section
        // starting at 0 and 100 wide, the corners lie at x 46, 50 and 54.
        if (column->SortDirection() == 1)
            triangle << QPoint(left, top + 4) << QPoint(left + 4, top) << QPoint(left + 8, top + 4);
        else
            triangle << QPoint(left, top) << QPoint(left + 4, top + 4) << QPoint(left + 8, top);
        Painter->setPen(palette().color(QPalette::Dark));
        Painter->setBrush(Qt::NoBrush);
        Painter->drawPolygon(triangle);
    }
}

void TVTGridHeader::mouseReleaseEvent(QMouseEvent *Event)
{
    // Stored before the base class handles the release, because that is where QHeaderView emits
    // sectionClicked, whose handlers may read ClickModifiers. MouseReleased follows once the base
    // class is done.
    FClickModifiers = Event->modifiers();
    QHeaderView::mouseReleaseEvent(Event);
    emit MouseReleased();
}
