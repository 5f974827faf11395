// Tests of the column value filter popup on a loaded grid: the values with their counts, OK after unticking, typing
// in the text box, Enter as a text filter, the text box's button, reopening after another filter, listed values of
// several keys, the list's own search and the saved search mode.
#include "controls/uEditBtnEx.h"
#include "controls/uFormSizeDrag.h"
#include "controls/uVTGridColumnFilterWindow.h"
#include "core/uIniFile.h"
#include "support/gridtest.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QToolButton>

namespace
{

// Drives the column value filter popup against a four-row grid and checks which rows stay shown.
// Open makes a column's popup on first use and afterwards shows the same one again, so a test can
// keep its pointer across reopenings. A test ticks rows, types text or presses keys, then applies
// the choice; List turns the popup's rows into one string, and VisibleIds reads back the ids the
// grid still shows. Popup callbacks collect in Changes, and settings go to an ini file that the
// tests read directly.
const QString Rows = "SELECT 1 AS _id, 'A' AS fname, '1;2' AS fcolor, 10 AS fqty "
                     "UNION ALL SELECT 2, 'B', '2', 20 "
                     "UNION ALL SELECT 3, 'A', '', 30 "
                     "UNION ALL SELECT 4, '', '1', 40";

class GridValueFilter : public TGridTest
{
protected:
    void SetUp() override
    {
        TGridTest::SetUp();
        // The fixture owns the ini object and the grid gets only a raw pointer, so the tests read
        // the very object the popup writes its settings to.
        Ini = std::make_unique<TIniFile>(Dir.filePath("catalog.ini"));
        Grid->SetIniFile(Ini.get());
        Grid->AddColumn("Наименование", "fname", Qt::AlignLeft, 150, false);
        TVTGridColumn *color = Grid->AddColumn("Цвет", "fcolor", Qt::AlignLeft, 150, false);
        // A cell of this column may hold several keys joined by ";": row 1 has "1;2" and so counts
        // under both "Красный" and "Синий". Key 3 occurs in no row, and the popup leaves it out.
        color->SetValuesType(3);
        color->AddValue("1", "Красный");
        color->AddValue("2", "Синий");
        color->AddValue("3", "Зелёный");
        Grid->AddColumn("Кол-во", "fqty", Qt::AlignRight, 80, false);
        // A fatal failure here leaves SetUp, and the test body then does not run on an empty grid.
        ASSERT_TRUE(Load(Rows));
        Grid->show();
    }

    void TearDown() override
    {
        // The popups go before the base class tears down, because their callback captures this
        // fixture. Columns never opened give a null pointer, on which delete does nothing.
        for (int c = 0; c < Grid->ColumnCount(); ++c)
            delete Grid->GridColumnByIndex(c)->FilterWindow();
        TGridTest::TearDown();
    }

    TCheckedFilterWindow *Open(int column)
    {
        // The unchecked cast holds because this fixture sets filter windows only below, and they
        // are of this type.
        TCheckedFilterWindow *window =
            Grid->GridColumnByIndex(column)->FilterWindow()
                ? static_cast<TCheckedFilterWindow *>(Grid->GridColumnByIndex(column)->FilterWindow())
                : nullptr;
        if (!window) {
            window = CreateCheckedFilterWindow(*Grid, column, [this](TVTGrid &, int c, bool active) {
                // Each entry is "column:active", so applying a filter on the first column adds
                // "0:1".
                Changes << QString("%1:%2").arg(c).arg(active);
            });
            Grid->GridColumnByIndex(column)->SetFilterWindow(window);
        }
        // Runs for a reused popup too; the reopening tests expect the list to show the counts of
        // that moment.
        window->PopupAt(10, 10, 0);
        return window;
    }

    // The list's rows: "caption count" (the count when above 0), "*" before ticked ones, "~" before a mixed one.
    static std::string List(TCheckedFilterWindow &window)
    {
        QStringList rows;
        QAbstractItemModel *model = window.vstFilter->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const auto state = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
            QString text = (state == Qt::Checked            ? "*"
                            : state == Qt::PartiallyChecked ? "~"
                                                            : "") +
                           index.data().toString();
            // A negative value marks a row that stands for no value, such as "(Выделить все)"; it
            // must not be used to ask for a count.
            const int value = window.ValueOfRow(row);
            if (value >= 0 && window.VisibleRowCount(value) > 0)
                text += ' ' + QString::number(window.VisibleRowCount(value));
            rows << text;
        }
        return rows.join('|').toStdString();
    }

    // Goes from shown row to node to record, so the ids come in display order and rows hidden by
    // any filter are missing.
    QString VisibleIds() const
    {
        QStringList ids;
        for (int row = 0; row < Grid->VisibleCount(); ++row)
            ids << QString::number(Grid->NodeData(Grid->NodeOfRow(row))->ID());
        return ids.join(',');
    }

    // Compares the bare caption, without the mark and count that List adds; returns the first
    // match, or -1 when there is none.
    int RowOf(TCheckedFilterWindow &window, const QString &caption)
    {
        QAbstractItemModel *model = window.vstFilter->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == caption)
                return row;
        return -1;
    }

    std::unique_ptr<TIniFile> Ini;
    QStringList Changes;
};

TEST_F(GridValueFilter, ListsDistinctValuesWithTheirCountsAndUntickedOnesAreFilteredOut)
{
    TCheckedFilterWindow *window = Open(0);
    EXPECT_EQ(List(*window), "*(Выделить все)|*(Пустые) 1|*A 2|*B 1");
    // Unticking one of three values also turns the "(Выделить все)" row from ticked to mixed.
    window->ToggleRow(RowOf(*window, "B"));
    EXPECT_EQ(List(*window), "~(Выделить все)|*(Пустые) 1|*A 2|B 1");
    window->aOKExecute();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->Active());
    EXPECT_EQ(VisibleIds(), "1,3,4");
    EXPECT_EQ(window->GetCaptionText(), "(Пустые); A");
    // Checked before the popup is reopened, so exactly one notification must have come from the
    // first OK.
    EXPECT_EQ(Changes, QStringList{"0:1"});
    // Reopened, the unticked value is still there (without shown rows) to be ticked again.
    Open(0);
    EXPECT_EQ(List(*window), "~(Выделить все)|*(Пустые) 1|*A 2|B");
    // Toggling the mixed top row ticks everything, B included, rather than clearing the list.
    window->ToggleRow(0);
    EXPECT_EQ(List(*window), "*(Выделить все)|*(Пустые) 1|*A 2|*B");
    window->aOKExecute();
    EXPECT_EQ(VisibleIds(), "1,2,3,4");
}

TEST_F(GridValueFilter, TypedWordsNarrowTheValuesAndOkKeepsTheirRows)
{
    // Index 3 is the row with id 4, whose name was empty. It is changed before the popup is made,
    // so the list has the new name to find.
    Grid->StoreCellText(3, 0, "Болт");
    TCheckedFilterWindow *window = Open(0);
    // The lower-case letter finds "Болт", so matching ignores case. A and B drop out of the list
    // without being unticked, yet OK hides their rows.
    window->eFilterText->Edit()->setText("б");
    EXPECT_EQ(List(*window), "*(Выделить все)|*Болт 1");
    window->aOKExecute();
    EXPECT_EQ(VisibleIds(), "4");
}

TEST_F(GridValueFilter, EnterInTheTextBoxMakesATextFilterAndItsButtonDropsTheFilter)
{
    TCheckedFilterWindow *window = Open(0);
    window->eFilterText->Edit()->setText("A");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key at once and does not take ownership, so an event on the stack is
    // fine and the results can be checked on the next line.
    QApplication::sendEvent(window->eFilterText->Edit(), &enter);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Grid->GridColumnByIndex(0)->FilterText(), "A");
    EXPECT_EQ(VisibleIds(), "1,3");

    Open(0);
    // The button must clear both the typed text and the column's text filter, and leave all values
    // ticked with full counts.
    window->eFilterText->GetButton()->click();
    EXPECT_EQ(window->eFilterText->Text(), "");
    EXPECT_EQ(Grid->GridColumnByIndex(0)->FilterText(), "");
    EXPECT_FALSE(window->Active());
    EXPECT_EQ(VisibleIds(), "1,2,3,4");
    EXPECT_EQ(List(*window), "*(Выделить все)|*(Пустые) 1|*A 2|*B 1");
}

TEST_F(GridValueFilter, ValuesWhoseRowsAnotherFilterHidesAreNotShown)
{
    // Leaves ids 1 and 2 (10 and 20): A falls from two rows to one, and the empty name of id 4
    // disappears from the list.
    Grid->SetColumnFilter(2, "25", false, 3); // fqty < 25
    TCheckedFilterWindow *window = Open(0);
    EXPECT_EQ(List(*window), "*(Выделить все)|*A 1|*B 1");
    Grid->ClearFilters();
}

TEST_F(GridValueFilter, ListedValuesCountCellsOfSeveralKeysUnderEachAndTakeEveryRow)
{
    // A row hidden by another filter when the popup is made still belongs to its value.
    Grid->SetColumnFilter(2, "35", false, 3);
    TCheckedFilterWindow *window = Open(1);
    // Ids 1 to 3 are shown: key 1 is in id 1, key 2 in ids 1 and 2, and id 3 is empty. The counts
    // add up to four for three rows because id 1 counts twice.
    EXPECT_EQ(List(*window), "*(Выделить все)|*Красный 1|*Синий 2|*(Пустые) 1");
    window->ToggleRow(RowOf(*window, "Синий"));
    window->aOKExecute();
    // Id 1 survives the unticking of "Синий" because its other key is still ticked; id 2 has no
    // other key and goes.
    EXPECT_EQ(VisibleIds(), "1,3");
    // Dropping the quantity filter brings back id 4, whose key 1 is ticked although that row was
    // hidden when the list was built.
    Grid->SetColumnFilter(2, "", false, 0);
    EXPECT_EQ(VisibleIds(), "1,3,4");
}

TEST_F(GridValueFilter, DoubleClickKeepsOneValueAndTheListSearchFindsCaptions)
{
    TCheckedFilterWindow *window = Open(0);
    window->SetSearchFromStart(true);
    window->ListSearchKey("b");
    EXPECT_EQ(window->SearchText(), "b");
    EXPECT_EQ(window->vstFilter->currentIndex().data().toString(), "B");
    // No caption starts with "bx", so the search text is reset to empty.
    window->ListSearchKey("x");
    EXPECT_EQ(window->SearchText(), "");
    // Choosing a row applies that single value and closes the popup without a separate OK.
    window->ChooseRow(RowOf(*window, "A"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(VisibleIds(), "1,3");
    // The default "-" tells a setting that was never written from a stored "0".
    EXPECT_EQ(Ini->ReadString("config", "tables/gProducts/column/fname/filter_seachmode", "-"), "1");
    window->SetSearchFromStart(false);
    EXPECT_EQ(Ini->ReadString("config", "tables/gProducts/column/fname/filter_seachmode", "-"), "0");
}

TEST_F(GridValueFilter, ThePopupLooksAsDesigned)
{
    TCheckedFilterWindow *window = Open(1);
    // Puts all three tick states into the picture: mixed on top, "Синий" unticked, the others
    // ticked.
    window->ToggleRow(RowOf(*window, "Синий"));
    window->eFilterText->setFocus();
    // Lets pending layout, focus and paint events run before the window is grabbed.
    QCoreApplication::processEvents();
    const QImage image = window->grab().toImage();
    if (!qEnvironmentVariableIsEmpty("GRID_FILTER_PNG"))
        image.save(qEnvironmentVariable("GRID_FILTER_PNG"));
    EXPECT_GE(window->height(), TCheckedFilterWindow::BottomHeight + 6 * 16);
    EXPECT_GE(window->width(), 180);
    // The one-pixel frame.
    EXPECT_EQ(image.pixelColor(0, window->height() / 2).rgb(), window->palette().color(QPalette::Dark).rgb());
}

TEST_F(GridValueFilter, TheSizeDraggedOnTheGripIsKeptAndUsedWhenThePopupOpensAgain)
{
    TCheckedFilterWindow *window = Open(1);
    const QSize before = window->size();
    TFormSizeDrag *grip = window->findChild<TFormSizeDrag *>();
    ASSERT_TRUE(grip);
    // Dragging the grip 70 pixels right and 90 down, as the mouse does.
    const QPoint start = grip->rect().bottomRight() - QPoint(2, 2);
    // The global point is worked out anew on each call, from where the grip stands at that moment.
    // Held is the button state after the event, hence no button on release.
    auto Send = [&](QEvent::Type Type, QPoint At, Qt::MouseButtons Held) {
        QMouseEvent Event(Type, At, grip->mapToGlobal(At), Qt::LeftButton, Held, Qt::NoModifier);
        QApplication::sendEvent(grip, &Event);
    };
    Send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    Send(QEvent::MouseMove, start + QPoint(70, 90), Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, start + QPoint(70, 90), Qt::NoButton);
    const QSize dragged = window->size();
    ASSERT_EQ(dragged, before + QSize(70, 90));
    const QString prefix = Grid->GridColumnByIndex(1)->ConfigPath() + "/filter_";
    EXPECT_EQ(Ini->ReadInteger("config", prefix + "width", 0), dragged.width());
    EXPECT_EQ(Ini->ReadInteger("config", prefix + "height", 0), dragged.height());

    // A new popup of the column (the program makes one per opening after the old is gone) opens at that size.
    window->hide();
    // Without a filter window on the column, Open has to build a new popup, which can know the
    // dragged size only from the ini file.
    Grid->GridColumnByIndex(1)->SetFilterWindow(nullptr);
    // Deferred deletions normally wait for the event loop; this carries them out now. The old
    // window and grip pointers must not be used after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TCheckedFilterWindow *again = Open(1);
    EXPECT_EQ(again->size(), dragged);
    // Another column keeps its own size.
    EXPECT_EQ(Ini->ReadInteger("config", Grid->GridColumnByIndex(0)->ConfigPath() + "/filter_width", -1), -1);
}

} // namespace
