// The pick-list popup: its rows and their drawing, size and place, keyboard and mouse, and closing.
#include "controls/uformpopupicklist.h"

#include "controls/htmldrawing.h"
#include "controls/htmlhighlight.h"
#include "controls/htmlqtcanvas.h"
#include "controls/uFormSizeDrag.h"
#include "controls/upicklist.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace
{

// Even rows are tinted so that rows alternate; the focused row is covered by a blended selection colour.
const QColor EvenRowColor(242, 249, 255);
// The last value is the alpha, 70 of 255 or about 27 %, so the row's own colour still shows
// through the selection.
const QColor SelectionColor(55, 149, 223, 70);
const QColor SelectionFrameColor(36, 146, 255);

// Flips the rectangle instead of pushing it back. In a work area ending at 1079, a popup 200 high
// at top 950 would end at 1149; it moves up to 750 and ends at 949, just above the point it was
// opened at. If that passes the upper edge, setTop cuts the height and keeps the bottom. The right
// edge is treated the same way with the width.
QRect FitIntoWorkArea(QRect Rect, const QRect &WorkArea)
{
    if (Rect.bottom() > WorkArea.bottom()) {
        Rect.moveTop(Rect.top() - Rect.height());
        if (Rect.top() < WorkArea.top())
            Rect.setTop(WorkArea.top());
    }
    if (Rect.right() > WorkArea.right()) {
        Rect.moveLeft(Rect.left() - Rect.width());
        if (Rect.left() < WorkArea.left())
            Rect.setLeft(WorkArea.left());
    }
    return Rect;
}

} // namespace

// The rows of the popup's list.
class TPickListRowsModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override
    {
        return Parent.isValid() ? 0 : int(Rows.size());
    }
    QVariant data(const QModelIndex &Index, int Role) const override
    {
        // The text offered for searching and copying is the display text.
        if (Role == Qt::DisplayRole && Index.isValid() && Rows[std::size_t(Index.row())].Item)
            return Rows[std::size_t(Index.row())].Item->DisplayText();
        return QVariant();
    }
    void Clear()
    {
        beginResetModel();
        Rows.clear();
        endResetModel();
    }
    // Rows are announced one at a time, each at the end, so the view keeps its current row while
    // the list grows.
    void Append(const TPickListRow &Row)
    {
        const int at = int(Rows.size());
        beginInsertRows(QModelIndex(), at, at);
        Rows.push_back(Row);
        endInsertRows();
    }

    std::vector<TPickListRow> Rows;
};

namespace
{

// Draws a row as mini-HTML with the search words marked, over the alternating row colour.
class TPickListRowDelegate : public QStyledItemDelegate
{
public:
    explicit TPickListRowDelegate(TfFormPopupPickList &Popup) : QStyledItemDelegate(&Popup), FPopup(Popup) {}

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        // Row returns an empty row for an index out of range, so a late paint request draws
        // nothing.
        const TPickListRow row = FPopup.Row(Index.row());
        if (!row.Item)
            return;
        Painter->save();
        if (Index.row() % 2 == 0)
            Painter->fillRect(Option.rect, EvenRowColor);
        // Horizontal grid line under each row.
        Painter->setPen(QColor(228, 228, 228));
        Painter->drawLine(Option.rect.bottomLeft(), Option.rect.bottomRight());
        if (Option.state & QStyle::State_Selected) {
            Painter->setRenderHint(QPainter::Antialiasing);
            Painter->setPen(SelectionFrameColor);
            Painter->setBrush(SelectionColor);
            // The half pixels put the one-pixel frame on pixel centres so that it stays sharp with
            // antialiasing; the extra pixel at the bottom leaves the grid line uncovered.
            Painter->drawRoundedRect(QRectF(Option.rect).adjusted(0.5, 0.5, -0.5, -1.5), 3, 3);
            Painter->setRenderHint(QPainter::Antialiasing, false);
        }
        Painter->setFont(Option.font);
        Painter->setPen(Option.palette.color(QPalette::Text));
        const QString text =
            HighlightWords(row.Item->DisplayText(), FPopup.SearchWords(), true, THighlightOrder::InOrder);
        // The canvas is told the row's background, so this choice of colour has to match the fill
        // above.
        THTMLQtCanvas canvas(*Painter, QColorToHTMLColor(Index.row() % 2 == 0 ? EvenRowColor : Qt::white));
        THTMLDrawParams params;
        params.ShadowOffset = 1;
        params.ShadowColor = 0x808080;
        params.WordWrap = true;
        THTMLDrawResult result;
        // The margins of 2 on the left and right are the 4 that RowHeight takes off the viewport
        // width; if they differ, the text wraps differently from how it was measured.
        DrawHTMLText(canvas, text, Option.rect.adjusted(2, 1, -2, 0), params, result);
        Painter->restore();
    }

    // The height depends on the viewport width, because long texts wrap, so the given option is
    // not used.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &Index) const override
    {
        return QSize(FPopup.vstFilter->viewport()->width(), FPopup.RowHeight(Index.row()));
    }

private:
    TfFormPopupPickList &FPopup;
};

} // namespace

// The height counts every row at the same RowHeight even though wrapped rows may be taller; the
// list scrolls for the rest. The added 2 is the frame, one pixel above and one below. On a screen
// 1920 wide, a requested width of 1200 becomes 960.
QRect PickListPopupRect(int X, int Y, int Width, int Rows, int RowHeight, int BottomHeight, const QRect &Screen,
                        const QRect &WorkArea)
{
    const int shown = qBound(TfFormPopupPickList::MinRows, Rows, TfFormPopupPickList::MaxRows);
    const int height = shown * RowHeight + BottomHeight + 2;
    const int width = qMin(Width, Screen.width() / 2);
    return FitIntoWorkArea(QRect(X, Y, width, height), WorkArea);
}

// Builds a frameless window with the list on top and a strip for resizing below. The layout margin
// of one pixel stays uncovered by children, which is where paintEvent's frame colour shows.
TfFormPopupPickList::TfFormPopupPickList(QWidget *KeyTarget)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), FKeyTarget(KeyTarget), FModel(new TPickListRowsModel(this))
{
    setObjectName(QStringLiteral("fFormPopupPickList"));
    resize(162, 146);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    pClient = new QWidget(this);
    pClient->setObjectName(QStringLiteral("pClient"));
    layout->addWidget(pClient);
    auto *inner = new QVBoxLayout(pClient);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);

    vstFilter = new QListView(pClient);
    vstFilter->setObjectName(QStringLiteral("vstFilter"));
    vstFilter->setFrameShape(QFrame::NoFrame);
    vstFilter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vstFilter->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    vstFilter->setSelectionMode(QAbstractItemView::SingleSelection);
    vstFilter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows differ in height when their texts wrap, so the view must ask for the size of each one.
    vstFilter->setUniformItemSizes(false);
    // Resizing the popup changes the wrapping, and this mode makes the view lay the rows out
    // again.
    vstFilter->setResizeMode(QListView::Adjust);
    vstFilter->setModel(FModel);
    vstFilter->setItemDelegate(new TPickListRowDelegate(*this));
    // The list gets the keys first when it has the focus; the filter lets HandleKey see them
    // before the list's own search by typing does.
    vstFilter->installEventFilter(this);
    vstFilter->viewport()->setBackgroundRole(QPalette::Base);
    inner->addWidget(vstFilter, 1);

    pBottom = new QWidget(pClient);
    pBottom->setObjectName(QStringLiteral("pBottom"));
    pBottom->setFixedHeight(BottomHeight);
    pBottom->setAutoFillBackground(true);
    pBottom->setBackgroundRole(QPalette::Button);
    auto *bottom = new QVBoxLayout(pBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    SizeDrag = new TFormSizeDrag(pBottom, this);
    bottom->addWidget(SizeDrag);
    inner->addWidget(pBottom);

    FDefaultRowHeight = qMax(18, vstFilter->fontMetrics().height() + 2);

    // Connected after setModel, which gives the view a new selection model. The handler keeps
    // FFocusedRow in step with the mouse, the arrow keys and SetFocusedRow.
    connect(vstFilter->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &Current) { FFocusedRow = Current.isValid() ? Current.row() : -1; });
    connect(vstFilter, &QListView::clicked, this, [this](const QModelIndex &Index) {
        if (Index.isValid())
            Choose(Index.row());
    });
    // The popup closes when the application loses its active state, so it does not stay open above
    // other programs.
    FAppStateWatch = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState State) {
        if (State != Qt::ApplicationActive && isVisible())
            close();
    });
}

TfFormPopupPickList::~TfFormPopupPickList() = default;

void TfFormPopupPickList::ClearRows()
{
    FModel->Clear();
    // Resetting the model clears the current row without a currentChanged signal, so the focused
    // row is cleared by hand.
    FFocusedRow = -1;
}

void TfFormPopupPickList::AddRow(TPickListItem *Item, int Index)
{
    FModel->Append({Item, Index});
}

int TfFormPopupPickList::RowCount() const
{
    return FModel->rowCount();
}

// Returns a copy, and an empty row for an index out of range; callers test Item before using it.
TPickListRow TfFormPopupPickList::Row(int RowIndex) const
{
    return RowIndex >= 0 && RowIndex < RowCount() ? FModel->Rows[std::size_t(RowIndex)] : TPickListRow();
}

void TfFormPopupPickList::SetSearchWords(const QStringList &Words)
{
    FSearchWords = Words;
    // The words are marked while a row is painted, so a repaint is enough.
    vstFilter->viewport()->update();
}

// Measures the text wrapped to the viewport, in a rectangle tall enough not to limit it, and never
// goes below the default height. With a default of 18, a text 14 high gives 18 and one 32 high
// gives 35. The result changes when the popup's width does.
int TfFormPopupPickList::RowHeight(int RowIndex) const
{
    const TPickListRow row = Row(RowIndex);
    if (!row.Item)
        return FDefaultRowHeight;
    const int width = qMax(1, vstFilter->viewport()->width() - 4);
    const QRect bounds = vstFilter->fontMetrics().boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap,
                                                               MaskHTMLTags(row.Item->DisplayText()));
    return qMax(FDefaultRowHeight, bounds.height() + 3);
}

// A row out of range gives an invalid index, which leaves no current row and sets FFocusedRow to
// -1 through the signal.
void TfFormPopupPickList::SetFocusedRow(int RowIndex)
{
    vstFilter->setCurrentIndex(FModel->index(RowIndex, 0));
}

// The rows should be added before this call, since their number decides the height.
void TfFormPopupPickList::PopupAt(int X, int Y, int Width)
{
    QScreen *screen = QGuiApplication::screenAt(QPoint(X, Y));
    // A point that lies on no screen falls back to the primary one.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    const QRect whole = screen ? screen->geometry() : area;
    // The size limits are set before the geometry, because Qt fits a window's geometry into them.
    // They also hold later, while the user drags the popup to another size.
    setMinimumHeight(MinRows * FDefaultRowHeight + BottomHeight + 2);
    setMaximumWidth(qMax(1, whole.width() / 2));
    const QRect rect = PickListPopupRect(X, Y, Width, RowCount(), FDefaultRowHeight, BottomHeight, whole, area);
    // Cut above the work area: the smallest height gives way.
    setMinimumHeight(qMin(minimumHeight(), rect.height()));
    setGeometry(rect);
    show();
    // Row heights depend on the viewport's width, which has its final value only now.
    vstFilter->doItemsLayout();
}

// True means the key is used up; false leaves it to the list, which moves its current row for the
// arrow and page keys.
bool TfFormPopupPickList::HandleKey(QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no focused row this passes -1, and Choose then closes the popup without calling
        // OnSelect.
        Choose(FFocusedRow);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return false;
    default:
        // Everything else is typing for the edit, which refines the list.
        if (FKeyTarget) {
            // An open popup receives the keyboard input, so typing has to be passed on to the
            // edit. It gets a copy, which leaves the accepted state of the original event alone.
            QKeyEvent copy(Event->type(), Event->key(), Event->modifiers(), Event->text(), Event->isAutoRepeat(),
                           ushort(Event->count()));
            QCoreApplication::sendEvent(FKeyTarget, &copy);
        }
        return true;
    }
}

bool TfFormPopupPickList::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == vstFilter && Event->type() == QEvent::KeyPress)
        return HandleKey(static_cast<QKeyEvent *>(Event));
    return QWidget::eventFilter(Watched, Event);
}

// Handles keys that reach the popup itself and not the list. A navigation key sent on passes
// through eventFilter, where HandleKey answers false again, and so arrives at the list.
void TfFormPopupPickList::keyPressEvent(QKeyEvent *Event)
{
    if (!HandleKey(Event))
        QCoreApplication::sendEvent(vstFilter, Event);
}

void TfFormPopupPickList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), HTMLColorToQColor(FrameColor));
}

void TfFormPopupPickList::Choose(int RowIndex)
{
    // The row is copied before closing, so the handler gets it even if the list is cleared in the
    // meantime.
    const TPickListRow row = Row(RowIndex);
    // Closing first: the handler may change the edit, which frees a hidden popup at its next opening.
    close();
    if (row.Item && OnSelect)
        OnSelect(row);
}
