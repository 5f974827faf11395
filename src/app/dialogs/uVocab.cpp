// The reference list picker: grid, select, add, in-place edit and delete through the caller's statements, every value
// bound as a parameter.
#include "app/dialogs/uVocab.h"

#include "controls/uAppEnvWindows.h"
#include "controls/uVTGrid.h"
#include "controls/uVTGridColumn.h"
#include "controls/udialoghtml.h"
#include "core/uAppEnv.h"
#include "core/uNativeSQLLite3.h"
#include "core/uResourceStrings.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace
{

// Shows the rows of the caller's select statement in a grid and lets the other three statements
// decide what may be done with them: an empty one switches its action off. Insert, update and
// delete all run through RunWithParams, which asks a small function for each parameter's value:
// column defaults for a new row, the focused row's fields otherwise. Columns therefore have to be
// added before ShowSelect, which loads the grid and runs the modal loop. Choosing by shortcut,
// button, Enter or double click ends in aSelectExecute, which keeps the row's id and closes the
// window.
const TResourceString sSelect("uvocab.sselect", "Выбрать");
const TResourceString sAdd("uvocab.sadd", "Добавить");
const TResourceString sDelete("uvocab.sdelete", "Удалить");
const TResourceString sClose("uvocab.sclose", "Закрыть");
const TResourceString sDeleteQuestion("uvocab.sdeletequestion", "<b>Удалить</b> строку?");

QAction *VocAction(QObject *Owner, const QString &Name, const QString &Caption, const QKeySequence &Key,
                   QStyle::StandardPixmap Picture)
{
    auto *Action = new QAction(qApp->style()->standardIcon(Picture), Caption, Owner);
    Action->setObjectName(Name);
    Action->setShortcut(Key);
    return Action;
}

} // namespace

TfVocab::TfVocab(const QString &Name, const QString &Caption, const QString &SelectSQL, const QString &InsertSQL,
                 const QString &UpdateSQL, const QString &DeleteSQL, QWidget *Parent)
    : QDialog(Parent), FName(Name), FSelectSQL(SelectSQL), FInsertSQL(InsertSQL), FUpdateSQL(UpdateSQL),
      FDeleteSQL(DeleteSQL)
{
    setObjectName(QStringLiteral("fVocab"));
    setWindowTitle(Caption);
    resize(DesignWidth, DesignHeight);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    aSelect = VocAction(this, QStringLiteral("aSelect"), sSelect.Text(), Qt::Key_F6, QStyle::SP_DialogApplyButton);
    aAdd = VocAction(this, QStringLiteral("aAdd"), sAdd.Text(), Qt::Key_F7, QStyle::SP_FileDialogNewFolder);
    aDelete = VocAction(this, QStringLiteral("aDelete"), sDelete.Text(), Qt::Key_F8, QStyle::SP_TrashIcon);
    aClose = new QAction(sClose.Text(), this);
    aClose->setShortcut(Qt::Key_Escape);
    // Added to the dialog, the actions' shortcuts work wherever the focus is in the window. aClose
    // needs this most, as it gets no toolbar button.
    addActions({aSelect, aAdd, aDelete, aClose});
    connect(aSelect, &QAction::triggered, this, &TfVocab::aSelectExecute);
    connect(aAdd, &QAction::triggered, this, &TfVocab::aAddExecute);
    connect(aDelete, &QAction::triggered, this, &TfVocab::aDeleteExecute);
    connect(aClose, &QAction::triggered, this, &QDialog::reject);

    auto *Toolbar = new QWidget(this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    auto *Bar = new QHBoxLayout(Toolbar);
    Bar->setContentsMargins(2, 2, 2, 2);
    for (QAction *Action : {aSelect, aAdd, aDelete}) {
        auto *Button = new QToolButton(Toolbar);
        Button->setDefaultAction(Action);
        Button->setAutoRaise(true);
        Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        Bar->addWidget(Button);
    }
    Bar->addStretch();
    Layout->addWidget(Toolbar);

    pClient = new QWidget(this);
    pClient->setObjectName(QStringLiteral("pClient"));
    auto *ClientLayout = new QVBoxLayout(pClient);
    ClientLayout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(pClient, 1);
    pTop = new QWidget(this);
    pTop->setObjectName(QStringLiteral("pTop"));
    // In spite of its name this strip lies below the grid. It keeps its 23 pixels while pClient,
    // with stretch 1, takes the spare height.
    pTop->setFixedHeight(23);
    Layout->addWidget(pTop);

    VocPopupMenu = new QMenu(this);
    VocPopupMenu->setObjectName(QStringLiteral("VocPopupMenu"));

    Grid = new TVTGrid(pClient);
    // The object name is also the key for the saved window position, so two lists with the same
    // Name would share it: "Payment" gives "vocPayment".
    Grid->setObjectName(QStringLiteral("voc") + Name);
    Grid->SetIniFile(&ConfigIni());
    Grid->SetFilterSupport(false);
    Grid->SetSortSupport(true);
    Grid->SetDelayOpen(false);
    // Without an update statement the cells cannot be edited, so no change can appear in the grid
    // that would not be stored.
    Grid->SetInlineEdit(!FUpdateSQL.isEmpty());
    Grid->SetSQL(FSelectSQL);
    Grid->OnCreateNativeQuery = [](TVTGridDataThread &, std::unique_ptr<TNativeQuery> &Query) {
        Query = NewOrdersQuery();
    };
    Grid->OnAfterModifyData = [this](TVTGrid &, TVTGridDataClass *, int) { StoreEditedRow(); };
    Grid->OnFocusChange = [this](TVTGrid &, TVTGridDataClass *, int) { UpdateActions(); };
    Grid->OnAfterDataLoad = [this](TVTGrid &) { UpdateActions(); };
    // Two filters are needed: key presses arrive at the grid itself, mouse events at its viewport.
    Grid->installEventFilter(this);
    Grid->viewport()->installEventFilter(this);
    ClientLayout->addWidget(Grid);
}

TfVocab::~TfVocab()
{
    // The grid is a child and is deleted only by the base class destructor, after this class's
    // members are gone. Its data is closed here, while the members its handlers use still exist.
    Grid->CloseData();
}

TVTGridColumn *TfVocab::AddVocabColumn(const QString &Caption, const QString &FieldName, Qt::Alignment Alignment,
                                       int Width, const QString &DefaultValue)
{
    TVTGridColumn *Column = Grid->AddColumn(Caption, FieldName, Alignment, Width, false);
    Column->SetDefaultValue(DefaultValue);
    // The default is kept twice: the column has it for the grid's new row, FDefaults for the
    // insert statement. Lower-case keys let a parameter match whatever its case, and a second
    // column on the same field replaces the first one's default.
    FDefaults.insert(FieldName.toLower(), DefaultValue);
    return Column;
}

bool TfVocab::ShowSelect(bool SelectMode)
{
    FSelectMode = SelectMode;
    if (Grid->ColumnCount() == 1) {
        Grid->SetAutoSizeIndex(0);
        Grid->SetAutoResize(true);
    }
    // A double click chooses the row; an editable list is then edited with F2 or a click on the focused row. Only
    // a list shown for editing alone starts editing on a double click.
    if (Grid->InlineEdit())
        Grid->setEditTriggers(SelectMode ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                         : QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                               QAbstractItemView::EditKeyPressed);
    RestoreFormPosition(this, Grid->objectName());
    Grid->CloseData();
    Grid->RefreshData(-1);
    // Sets the actions for this mode before the window appears, whether or not the load has
    // reported back yet.
    UpdateActions();
    exec();
    return FSelectedId != -1;
}

// Selecting needs selection mode, a focused row and no open cell editor; deleting needs its
// statement and a focused row; adding needs its statement alone, so it also works on an empty
// list.
void TfVocab::UpdateActions()
{
    const bool Focused = Grid->FocusedData() != nullptr;
    aSelect->setEnabled(FSelectMode && Grid->GetRecordCount() > 0 && Focused && !Grid->IsEditing());
    aAdd->setEnabled(!FInsertSQL.isEmpty());
    aDelete->setEnabled(!FDeleteSQL.isEmpty() && Focused);
}

void TfVocab::aSelectExecute()
{
    // The grid's handlers refresh the actions on focus changes and loads, not when a cell editor
    // opens, so the enabled state is worked out again before it is relied on.
    UpdateActions();
    if (!aSelect->isEnabled())
        return;
    FSelectedId = Grid->FocusedData()->ID();
    accept();
}

qint64 TfVocab::RunWithParams(const QString &Sql, const std::function<QVariant(const QString &Name)> &Value)
{
    auto Query = NewOrdersQuery();
    Query->SetSQL(Sql);
    const QStringList Names = Query->ParamNames();
    for (const QString &Name : Names) {
        // This name is handled before Value is asked, so a caller's field called gen_guid_str
        // would never be used.
        if (Name.compare(QLatin1String("gen_guid_str"), Qt::CaseInsensitive) == 0) {
            Query->SetParamString(Name, QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
            continue;
        }
        const QVariant Given = Value(Name);
        // SQLite reads an unbound parameter as NULL. An empty string is a valid value, though, and
        // is bound as empty text.
        if (!Given.isValid())
            continue;
        if (Given.typeId() == QMetaType::Int || Given.typeId() == QMetaType::LongLong)
            Query->SetParamInteger(Name, Given.toInt());
        else
            Query->SetParamString(Name, Given.toString());
    }
    Query->ExecSQL();
    return Query->LastInsertId();
}

void TfVocab::aAddExecute()
{
    if (FInsertSQL.isEmpty())
        return;
    // A parameter is filled only when a column of that name was added: with a field "fname" and
    // the default "New", the parameter fname gets "New". Others, apart from the GUID, stay
    // unbound.
    const qint64 Id = RunWithParams(FInsertSQL, [this](const QString &Name) -> QVariant {
        const auto Found = FDefaults.constFind(Name.toLower());
        return Found == FDefaults.constEnd() ? QVariant() : QVariant(*Found);
    });
    // The row is stored first and the grid then gets it under its database id, which later edits
    // and deletion use as _id.
    Grid->NewRecord(qint32(Id));
    UpdateActions();
}

void TfVocab::StoreEditedRow()
{
    if (FUpdateSQL.isEmpty() || !Grid->FocusedData())
        return;
    // The key comes from the row's ID(), so the select statement need not show _id as a column.
    // Other parameters are read from the grid's fields by name, and one without a field stays
    // unbound.
    RunWithParams(FUpdateSQL, [this](const QString &Name) -> QVariant {
        if (Name.compare(QLatin1String("_id"), Qt::CaseInsensitive) == 0)
            return Grid->FocusedData()->ID();
        if (Grid->FieldIndexByName(Name) < 0)
            return QVariant();
        return Grid->FocusedAsString(Name);
    });
    // The mark is dropped only after the statement has run.
    Grid->SetModified(false);
}

void TfVocab::aDeleteExecute()
{
    if (FDeleteSQL.isEmpty() || !Grid->FocusedData())
        return;
    // Any answer other than yes keeps the row.
    if (MsgQuestion(sDeleteQuestion.Text()) != mrYes)
        return;
    // The statement runs while the row is still focused, since its parameters are read from that
    // row. Removing it from the grid first would bind another row's values or find none.
    RunWithParams(FDeleteSQL, [this](const QString &Name) -> QVariant {
        if (Name.compare(QLatin1String("_id"), Qt::CaseInsensitive) == 0)
            return Grid->FocusedData()->ID();
        if (Grid->FieldIndexByName(Name) < 0)
            return QVariant();
        return Grid->FocusedAsString(Name);
    });
    Grid->DeleteFocusedRecord();
    UpdateActions();
}

bool TfVocab::eventFilter(QObject *Watched, QEvent *Event)
{
    // A double click on a row chooses it unless a cell is being edited (its first click ends the editing, so the
    // state at that click counts); the grid then does nothing more with it.
    if (Watched == Grid->viewport() && Event->type() == QEvent::MouseButtonPress)
        FEditingAtPress = Grid->IsEditing();
    if (Watched == Grid->viewport() && Event->type() == QEvent::MouseButtonDblClick && FSelectMode &&
        !Grid->IsEditing() && !FEditingAtPress) {
        const auto *Mouse = static_cast<QMouseEvent *>(Event);
        // A double click on the empty area below the rows has no valid index and chooses nothing.
        if (Mouse->button() == Qt::LeftButton && Grid->indexAt(Mouse->position().toPoint()).isValid()) {
            aSelect->trigger();
            return true;
        }
    }
    // While a cell is being edited, Enter is left to the editor.
    if (Watched == Grid && Event->type() == QEvent::KeyPress && !Grid->IsEditing()) {
        const int Key = static_cast<QKeyEvent *>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            aSelect->trigger();
            // The key is consumed even when aSelect is disabled and the trigger does nothing, so
            // Enter does not go on to the dialog's own key handling.
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// accept() and reject() both pass through here, so the column settings and the window position are
// kept even when nothing was chosen. They are saved before the base call hides the window.
void TfVocab::done(int Result)
{
    SaveGridSettings(*Grid, 0);
    SaveFormPosition(this, Grid->objectName());
    QDialog::done(Result);
}

TfVocab *CreateVocab(const QString &Name, const QString &Caption, const QString &SelectSQL, const QString &InsertSQL,
                     const QString &UpdateSQL, const QString &DeleteSQL)
{
    // The window does not delete itself on closing, so the caller can still read the chosen row
    // after ShowSelect. The active window, if there is one, owns it as parent; with none, the
    // caller alone has to delete it.
    return new TfVocab(Name, Caption, SelectSQL, InsertSQL, UpdateSQL, DeleteSQL, QApplication::activeWindow());
}
