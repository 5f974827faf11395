// Drawing and editing the grid's cells.
#include "controls/uVTGridDelegate.h"

#include "controls/htmldrawing.h"
#include "controls/htmlhighlight.h"
#include "controls/htmlqtcanvas.h"
#include "controls/uPaintedText.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridEdit.h"
#include "controls/uVTGridHeader.h"
#include "platform/uExceptionHandler.h"
#include "platform/uPlatform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>

namespace
{

// Paints a grid cell in layers, from background and selection through grid lines, check box and
// picture to the text, and runs the in-place editors. CellText supplies the text for painting and
// for measuring plain multi-line cells, and falls back to the raw value when formatting throws.
// Owner hooks that receive the painter run inside a saved painter state. An edit is driven by a
// link object found as a child of the editor; it ends either through the link's OnClose or through
// the view, and the view's path clears OnClose first so that the end is not signalled back.
constexpr int TextMargin = 2;

// Wrapping of a multi-line cell: at blanks, and within a word only where the word alone is wider than the cell (an
// address or a long number), so that no part of it stands clipped.
int WrapFlags(const QFontMetrics &Metrics, const QString &Text, int Width)
{
    // One word that is too wide switches the whole text to breaking anywhere: at a width of 100, a
    // single word of 120 pixels is enough.
    for (const QString &Word : Text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (Metrics.horizontalAdvance(Word) > Width)
            return Qt::TextWrapAnywhere;
    return Qt::TextWordWrap;
}

// What the owner's painting hooks may change comes back afterwards.
class TPainterState
{
public:
    explicit TPainterState(QPainter &Painter) : FPainter(Painter) { FPainter.save(); }
    ~TPainterState() { FPainter.restore(); }
    // A copy would restore the painter a second time and unbalance its stack of saved states.
    TPainterState(const TPainterState &) = delete;
    TPainterState &operator=(const TPainterState &) = delete;

private:
    QPainter &FPainter;
};

// The contrast of two colours as the ratio of their relative luminances (sRGB, plus 0.05 each): 1 for equal
// colours, 21 for black on white.
double ContrastRatio(const QColor &A, const QColor &B)
{
    auto Luminance = [](const QColor &C) {
        // Undoes the sRGB curve, linear near black and a power above it: a channel of 0.5 becomes
        // about 0.21.
        auto Channel = [](double V) { return V <= 0.03928 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4); };
        return 0.2126 * Channel(C.redF()) + 0.7152 * Channel(C.greenF()) + 0.0722 * Channel(C.blueF());
    };
    const double La = Luminance(A) + 0.05;
    const double Lb = Luminance(B) + 0.05;
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // is at least 1. The added 0.05 keeps the divisor above zero for black.
    return La > Lb ? La / Lb : Lb / La;
}

// Below this contrast an owner's text colour does not read on a selection's fill (grey on the focused blue is 1.2;
// black on it 6.5, white 3.2).
constexpr double MinSelectedTextContrast = 2.0;

// Null for a null editor and for one without a link as its direct child; callers must check.
TVTGridEditLink *LinkOf(QWidget *Editor)
{
    return Editor ? Editor->findChild<TVTGridEditLink *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

// The grid is also the Qt parent and deletes the delegate with itself, so FGrid is used without a
// null check.
TVTGridDelegate::TVTGridDelegate(TVTGrid &Grid) : QStyledItemDelegate(&Grid), FGrid(Grid) {}

// Cells are repainted often, so a failing one would flood the log; each pair of field name and
// message is written once per delegate.
void TVTGridDelegate::LogOnce(const TVTGridColumn *Column, const QString &Message) const
{
    const QString key = (Column ? Column->FieldName() : QString()) + QLatin1Char('\n') + Message;
    if (FLogged.contains(key))
        return;
    FLogged.insert(key);
    DebugOutput(QStringLiteral("Ячейка колонки \"%1\" таблицы \"%2\" показана без оформления: %3")
                    .arg(Column ? Column->FieldName() : QString(), FGrid.objectName(), Message));
}

QString TVTGridDelegate::CellText(int NodeIndex, int Column, bool &IsHTML) const
{
    TVTGridColumn *column = FGrid.GridColumnByIndex(Column);
    IsHTML = false;
    if (!column)
        return QString();
    // An HTML column without a script counts as plain text here, so its markup characters are not
    // interpreted.
    const bool scripted = column->IsHTML() && !column->Script().isEmpty();
    const bool match =
        !FGrid.SearchText().isEmpty() && NodeIndex == FGrid.SearchMatchNode() && Column == FGrid.SearchMatchColumn();
    try {
        const QString text = FGrid.GetCellText(NodeIndex, Column);
        // Set only after GetCellText has returned: if that call throws, the flag is still false
        // and the raw value is drawn as plain text. A plain cell becomes HTML while it is the
        // current search match, because the highlighting is drawn by the HTML path.
        IsHTML = scripted || match;
        return match ? HighlightWords(text, FGrid.SearchWords(), scripted, THighlightOrder::EachFromStart) : text;
    } catch (const std::exception &error) {
        LogOnce(column, QString::fromUtf8(error.what()));
    } catch (...) {
        LogOnce(column, QStringLiteral("неизвестная ошибка"));
    }
    // The raw value, as plain text.
    const TVTGridDataClass *data = FGrid.NodeData(NodeIndex);
    const int index = column->DataIndex();
    return data && index >= 0 ? data->AsDisplayText(index) : QString();
}

void TVTGridDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    const int node = FGrid.NodeOfRow(Index.row());
    const int col = Index.column();
    TVTGridColumn *column = FGrid.GridColumnByIndex(col);
    TVTGridDataClass *data = FGrid.NodeData(node);
    if (node < 0 || !column)
        return;
    // Owner hooks wait until the data is loaded; background, selection, lines and text are painted
    // regardless.
    const bool loaded = FGrid.DataLoaded();
    const QRect cell = Option.rect;
    QPainter &painter = *Painter;

    // Background: even rows tinted unless the column has a colour of its own.
    if (column->Color().isValid())
        painter.fillRect(cell, column->Color());
    else
        painter.fillRect(cell, node % 2 == 0 ? TVTGrid::EvenRowColor() : Option.palette.color(QPalette::Base));
    if (FGrid.OnBeforeDataPaint && loaded) {
        TPainterState state(painter);
        FGrid.OnBeforeDataPaint(FGrid, node, data, col, painter, cell);
    }

    // Selection: the focused cell and the other cells of the selected row, lighter without the focus.
    const bool selected = Option.state & QStyle::State_Selected;
    const bool focused = FGrid.hasFocus() || (FGrid.viewport()->hasFocus());
    // Missing focus decides first, then the column. With the grid focused and column 2 current, a
    // selected row shows the focused colour in column 2 and the lighter one in the others.
    const QColor fill = !focused                               ? TVTGrid::UnfocusedSelectionColor()
                        : col == FGrid.currentIndex().column() ? TVTGrid::FocusedSelectionColor()
                                                               : TVTGrid::SelectedCellColor();
    if (selected) {
        TPainterState state(painter);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(fill);
        painter.setBrush(QColor(fill.red(), fill.green(), fill.blue(), 250));
        // The half pixels put the outline on pixel centres, so antialiasing does not blur it. The
        // bottom stays one pixel higher to leave room for the horizontal grid line: in a cell 20
        // high the outline runs from 0.5 to 18.5 and the last pixel row is free.
        painter.drawRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -1.5), 3, 3);
    }

    // Grid lines in the button shadow colour.
    painter.setPen(Option.palette.color(QPalette::Dark));
    if (FGrid.ShowHorzGridLines())
        painter.drawLine(cell.bottomLeft(), cell.bottomRight());
    if (FGrid.ShowVertGridLines())
        painter.drawLine(cell.topRight(), cell.bottomRight());

    // The room left for the text. The check box and then the picture each move its left edge, so
    // their order here is their order on screen.
    QRect content = cell.adjusted(TextMargin, 0, -TextMargin, FGrid.ShowHorzGridLines() ? -1 : 0);
    // The check box of a row.
    if (col == 0 && FGrid.Node(node).HasCheckBox) {
        QStyleOptionViewItem check = Option;
        check.features |= QStyleOptionViewItem::HasCheckIndicator;
        check.checkState = FGrid.Node(node).Checked ? Qt::Checked : Qt::Unchecked;
        const QStyle *style = FGrid.style();
        // The style chooses the place of the box from the options set so far, so the indicator
        // feature must be set before this call.
        check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &check, &FGrid);
        check.state = check.state & ~QStyle::State_HasFocus;
        check.state |= FGrid.Node(node).Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, &painter, &FGrid);
        // right() is the last pixel inside the box, hence the extra 1: a box ending at 22 lets the
        // content start at 25.
        content.setLeft(check.rect.right() + 1 + TextMargin);
    }
    // The cell's picture.
    if (loaded && FGrid.OnDataImageIndex) {
        // Stays -1 when the hook sets nothing, which means no picture and no shift of the text.
        int imageIndex = -1;
        TImageList *images = FGrid.Images();
        FGrid.OnDataImageIndex(FGrid, data, col, imageIndex, images);
        const QPixmap picture = images && imageIndex >= 0 ? images->Pixmap(imageIndex) : QPixmap();
        if (!picture.isNull()) {
            // Centred vertically: a picture 16 high in 20 pixels of content starts 2 below the
            // top.
            painter.drawPixmap(content.left(), content.top() + (content.height() - picture.height()) / 2, picture);
            content.setLeft(content.left() + picture.width() + TextMargin);
        }
    }

    {
        TPainterState state(painter);
        painter.setFont(Option.font);
        // Font and pen are set before the owner's hook so that it can override them; the contrast
        // check has to follow the hook because it judges the pen the hook leaves behind.
        painter.setPen(selected && focused ? Option.palette.color(QPalette::HighlightedText)
                                           : Option.palette.color(QPalette::Text));
        if (FGrid.OnPainTextData && loaded)
            FGrid.OnPainTextData(FGrid, node, data, col, painter);
        // The owner's colour shows in a selected row only where it reads on the selection.
        if (selected && ContrastRatio(painter.pen().color(), fill) < MinSelectedTextContrast)
            painter.setPen(Option.palette.color(focused ? QPalette::HighlightedText : QPalette::Text));
        // Both the grid and the row must allow wrapping; otherwise the text is a single line, cut
        // with an ellipsis if it is plain.
        const bool wrap = FGrid.Multilines() && FGrid.Node(node).MultiLine;
        PaintText(painter, content, node, col, selected && focused, column->Alignment(), wrap);
    }

    // Runs last, over everything painted so far, and gets the full cell rather than the narrowed
    // content area.
    if (FGrid.OnAfterDataPaint && loaded) {
        TPainterState state(painter);
        FGrid.OnAfterDataPaint(FGrid, node, data, col, painter, cell);
    }
}

void TVTGridDelegate::PaintText(QPainter &Painter, const QRect &Rect, int NodeIndex, int Column, bool Selected,
                                Qt::Alignment Alignment, bool Wrap) const
{
    bool isHTML = false;
    const QString text = CellText(NodeIndex, Column, isHTML);
    if (text.isEmpty())
        return;
    if (isHTML) {
        // A standard exception while drawing is logged and control falls through to the plain
        // drawing below, with the same text.
        try {
            THTMLQtCanvas canvas(Painter, QColorToHTMLColor(Painter.background().color()));
            THTMLDrawParams params;
            params.ImageList = FGrid.Images();
            params.PictureCache = FGrid.PictureCache();
            params.PictureContainer = FGrid.PictureContainer();
            params.LinkColor = clGray;
            params.Selected = Selected;
            params.Owner = FGrid.viewport();
            THTMLDrawResult result;
            // One line is centred in the row, as plain texts are; taller texts start at the top.
            QRect place = Rect;
            const int line = Painter.fontMetrics().height();
            // In a row 30 high with a line of 16 the text starts 7 pixels down. Wrapped cells and
            // rows no higher than the line keep the top edge.
            if (!Wrap && Rect.height() > line)
                place.setTop(Rect.top() + (Rect.height() - line) / 2);
            DrawHTMLText(canvas, text, place, params, result);
            return;
        } catch (const std::exception &error) {
            LogOnce(FGrid.GridColumnByIndex(Column), QString::fromUtf8(error.what()));
        }
    }
    const Qt::Alignment horizontal = Alignment & Qt::AlignHorizontal_Mask;
    if (Wrap) {
        const int flags = int(horizontal | Qt::AlignVCenter) | WrapFlags(Painter.fontMetrics(), text, Rect.width());
        Painter.drawText(Rect, flags, text);
        // The text is measured again only when somebody listens, so ordinary painting does not pay
        // for it.
        if (PaintedTextListener)
            ReportCell(Painter, Rect, Column, text, text, Painter.boundingRect(Rect, flags, text));
        return;
    }
    // Text that fits comes back unchanged. The full and the shortened text are both reported, so a
    // listener can tell what was cut.
    const QString shown = Painter.fontMetrics().elidedText(text, Qt::ElideRight, Rect.width());
    const int flags = int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine);
    Painter.drawText(Rect, flags, shown);
    if (PaintedTextListener)
        ReportCell(Painter, Rect, Column, text, shown, Painter.boundingRect(Rect, flags, shown));
}

// Text is the cell's whole text and Shown what was drawn; wrapped cells pass the same string for
// both. Cells drawn as HTML are not reported.
void TVTGridDelegate::ReportCell(QPainter &Painter, const QRect &Rect, int Column, const QString &Text,
                                 const QString &Shown, const QRect &Painted) const
{
    TPaintedText cell;
    cell.Painter = TTextPainter::GridCell;
    cell.Text = Text;
    cell.Room = Rect;
    cell.Painted = Painted;
    NoteElided(cell, Shown);
    cell.Column = Column;
    if (const TVTGridColumn *column = FGrid.GridColumnByIndex(Column))
        cell.Field = column->FieldName();
    ReportPaintedText(Painter, std::move(cell));
}

QSize TVTGridDelegate::sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    const int node = FGrid.NodeOfRow(Index.row());
    const int col = Index.column();
    TVTGridColumn *column = FGrid.GridColumnByIndex(col);
    const int rowHeight = FGrid.DefaultNodeHeight();
    // Hidden columns and single-line rows ask for the default height, so a long text in a hidden
    // column does not stretch the row.
    if (!column || node < 0 || !FGrid.Multilines() || !FGrid.Node(node).MultiLine || !column->Shown())
        return QSize(column ? column->Width() : 0, rowHeight);
    // A multi-line row is as high as its tallest cell.
    const int width = qMax(1, FGrid.Header()->sectionSize(col) - 2 * TextMargin);
    int height = 0;
    if (column->IsHTML()) {
        height = FGrid.MeasureHTMLCell(node, col, width);
    } else {
        bool isHTML = false;
        const QString text = CellText(node, col, isHTML) + QStringLiteral("   ");
        // The same wrapping choice as in PaintText, so that the measured line breaks follow the
        // painted ones.
        const int flags = WrapFlags(Option.fontMetrics, text, width);
        // The rectangle is practically unlimited in height, so only the width shapes the result.
        // Text measuring 32 gives 35, which wins over a default row height of 20.
        height = Option.fontMetrics.boundingRect(QRect(0, 0, width, 1 << 20), flags, text).height() + 3;
    }
    return QSize(column->Width(), qMax(rowHeight, height));
}

// --- in-place editors ---

QWidget *TVTGridDelegate::createEditor(QWidget *Parent, const QStyleOptionViewItem &, const QModelIndex &Index) const
{
    const int node = FGrid.NodeOfRow(Index.row());
    // A null editor tells the view not to start editing.
    if (node < 0 || !FGrid.InlineEdit())
        return nullptr;
    auto *link = new TVTGridEditLink(FGrid);
    // The handlers are handed over before PrepareEdit, so they are already in place while the
    // editor is being made.
    link->OnBeforeCreateEdit = FGrid.OnBeforeCreateEdit;
    link->OnAfterCreateEdit = FGrid.OnAfterCreateEdit;
    // createEditor is const in Qt's interface, but ending the edit emits closeEditor, which is
    // not.
    auto *self = const_cast<TVTGridDelegate *>(this);
    link->OnClose = [self](TVTGridEditLink &Link, bool MoveDown) { self->EditorDone(Link.Editor(), MoveDown); };
    link->PrepareEdit(node, Index.column(), Parent);
    return link->Editor();
}

void TVTGridDelegate::setEditorData(QWidget *Editor, const QModelIndex &) const
{
    // The link knows its node and column from PrepareEdit, so neither the index nor the model's
    // data is used to fill the editor.
    TVTGridEditLink *link = LinkOf(Editor);
    if (!link)
        return;
    try {
        link->BeginEdit();
    } catch (...) {
        // A text the editor cannot take: no edit, and the error is told.
        HandleException(std::current_exception(), &FGrid);
        link->CancelEdit();
    }
}

void TVTGridDelegate::setModelData(QWidget *Editor, QAbstractItemModel *, const QModelIndex &) const
{
    // The view ends the edit itself (another row was focused): the text is stored unless the edit already ended.
    TVTGridEditLink *link = LinkOf(Editor);
    // An edit that is already stopping must not be ended a second time from here.
    if (!link || link->Stopping())
        return;
    // The view is closing the editor itself; with the handler still set, the end of the edit could
    // ask the view to close it again.
    link->OnClose = nullptr;
    try {
        link->EndEdit();
    } catch (...) {
        // The error is reported here so that it does not travel through Qt's event handling, which
        // does not support exceptions.
        HandleException(std::current_exception(), &FGrid);
    }
}

void TVTGridDelegate::updateEditorGeometry(QWidget *Editor, const QStyleOptionViewItem &Option,
                                           const QModelIndex &) const
{
    if (TVTGridEditLink *link = LinkOf(Editor))
        link->SetBounds(Option.rect);
    else
        Editor->setGeometry(Option.rect);
}

void TVTGridDelegate::destroyEditor(QWidget *Editor, const QModelIndex &Index) const
{
    // The base class deletes the editor later, from the event loop; until then the link still
    // exists and must not call back into the delegate.
    if (TVTGridEditLink *link = LinkOf(Editor))
        link->OnClose = nullptr;
    QStyledItemDelegate::destroyEditor(Editor, Index);
}

void TVTGridDelegate::EditorDone(QWidget *Editor, bool MoveDown)
{
    if (!Editor)
        return;
    // NoHint keeps the view from opening a neighbouring editor. The Down key is posted rather than
    // sent, so the grid moves only after this call has returned and the closing is under way; the
    // event queue owns the key event.
    emit closeEditor(Editor, QAbstractItemDelegate::NoHint);
    if (MoveDown)
        QCoreApplication::postEvent(&FGrid, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
}

// Replaces Qt's own filter, which would commit or close the editor on these keys and on loss of
// focus, bypassing the link.
bool TVTGridDelegate::eventFilter(QObject *, QEvent *)
{
    // The editors and their link handle Enter, Esc, Tab and the focus themselves.
    return false;
}
