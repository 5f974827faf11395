// Tests of in-place editing: storing edited texts by the field's type, the editors chosen and their keys, an editor
// that stays open when its text cannot be stored, and the select button of the owner's editor.
#include "controls/uVTGridEdit.h"
#include "controls/uVTGridModel.h"
#include "platform/uExceptionHandler.h"
#include "platform/uExceptions.h"
#include "support/gridtest.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace
{

// Edits cells of a small grid, both by calling StoreCellText and by opening an editor and sending
// it keys, and checks what is stored, shown and reported. The fixture adds four columns before the
// rows are loaded, so columns 0 to 3 are a text, a whole number, a price and a date. Edit opens a
// cell's editor and gives the widget with the focus, and Key sends that widget a key press.
// Successful stores are noted in Modified and errors passed to the exception handler in Errors, so
// a test can tell a stored edit from a refused or a cancelled one.
const QString Rows = "SELECT 1 AS _id, 'Болт' AS fname, 10 AS fqty, 1.5 AS fprice, '01.02.2024' AS fdate "
                     "UNION ALL SELECT 2, 'Гайка', 20, 2.5, '03.04.2024' "
                     "UNION ALL SELECT 3, 'Шайба', 30, 3.5, '05.06.2024'";

class GridEdit : public TGridTest
{
protected:
    void SetUp() override
    {
        TGridTest::SetUp();
        Grid->AddColumn("Наименование", "fname", Qt::AlignLeft, 150, false);
        Grid->AddColumn("Кол-во", "fqty", Qt::AlignRight, 80, false);
        Grid->AddColumn("Цена", "fprice", Qt::AlignRight, 80, false);
        Grid->AddColumn("Дата", "fdate", Qt::AlignLeft, 100, false);
        Grid->SetInlineEdit(true);
        // Each entry holds the row's ID and the column, not the node number: an edit of node 1,
        // column 3 is noted as "2:3".
        Grid->OnAfterModifyData = [this](TVTGrid &, TVTGridDataClass *data, int column) {
            Modified << QString("%1:%2").arg(data->ID()).arg(column);
        };
        // Errors raised while a key is handled end up here as texts, so a test can read them after
        // the key was sent.
        SetExceptionHandler([this](std::exception_ptr error) { Errors << ExceptionMessage(error); });
        ASSERT_TRUE(Load(Rows));
        Grid->show();
        // The editor's focus is looked up through the application, which needs the grid's window
        // to be the active one.
        Grid->activateWindow();
        QApplication::setActiveWindow(Grid.get());
    }

    void TearDown() override
    {
        // The handler refers to this fixture, so it must be gone before the fixture is.
        SetExceptionHandler({});
        TGridTest::TearDown();
    }

    // Opens the editor of a cell, as a double click does, and gives its focused part.
    QWidget *Edit(int node, int column)
    {
        Grid->FocusNode(node, false);
        const QModelIndex index = Grid->GridModel()->NodeIndex(node, column);
        Grid->setCurrentIndex(index);
        Grid->edit(index);
        // The editor gets its focus while events are handled, so this must come before the focused
        // widget is asked for. If no editor opened, the result is null.
        QCoreApplication::processEvents();
        // Keys go to the focused part of the editor.
        return Grid->IsEditing() ? QApplication::focusWidget() : nullptr;
    }

    static void Key(QWidget *target, int key, const QString &text = QString())
    {
        // Only the press is sent, without a release. Events are handled again afterwards, so that
        // closing the editor is finished when the caller checks.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QCoreApplication::processEvents();
    }

    bool Editing() const { return Grid->IsEditing(); }

    QStringList Modified;
    QStringList Errors;
};

TEST_F(GridEdit, EditedTextsAreStoredByTheFieldsType)
{
    struct TCase {
        int column;
        const char *typed;
        const char *shown;
    };
    // Text that is no number becomes 0 in the whole-number column, and so does an empty one. In
    // the price column the comma is read as a decimal point, and 7.125 is shown as 7.13. The date
    // may be typed without leading zeros and is shown with its time.
    const TCase cases[] = {
        {1, "42", "42"},
        {1, "сорок", "0"},
        {1, "", "0"},
        {2, "2,5", "2.50"},
        {2, "7.125", "7.13"},
        {0, "Новое имя", "Новое имя"},
        {3, "1.2.2025", "01.02.2025 00:00:00"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.typed);
        Modified.clear();
        // The grid's flag is cleared in each round, so every store has to set it again.
        Grid->SetModified(false);
        Grid->StoreCellText(1, c.column, QString::fromUtf8(c.typed));
        EXPECT_EQ(Grid->GetCellText(1, c.column), QString::fromUtf8(c.shown));
        EXPECT_TRUE(Grid->GridModified());
        EXPECT_TRUE(Grid->NodeData(1)->Modified());
        EXPECT_EQ(Modified, QStringList{QString("2:%1").arg(c.column)});
    }
    EXPECT_FALSE(Grid->NodeData(0)->Modified());
    // A date that cannot be read is the one refusal here. It throws, and the cell keeps the value
    // stored by the last case.
    EXPECT_THROW(Grid->StoreCellText(1, 3, "мусор"), EConvertError);
    EXPECT_EQ(Grid->GetCellText(1, 3), "01.02.2025 00:00:00");
}

TEST_F(GridEdit, TheEditorFollowsTheFieldsType)
{
    struct TCase {
        int column;
        const char *editor;
    };
    const TCase cases[] = {{0, "VTEditButtonEx"}, {1, "VTSpinEdit"}, {2, "VTFloatSpinEdit"}, {3, "VTEditButtonEx"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.column);
        QWidget *editor = Edit(0, c.column);
        ASSERT_TRUE(editor);
        QWidget *top = editor;
        // The focus may be in a part inside the editor. Climbing up to the direct child of the
        // viewport finds the whole editor, which carries the name.
        while (top && top->parentWidget() != Grid->viewport())
            top = top->parentWidget();
        ASSERT_TRUE(top);
        EXPECT_EQ(top->objectName(), c.editor);
        Key(editor, Qt::Key_Escape);
        EXPECT_FALSE(Editing());
    }
}

TEST_F(GridEdit, EnterStoresAndMovesDownEscLeavesTheValue)
{
    auto *spin = qobject_cast<QSpinBox *>(Edit(0, 1));
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->value(), 10);
    // The lower limit is one above the smallest 32-bit integer, so practically any whole number
    // can be typed, negative ones included.
    EXPECT_EQ(spin->minimum(), -2147483647);
    spin->setValue(17);
    Key(spin, Qt::Key_Return);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(Grid->GetCellText(0, 1), "17");
    EXPECT_EQ(Modified, QStringList{"1:1"});
    // The move to the next row is waited for, since it need not have happened when the key press
    // returns.
    EXPECT_TRUE(WaitWhile([&] { return Grid->FocusedNode() != 1; }, 5, 200));

    QWidget *text = Edit(2, 0);
    auto *line = qobject_cast<QLineEdit *>(text);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "Шайба");
    line->setText("Другое");
    Key(line, Qt::Key_Escape);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(Grid->GetCellText(2, 0), "Шайба");
    // The list still holds only the first edit, so Esc neither stored the new text nor reported a
    // change.
    EXPECT_EQ(Modified, QStringList{"1:1"});
}

TEST_F(GridEdit, AnEditorWhoseTextCannotBeStoredStaysOpen)
{
    auto *line = qobject_cast<QLineEdit *>(Edit(1, 3));
    ASSERT_TRUE(line);
    // Neither day 32 nor month 13 exists. The error goes to the handler with the typed text in it,
    // and the cell and the list of changes stay as they were.
    line->setText("32.13.2024");
    Key(line, Qt::Key_Return);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains("32.13.2024")) << Errors[0].toStdString();
    EXPECT_TRUE(Editing());
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(Grid->GetCellText(1, 3), "03.04.2024 00:00:00");
    EXPECT_TRUE(Modified.isEmpty());
    // Corrected, it is stored.
    line->setText("04.04.2024 00:00:00");
    Key(line, Qt::Key_Return);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(Grid->GetCellText(1, 3), "04.04.2024 00:00:00");
    EXPECT_EQ(Errors.size(), 1);
}

TEST_F(GridEdit, TheOwnerChoosesTheSelectButtonEditor)
{
    int clicks = 0;
    TVTGridEditLink *created = nullptr;
    // The type is passed by reference, so the owner changes it only for column 0 and leaves the
    // grid's choice for the rest.
    Grid->OnBeforeCreateEdit = [](TVTGrid &, int column, int &type) {
        if (column == 0)
            type = TVTGridEditLink::etSelect;
    };
    Grid->OnAfterCreateEdit = [&](TVTGridEditLink &link) {
        created = &link;
        link.OnButtonClick = [&](TVTGridEditLink &clicked) {
            ++clicks;
            // The link passed to the click handler knows its row: node 1 holds the record with ID
            // 2.
            EXPECT_EQ(clicked.Data()->ID(), 2);
        };
    };
    QWidget *editor = Edit(1, 0);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->EditType(), TVTGridEditLink::etSelect);
    QToolButton *button = static_cast<TEditButtonEx *>(created->Editor())->GetButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->icon().isNull());
    button->click();
    EXPECT_EQ(clicks, 1);
    Key(editor, Qt::Key_Escape);
    // The plain text editor has no button.
    Grid->OnBeforeCreateEdit = nullptr;
    // Cleared so that the check below can pass only if a new link was made for the second editor.
    created = nullptr;
    Edit(1, 0);
    ASSERT_TRUE(created);
    QToolButton *none = static_cast<TEditButtonEx *>(created->Editor())->GetButton();
    // The editor is of the same class in both cases, so the plain one may either have no button or
    // keep it hidden.
    EXPECT_TRUE(!none || !none->isVisible());
}

TEST_F(GridEdit, WithoutInlineEditNoEditorOpens)
{
    // The fixture turns editing on for every test, so it is switched off here. The same call that
    // opens column 0 in the other tests must then do nothing.
    Grid->SetInlineEdit(false);
    Edit(0, 0);
    EXPECT_FALSE(Editing());
}

} // namespace
