// The grid's edit link and its editors: choosing the editor, filling it, storing or cancelling, and their keys.
#include "controls/uVTGridEdit.h"

#include "controls/uVTGrid.h"
#include "controls/uVTGridHeader.h"
#include "core/uFloatText.h"
#include "core/uResourceStrings.h"
#include "core/uTextParse.h"
#include "platform/uExceptions.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <limits>

namespace
{

// BeginEdit fills %1 with the cell's text before trimming, so the message quotes exactly what the
// cell shows.
const TResourceString sNotInteger("uvtgrid.snotinteger", "\"%1\" не является целым числом");

// The widest value of the float editor: the largest 64-bit integer divided by 10000.
constexpr double FloatEditLimit = 922337203685477.5807;

// Enter and Esc go to the link; everything else stays with the editor.
bool IsLinkKey(const QKeyEvent *Event)
{
    // Key_Return is the main Enter key and Key_Enter the one on the keypad; both have to be
    // listed.
    return Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter || Event->key() == Qt::Key_Escape;
}

} // namespace

// The link starts without a QObject parent. PrepareEdit makes the editor its parent, so from then
// on deleting the editor deletes the link as well.
TVTGridEditLink::TVTGridEditLink(TVTGrid &Grid) : QObject(nullptr), FGrid(Grid) {}

TVTGridEditLink::~TVTGridEditLink() = default;

bool TVTGridEditLink::PrepareEdit(int NodeIndex, int Column, QWidget *Parent)
{
    StopFocus = false;
    FNode = NodeIndex;
    FData = FGrid.NodeData(NodeIndex);
    FColumn = Column;
    // The link is a child of its editor, so it has to detach itself before the old editor is
    // deleted; otherwise the delete would destroy this object in the middle of the call.
    if (FEditor) {
        setParent(nullptr);
        delete FEditor.data();
    }
    FEditType = etText;
    if (TVTGridColumn *column = FGrid.GridColumnByIndex(Column)) {
        const int dataIndex = column->ResolveDataIndex();
        // A column without a field counts as type 0 and gets the text editor, as does any type
        // other than 1 and 2.
        const int type = dataIndex >= 0 ? FGrid.GetField(dataIndex).DataType : 0;
        FEditType = type == 1 ? etInteger : type == 2 ? etFloat : etText;
    }
    // Called between the choice by type and the switch, so a kind the handler sets decides which
    // editor class is created.
    if (OnBeforeCreateEdit)
        OnBeforeCreateEdit(FGrid, Column, FEditType);
    QWidget *editor = nullptr;
    switch (FEditType) {
    case etInteger:
        editor = new TVTSpinEdit(*this, Parent);
        break;
    case etFloat:
        editor = new TVTFloatSpinEdit(*this, Parent);
        break;
    default: {
        auto *edit = new TVTEditButtonEx(*this, Parent);
        if (FEditType == etSelect) {
            edit->SetButtonWidth(TEditButtonEx::DefaultHeight - 4);
            edit->LoadGlyphFromResource(QStringLiteral("VTG_BTNSELECT"));
            // The lambda reads OnButtonClick at the time of the click, so an owner may still set
            // or replace the handler after the editor exists.
            edit->OnButtonClick = [this](TEditButtonEx &) {
                if (OnButtonClick)
                    OnButtonClick(*this);
            };
        } else {
            edit->SetButtonWidth(0);
        }
        editor = edit;
        break;
    }
    }
    editor->hide();
    FEditor = editor;
    setParent(editor);
    if (OnAfterCreateEdit)
        OnAfterCreateEdit(*this);
    return true;
}

bool TVTGridEditLink::BeginEdit()
{
    // A second call returns true without filling the editor again, which would overwrite what the
    // user has typed. False means the edit is already ending.
    if (FStopping || !FEditor || FBegun)
        return !FStopping;
    // Set before the editor is shown and focused, because EditorFocusLost ignores focus changes of
    // an edit that has not begun.
    FBegun = true;
    FEditor->resize(FEditor->width(), FGrid.DefaultNodeHeight() - 1);
    const QString text = FGrid.GetCellText(FNode, FColumn);
    // The class of the editor decides how it is filled, and EditorText reads it back by the same
    // casts; a new editor class needs a branch in both.
    if (auto *spin = qobject_cast<QSpinBox *>(FEditor)) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        // Raised before show, so a cell with text such as "12a" leaves the editor hidden.
        if (!ok)
            throw EConvertError(sNotInteger.Text().arg(text));
        spin->setValue(value);
        spin->selectAll();
    } else if (auto *floatSpin = qobject_cast<QDoubleSpinBox *>(FEditor)) {
        floatSpin->setValue(StrToFloatAnySeparator(text));
        floatSpin->selectAll();
    } else if (auto *edit = qobject_cast<TEditButtonEx *>(FEditor)) {
        edit->SetText(text);
        edit->Edit()->selectAll();
    }
    FEditor->show();
    FEditor->setFocus();
    return true;
}

QString TVTGridEditLink::EditorText() const
{
    if (auto *spin = qobject_cast<QSpinBox *>(FEditor))
        return QString::number(spin->value());
    if (auto *floatSpin = qobject_cast<QDoubleSpinBox *>(FEditor))
        return FloatToStrDot(floatSpin->value());
    if (auto *edit = qobject_cast<TEditButtonEx *>(FEditor))
        return edit->Text();
    return QString();
}

bool TVTGridEditLink::EndEdit()
{
    if (FStopping)
        return true;
    // Set before anything else, because hiding the editor and moving the focus cause a focus loss,
    // and EditorFocusLost would otherwise store a second time.
    FStopping = true;
    try {
        FGrid.StoreCellText(FNode, FColumn, EditorText());
    } catch (...) {
        // The edit counts as open again, while FStoreFailed keeps a focus loss, for instance to an
        // error message, from repeating the failed store. EditorFocusGained clears it.
        FStopping = false;
        FStoreFailed = true;
        throw;
    }
    if (OnEditDone)
        OnEditDone(*this);
    FGrid.viewport()->update();
    if (FEditor)
        FEditor->hide();
    if (!StopFocus)
        FGrid.setFocus();
    // OnClose comes last because its handler may let the editor go, and the link with it; no
    // member is touched after this call.
    if (OnClose)
        OnClose(*this, false);
    return true;
}

bool TVTGridEditLink::CancelEdit()
{
    if (FStopping)
        return true;
    FStopping = true;
    if (FEditor)
        FEditor->hide();
    // Unlike EndEdit, cancelling gives the grid the focus even while StopFocus is set.
    FGrid.setFocus();
    if (OnClose)
        OnClose(*this, false);
    return true;
}

QRect TVTGridEditLink::GetBounds() const
{
    return FEditor ? FEditor->geometry() : QRect();
}

void TVTGridEditLink::SetBounds(const QRect &Rect)
{
    if (!FEditor)
        return;
    QRect bounds = Rect;
    const int left = FGrid.Header()->sectionViewportPosition(FColumn);
    // setLeft keeps the right edge and so changes the width, which is why the width is set
    // afterwards. A column at 120 of width 80 with a default row height of 20 gives an editor at x
    // 120, 80 wide and 19 high, even in a taller row.
    bounds.setLeft(left);
    bounds.setWidth(FGrid.Header()->sectionSize(FColumn));
    bounds.setHeight(FGrid.DefaultNodeHeight() - 1);
    FEditor->setGeometry(bounds);
}

bool TVTGridEditLink::EditorKey(QKeyEvent *Event)
{
    if (!IsLinkKey(Event))
        return false;
    Event->accept();
    if (Event->key() == Qt::Key_Escape) {
        CancelEdit();
        return true;
    }
    // Enter: stored, then the focus moves one row down.
    auto onClose = OnClose;
    // EndEdit reports MoveDown as false, so for Enter the handler is wrapped to pass true instead.
    OnClose = [onClose](TVTGridEditLink &Link, bool) {
        if (onClose)
            onClose(Link, true);
    };
    try {
        EndEdit();
    } catch (...) {
        // The edit goes on after a failed store, so the plain handler returns; otherwise a later
        // end by focus loss would move down too.
        OnClose = onClose;
        throw;
    }
    return true;
}

void TVTGridEditLink::EditorFocusLost()
{
    if (FStopping || !FBegun || FStoreFailed)
        return;
    if (FEditType != etInteger && FEditType != etFloat && StopFocus)
        return;
    EndEdit();
}

TVTEditButtonEx::TVTEditButtonEx(TVTGridEditLink &Link, QWidget *Parent) : TEditButtonEx(Parent), FLink(Link)
{
    setObjectName(QStringLiteral("VTEditButtonEx"));
    // Keys and focus go to the inner line edit, not to this widget, so they have to be caught
    // there.
    Edit()->installEventFilter(this);
}

bool TVTEditButtonEx::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == Edit()) {
        if (Event->type() == QEvent::KeyPress && FLink.EditorKey(static_cast<QKeyEvent *>(Event)))
            return true;
        // A popup such as the context menu takes the focus with PopupFocusReason and must not end
        // the edit.
        if (Event->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(Event)->reason() != Qt::PopupFocusReason)
            FLink.EditorFocusLost();
        if (Event->type() == QEvent::FocusIn)
            FLink.EditorFocusGained();
    }
    return TEditButtonEx::eventFilter(Watched, Event);
}

TVTSpinEdit::TVTSpinEdit(TVTGridEditLink &Link, QWidget *Parent) : TVTGridSpinEditor<QSpinBox>(Link, Parent)
{
    setObjectName(QStringLiteral("VTSpinEdit"));
    // Without a range of its own a QSpinBox covers 0 to 99, and setValue would clamp the cell's
    // number to that.
    setRange(-std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
}

TVTFloatSpinEdit::TVTFloatSpinEdit(TVTGridEditLink &Link, QWidget *Parent)
    : TVTGridSpinEditor<QDoubleSpinBox>(Link, Parent)
{
    setObjectName(QStringLiteral("VTFloatSpinEdit"));
    // The decimals come before the range because QDoubleSpinBox rounds its limits to the decimals
    // in force.
    setDecimals(Link.Grid().Decimals());
    setRange(-FloatEditLimit, FloatEditLimit);
}
