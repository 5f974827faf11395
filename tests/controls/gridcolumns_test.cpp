// Tests of grid columns built from views and their settings in "catalog.ini": key names, hidden, fixed and
// auto-size columns (also on a grid too narrow for all columns), saved visibility, sort and special-character options,
// width saving, bad settings and catalog names, value lists, the owner's column controls, the header's look, a click on
// a cell wider than the grid, and an empty grid's hint.
#include "controls/uVTGridHeader.h"
#include "controls/uVTGridModel.h"
#include "core/uIniFile.h"
#include "platform/uExceptions.h"
#include "support/gridtest.h"
#include "support/watchedfiles.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

namespace
{

// Loads small SQL results into a grid and checks the columns that come out of a view registered
// with AddGridView, the keys saved in the ini file's "config" section and the owner's callbacks. A
// typical test registers a view, writes saved keys, picks the view with SetIDViewPort and then
// calls Load, after which widths, texts, row order and the header can be checked. ApplyViewport
// builds the columns again from the same view and keys, which shows whether a saved value comes
// back. The rows below are ordered so that sorting by number (A-1, B-2, C-3), by price (A-1, C-3,
// B-2) and not at all (B-2, A-1, C-3) give three different results.
const QString Products = "SELECT 1 AS _id, 'B-2' AS fnumber, 'Болт' AS fname, 30.5 AS fprice, '1;2' AS fcolor "
                         "UNION ALL SELECT 2, 'A-1', 'Гайка', 10, '2' UNION ALL SELECT 3, 'C-3', 'Шайба', 20, ''";

class GridColumns : public TGridSettingsTest
{
protected:
    QString Read(const QString &key) { return Ini->ReadString("config", key, "<none>"); }
    void Write(const QString &key, const QString &value) { Ini->WriteString("config", key, value); }
};

TEST_F(GridColumns, SettingsKeysNameTheGridTheViewAndTheField)
{
    // The column asks for its path anew rather than keeping it: the same column gives a path with
    // "view7/" now and one without it once the view is -1. The field name is put in lower case, so
    // FPRICE is saved under fprice.
    Grid->SetIDViewPort(7);
    TVTGridColumn *column = Grid->AddColumn("Цена", "FPRICE", Qt::AlignRight, 80, false);
    EXPECT_EQ(Grid->GetConfigPath(), "tables/gProducts/view7/");
    EXPECT_EQ(column->ConfigPath(), "tables/gProducts/view7/column/fprice");
    Grid->SetIDViewPort(-1);
    EXPECT_EQ(column->ConfigPath(), "tables/gProducts/column/fprice");
    Grid->SaveColumnWidth(*column);
    EXPECT_EQ(Read("tables/gProducts/column/fprice/width"), "80");
    // A saved width is read back by the next column of that field.
    Write("tables/gProducts/column/fname/width", "123");
    // The saved 123 wins over the designed 50. The spelling "FName" still finds the key written
    // for "fname".
    EXPECT_EQ(Grid->AddColumn("Имя", "FName", Qt::AlignLeft, 50, false)->Width(), 123);
}

TEST_F(GridColumns, AViewBuildsColumnsWithHiddenFixedAndAutoSizeColumns)
{
    // The third value tells whether a column is fixed, so fname and fcolor are the two that may
    // stretch. The width 0 of fimages is what makes it hidden.
    AddGridView(1, {{"fnumber", 90}, {"fname", 200, false}, {"fprice", 60}, {"fimages", 0}, {"fcolor", 70, false}});
    Grid->SetIDViewPort(1);
    // The keys are written after the view is chosen and still count, so what matters is that they
    // are in place before Load.
    Write("tables/gProducts/view1/column/fnumber/width", "111");   // fixed: used
    Write("tables/gProducts/view1/column/fimages/visible", "1");   // hidden: never shown
    Write("tables/gProducts/view1/column/fimages/sortorder", "1"); // hidden: ignored
    Write("tables/gProducts/view1/column/fprice/visible", "0");
    Write("tables/gProducts/view1/column/fname/sp_ch_ignore", "1");
    Grid->show();
    ASSERT_TRUE(Load(Products));
    // Hidden columns keep their place: the switched-off fprice and the hidden fimages are counted,
    // so column indexes match the view's own order.
    ASSERT_EQ(Grid->ColumnCount(), 5);
    EXPECT_EQ(Grid->DefaultNodeHeight(), 30);
    EXPECT_TRUE(Grid->ShowHorzGridLines());
    EXPECT_FALSE(Grid->ShowVertGridLines());
    EXPECT_EQ(Grid->GridColumnByIndex(0)->Width(), 111);
    EXPECT_TRUE(Grid->GridColumnByIndex(1)->SpChIgnore());
    // fprice is only switched off by the saved "0", while fimages is hidden by its view. Only the
    // second refuses a saved "1".
    EXPECT_FALSE(Grid->GridColumnByIndex(2)->Visible());
    EXPECT_TRUE(Grid->Header()->isSectionHidden(2));
    TVTGridColumn *images = Grid->GridColumnByIndex(3);
    EXPECT_TRUE(images->Hidden());
    EXPECT_EQ(images->Width(), 0);
    // The saved sort order 1 must not reach a column nobody can see, or the rows would be sorted
    // with no sign of it in the header.
    EXPECT_EQ(images->SortPosition(), 0);
    EXPECT_TRUE(Grid->Header()->isSectionHidden(3));
    // The last column that is not fixed takes the room left.
    EXPECT_EQ(Grid->AutoSizeIndex(), 4);
    EXPECT_TRUE(Grid->AutoResize());
    const int before = Grid->GridColumnByIndex(4)->Width();
    Grid->resize(Grid->width() + 100, Grid->height());
    // The resize has to be handled before the new width can be read. The auto-size column then
    // takes the whole 100 added, and the other columns take none of it.
    QApplication::processEvents();
    EXPECT_EQ(Grid->GridColumnByIndex(4)->Width(), before + 100);
    // The view gives the rows in catalog order; no column is sorted.
    EXPECT_EQ(Column(0), "B-2|A-1|C-3");
}

TEST_F(GridColumns, OnANarrowGridTheAutoSizeColumnLeavesTheColumnsAfterItInSight)
{
    // Article, a name designed 300 wide, price and stock, then a colour that may lie beyond the edge.
    AddGridView(1, {{"fnumber", 80}, {"fname", 300, false}, {"fprice", 70}, {"fstate", 60}, {"fcolor", 90}});
    Grid->SetIDViewPort(1);
    Grid->show();
    ASSERT_TRUE(Load("SELECT 1 AS _id, 'A-1' AS fnumber, 'Болт' AS fname, 10 AS fprice, 3 AS fstate, '' AS fcolor"));
    QHeaderView *Header = Grid->Header();
    const int Name = 1;
    const int Stock = 3;
    // The first width leaves more than 600 and takes the first branch below. The other two leave
    // less and take the second.
    for (const int Width : {1000, 480, 380}) {
        SCOPED_TRACE(Width);
        Grid->resize(Width, 300);
        QApplication::processEvents();
        // The room is measured on the viewport after the resize is handled, since frame and scroll
        // bars take their share of the grid's width.
        const int Room = Grid->viewport()->width();
        int Others = 0;
        for (int Column = 0; Column < Grid->ColumnCount(); ++Column)
            if (Column != Name)
                Others += Header->sectionSize(Column);
        // At 1000 the others take 300 and the name gets about 700, far more than its designed
        // width.
        if (Room >= Others + 300) {
            // Room for all: the name takes what the others leave.
            EXPECT_EQ(Header->sectionSize(Name), Room - Others);
        } else {
            // Too narrow: article, name, price and stock stay in sight, the name with a third of the grid at least.
            EXPECT_LE(Header->sectionViewportPosition(Stock) + Header->sectionSize(Stock), Room);
            // The 2 allows for a third rounded down: with a room of 380, a name of 126 gives 378,
            // which is exactly 380 - 2.
            EXPECT_GE(3 * Header->sectionSize(Name), Room - 2);
        }
        // The first column starts at the left edge, so the columns fit by the name shrinking and
        // not by the grid scrolling sideways.
        EXPECT_EQ(Header->sectionViewportPosition(0), 0);
    }
}

TEST_F(GridColumns, AClickOnACellWiderThanTheGridKeepsTheColumnsBeforeItInSight)
{
    // The columns need 80 + 500 + 70 = 650 in a grid 400 wide, so the name cell can never be shown
    // whole beside the number.
    AddGridView(1, {{"fnumber", 80}, {"fname", 500}, {"fprice", 70}});
    Grid->SetIDViewPort(1);
    Grid->resize(400, 300);
    Grid->show();
    ASSERT_TRUE(Load(Products));
    QScrollBar *Sideways = Grid->horizontalScrollBar();
    ASSERT_EQ(Sideways->value(), 0);
    const QRect Name = Grid->visualRect(Grid->GridModel()->NodeIndex(1, 1));
    // The click lands 40 into the cell, at about x 120, on a part already in sight. Scrolling to
    // show more of the cell would push the number column off the left edge.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, QPoint(Name.left() + 40, Name.center().y()));
    ASSERT_EQ(Grid->FocusedNode(), 1);
    EXPECT_EQ(Sideways->value(), 0);
    EXPECT_EQ(Grid->Header()->sectionViewportPosition(0), 0);
    // The list is read again and its focused row brought into view, in the column the user clicked.
    const int Id = Grid->FocusedData()->ID();
    // Load is given the focused row's ID, since node numbers say nothing about a row once the list
    // is read again. Bringing that row into view must scroll up or down only.
    ASSERT_TRUE(Load(Products, Id));
    ASSERT_EQ(Grid->FocusedData()->ID(), Id);
    EXPECT_EQ(Sideways->value(), 0);
    EXPECT_EQ(Grid->Header()->sectionViewportPosition(0), 0);
    // A cell wholly out of sight is still brought into view.
    Grid->setCurrentIndex(Grid->GridModel()->NodeIndex(1, 2));
    // The price column starts at 80 + 500 = 580, beyond the 400 wide grid, so here scrolling
    // sideways is required. Its right edge at 650 means a shift of at least 250.
    EXPECT_GT(Sideways->value(), 0);
    EXPECT_LE(Grid->Header()->sectionViewportPosition(2) + 70, Grid->viewport()->width());
}

TEST_F(GridColumns, AnEmptyGridWritesItsHintAndHasNoSidewaysBar)
{
    // The two columns need 600 in a grid 400 wide, so the sideways bar is due as soon as there are
    // rows, and its absence below can only come from the list being empty.
    AddGridView(1, {{"fnumber", 300}, {"fname", 300}});
    Grid->SetIDViewPort(1);
    Grid->resize(400, 300);
    Grid->show();
    // The condition 0 gives a result that has its fields but no rows, so the columns are still
    // built.
    const QString Empty = "SELECT 1 AS _id, 'A-1' AS fnumber, 'Болт' AS fname WHERE 0";
    // Ink in the viewport's upper part, where the hint is written.
    auto Ink = [&] {
        const QImage Image = Grid->viewport()->grab().toImage();
        const QColor Base = Grid->palette().color(QPalette::Base);
        int Count = 0;
        for (int Y = 0; Y < 40; ++Y)
            for (int X = 0; X < Image.width(); ++X)
                Count += Image.pixelColor(X, Y) != Base;
        return Count;
    };
    ASSERT_TRUE(Load(Empty));
    EXPECT_FALSE(Grid->horizontalScrollBar()->isVisible());
    EXPECT_EQ(Ink(), 0) << "no hint set, nothing written";
    Grid->SetEmptyText("Нет товаров в этом списке.");
    // A threshold above 20 asks for a piece of text, not just a stray pixel or two.
    EXPECT_GT(Ink(), 20);
    // With rows the columns can be scrolled to again, and the hint is gone.
    ASSERT_TRUE(Load(Products));
    // The scroll bar's visibility follows the layout, so pending events are handled before it is
    // read.
    QApplication::processEvents();
    EXPECT_TRUE(Grid->horizontalScrollBar()->isVisible());
    ASSERT_TRUE(Load(Empty));
    QApplication::processEvents();
    EXPECT_FALSE(Grid->horizontalScrollBar()->isVisible());
    // The hint set earlier returns by itself once the list is empty again; it need not be set a
    // second time.
    EXPECT_GT(Ink(), 20);
}

TEST_F(GridColumns, AViewThatDoesNotExistChangesNothing)
{
    // A view is registered, but under ID 1, so the lookup of 42 fails in a list that is not empty.
    // The column added by hand must survive both the choice of the view and the load.
    AddGridView(1, {{"fname"}});
    Grid->AddColumn("Артикул", "fnumber", Qt::AlignLeft, 50, false);
    Grid->SetIDViewPort(42);
    ASSERT_TRUE(Load(Products));
    ASSERT_EQ(Grid->ColumnCount(), 1);
    EXPECT_EQ(Grid->GridColumnByIndex(0)->FieldName(), "fnumber");
    // Asking about an unknown view gives neutral answers: the grid's own row height and no
    // sorting.
    EXPECT_EQ(Grid->GetViewportRowHeight(42), Grid->DefaultNodeHeight());
    EXPECT_EQ(Grid->GetViewportOrderBy(42), "");
}

TEST_F(GridColumns, SavedSortOrderAndDirectionSortTheRows)
{
    // The keys in "saved" are only the ends of the paths, such as "fnumber/sortorder"; the loop
    // puts the view's column path before them.
    struct TCase {
        const char *what;
        std::map<QString, QString> saved;
        int viewSort; // sort value of fnumber in the view
        QString expected;
    };
    // Saved values win over the view's: with fnumber saved as 0 and fprice as 1, prices 10, 20 and
    // 30.5 give A-1, C-3, B-2. Garbage falls back to the view's ascending sort. In the last case
    // fgone belongs to the view but not to the query, so its order 1 is passed over and fnumber,
    // saved with order 2, sorts the rows.
    const TCase cases[] = {
        {"the view's sort", {}, 1, "A-1|B-2|C-3"},
        {"saved descending", {{"fnumber/sortdirection", "1"}}, 1, "C-3|B-2|A-1"},
        {"saved sort on another column", {{"fnumber/sortorder", "0"}, {"fprice/sortorder", "1"}}, 1, "A-1|C-3|B-2"},
        {"garbage values", {{"fnumber/sortorder", "x"}, {"fnumber/sortdirection", "7"}}, 1, "A-1|B-2|C-3"},
        {"a saved sort of a field no longer selected",
         {{"fgone/sortorder", "1"}, {"fnumber/sortorder", "2"}},
         0,
         "A-1|B-2|C-3"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses view 1 again, so both the view list and the saved keys are emptied first.
        // A key left from the case before would change the next one's order.
        ViewportList.Clear();
        Ini->EraseSection("config");
        AddGridView(1, {{"fnumber", 90, true, c.viewSort}, {"fprice"}, {"fgone"}});
        for (const auto &[key, value] : c.saved)
            Write("tables/gProducts/view1/column/" + key, value);
        Grid->SetIDViewPort(1);
        ASSERT_TRUE(Load(Products));
        EXPECT_EQ(Column(0), c.expected);
    }
}

TEST_F(GridColumns, SortChangesAreSavedWhileDataIsLoadedButApplyingAViewWritesNothing)
{
    AddGridView(3, {{"fnumber", 90, true, 1}, {"fname"}});
    Grid->SetIDViewPort(3);
    ASSERT_TRUE(Load(Products));
    // Building the columns sets their sort and width, but none of that may be written back.
    // Otherwise opening a view would freeze its design values as if the user had chosen them.
    EXPECT_FALSE(Ini->SectionExists("config"));
    // A plain click makes the clicked column the only sorted one, so fnumber is saved as 0 as
    // well. Without that key the view's own sort of fnumber would come back next time.
    Grid->HeaderClick(1, Qt::NoModifier);
    EXPECT_EQ(Read("tables/gProducts/view3/column/fname/sortorder"), "1");
    EXPECT_EQ(Read("tables/gProducts/view3/column/fnumber/sortorder"), "0");
    Grid->HeaderClick(1, Qt::NoModifier);
    EXPECT_EQ(Read("tables/gProducts/view3/column/fname/sortdirection"), "1");
    // Names in ascending order stand just as they were loaded, so only the descending order proves
    // that the rows were really sorted.
    EXPECT_EQ(Column(1), "Шайба|Гайка|Болт");
    Grid->GridColumnByIndex(0)->SetSpChIgnore(true);
    EXPECT_EQ(Read("tables/gProducts/view3/column/fnumber/sp_ch_ignore"), "1");
}

TEST_F(GridColumns, AUserResizeSavesTheWidthAndTwoColumnsOfOneFieldShareIt)
{
    // Both columns show fname and so have the same settings path. After one is resized to 140,
    // applying the view again gives 140 to both, whatever their designed widths of 100 and 50.
    AddGridView(2, {{"fname", 100}, {"fname", 50}});
    Grid->SetIDViewPort(2);
    ASSERT_TRUE(Load(Products));
    Grid->Header()->resizeSection(0, 140);
    EXPECT_EQ(Read("tables/gProducts/view2/column/fname/width"), "140");
    Grid->ApplyViewport(2);
    EXPECT_EQ(Grid->GridColumnByIndex(0)->Width(), 140);
    EXPECT_EQ(Grid->GridColumnByIndex(1)->Width(), 140);
}

TEST_F(GridColumns, CatalogFieldNamesCannotWriteOtherKeysAndMissingFieldsGiveEmptyCells)
{
    // Field names become part of the ini keys. The first holds line breaks, a section header and
    // an equals sign, and the second an equals sign, which would split the key from its value if
    // written as they are.
    AddGridView(4, {{"f=x\n[proxy]\nactive=1"}, {"a=b"}, {"fname"}});
    Grid->SetIDViewPort(4);
    ASSERT_TRUE(Load(Products));
    Grid->Header()->resizeSection(0, 77);
    Grid->Header()->resizeSection(1, 66);
    // A second object opened on the same file shows what was really stored. It must find one
    // section with two keys, one for each resized column.
    TIniFile reread(Ini->FileName());
    EXPECT_EQ(reread.ReadSections(), QStringList{"config"});
    EXPECT_FALSE(reread.ValueExists("config", "active"));
    EXPECT_EQ(reread.ReadSection("config").size(), 2);
    EXPECT_EQ(reread.ReadString("config", "tables/gProducts/view4/column/a=b/width", ""), "66");
    Grid->ApplyViewport(4);
    EXPECT_EQ(Grid->GridColumnByIndex(1)->Width(), 66);
    // The three rows give three empty texts joined by two bars, because the query has no such
    // field. The column is kept and its neighbours are not disturbed.
    EXPECT_EQ(Column(0), "||");
    EXPECT_EQ(Column(2), "Болт|Гайка|Шайба");
}

TEST_F(GridColumns, GarbageSavedWidthsAreIgnored)
{
    AddGridView(5, {{"fnumber", 90}, {"fname", 100}, {"fprice", 70}});
    // A text, a negative number and a huge number each fall back to the designed width of their
    // own column. One bad value does not affect the others.
    Write("tables/gProducts/view5/column/fnumber/width", "abc");
    Write("tables/gProducts/view5/column/fname/width", "-40");
    Write("tables/gProducts/view5/column/fprice/width", "99999999");
    Grid->SetIDViewPort(5);
    ASSERT_TRUE(Load(Products));
    EXPECT_EQ(Grid->GridColumnByIndex(0)->Width(), 90);
    EXPECT_EQ(Grid->GridColumnByIndex(1)->Width(), 100);
    EXPECT_EQ(Grid->GridColumnByIndex(2)->Width(), 70);
}

TEST_F(GridColumns, TheOwnerRenamesViewFieldsAndTheSearchModeIsRead)
{
    AddGridView(6, {{"FPRICE"}});
    // The callback rewrites the name it is handed, and the column is then bound to the new field.
    // The comparison ignores case because the view spells the name in capitals.
    Grid->OnViewportGetFieldName = [](const TVTGridViewport &, const TVTGridViewportColumn &, QString &name) {
        if (name.compare("fprice", Qt::CaseInsensitive) == 0)
            name = "FPRICECALC";
    };
    // The saved "0" must win over the true set in code just below, so the mode has to be read when
    // the view is applied.
    Write("tables/gProducts/view6/seachmode", "0");
    Grid->SetSearchBeginLine(true);
    Grid->SetIDViewPort(6);
    ASSERT_TRUE(Load("SELECT 1 AS _id, 12.5 AS FPRICECALC"));
    EXPECT_EQ(Grid->GridColumnByIndex(0)->FieldName(), "FPRICECALC");
    EXPECT_EQ(Column(0), "12.50");
    EXPECT_FALSE(Grid->SearchBeginLine());
}

TEST_F(GridColumns, ValueListsTurnKeysIntoTexts)
{
    AddGridView(7, {{"fcolor", 80, true, 0, false, 3, 6}});
    // The last number of the view's column, 6, arrives here as the group. Setting the result to
    // true tells the grid that the list was filled; for other groups it is left untouched.
    Grid->OnGetColumnValues = [](TVTGrid &, TVTGridColumn &column, int group, bool &result) {
        if (group == 6) {
            column.AddValue("1", "Красный");
            column.AddValue("2", "Синий");
            result = true;
        }
    };
    Grid->SetIDViewPort(7);
    ASSERT_TRUE(Load(Products));
    // A cell may hold several keys: "1;2" is split, each key is looked up, and the texts are
    // joined with "; ". The empty value of the third row stays empty.
    EXPECT_EQ(Column(0), "Красный; Синий|Синий|");
    EXPECT_TRUE(Grid->FillColumnValues(0, 6));
    // Group 5 is not answered, yet the old list is dropped. So "1;2" becomes two empty texts
    // around "; ", and "2" becomes an empty text.
    EXPECT_FALSE(Grid->FillColumnValues(0, 5));
    EXPECT_EQ(Column(0), "; ||"); // an empty list knows no key
}

TEST_F(GridColumns, CellScriptsOfHtmlColumnsMakeTheTextAndAFailingOneNeverEndsAPaint)
{
    auto view = std::make_unique<TVTGridViewport>();
    view->ID = 10;
    for (const char *field : {"fname", "fnumber"}) {
        auto column = std::make_unique<TVTGridViewportColumn>();
        column->FieldName = field;
        column->Width = 100;
        column->IsHTML = true;
        column->Script = "<b>[@FNAME]</b>";
        view->AddColumn(std::move(column));
    }
    ViewportList.Add(std::move(view));
    // The script function is set for the class and not for one grid, so it also serves grids made
    // later until it is replaced. This one fails on purpose for fnumber and otherwise returns its
    // arguments, to show what it was given.
    TVTGrid::SetCellScript([](TVTGrid &, TVTGridDataClass &row, TVTGridColumn &column, const QString &script,
                              const QString &value) -> QString {
        if (column.FieldName() == "fnumber")
            throw Exception("ошибка шаблона");
        return script + "|" + value + "|" + row.FieldText("fname");
    });
    Grid->SetIDViewPort(10);
    ASSERT_TRUE(Load(Products));
    EXPECT_EQ(Grid->GetCellText(0, 0), "<b>[@FNAME]</b>|Болт|Болт");
    // The failure reaches a direct caller of GetCellText, but the model answers with the plain
    // field value "B-2". Qt asks the model while painting, and an exception must not pass through
    // its event handling.
    EXPECT_THROW(Grid->GetCellText(0, 1), Exception);
    EXPECT_EQ(Grid->model()->index(0, 1).data().toString(), "B-2");
    // The tip is the same text with the bold tags taken out.
    EXPECT_EQ(Grid->model()->index(0, 0).data(Qt::ToolTipRole).toString(), "[@FNAME]|Болт|Болт");
    Grid->show();
    // Grabbing the grid paints its cells, the failing column's among them.
    Grid->grab();
    // Cleared because the function would otherwise stay in place for the tests that follow.
    TVTGrid::SetCellScript({});
}

TEST_F(GridColumns, OwnerControlsFollowTheColumns)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Without margins or spacing, the strip and the window share the same x axis, so positions
    // mapped to the window can be compared with the labels' own.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *above = new QWidget;
    above->setFixedHeight(24);
    layout->addWidget(above);
    Grid->setParent(&window);
    layout->addWidget(Grid.get());
    std::map<TVTGridColumn *, QLabel *> labels;
    Grid->SetFilterSupport(true);
    Grid->OnHeaderControlCreate = [&](TVTGrid &, TVTGridColumn &column, QWidget *&control) {
        // The label is kept for each column, so being asked again for the same column gives the
        // same control and not a second one.
        if (!labels[&column])
            labels[&column] = new QLabel(column.FieldName(), above);
        control = labels[&column];
    };
    AddGridView(8, {{"fnumber", 90}, {"fname", 120}});
    Grid->SetIDViewPort(8);
    window.resize(500, 300);
    window.show();
    ASSERT_TRUE(Load(Products));
    Grid->PlaceColumnControls();
    const QLabel *second = labels[Grid->GridColumnByIndex(1)];
    ASSERT_TRUE(second);
    const int gridLeft = Grid->viewport()->mapTo(&window, QPoint(0, 0)).x();
    // The second column starts after the first one's 90. Its control is 121 wide, one more than
    // the column's 120, and as high as the strip.
    EXPECT_EQ(second->geometry(), QRect(gridLeft + 90, 0, 121, 24));
    Grid->Header()->resizeSection(0, 150);
    // The label moves with the resize alone; PlaceColumnControls is not called again.
    EXPECT_EQ(second->x(), gridLeft + 150);
    // The window deletes its children, so a grid still held by the fixture's pointer would be
    // deleted twice.
    Grid.release(); // the window owns the grid now
}

TEST_F(GridColumns, HeaderShowsCaptionsAndSortTriangles)
{
    AddGridView(9, {{"fnumber", 90, true, 1, false, 0, 0, "Артикул"},
                    {"fname", 200, false, 0, false, 0, 0, "Наименование"},
                    {"fprice", 80, true, 0, true, 0, 0, "Цена"}});
    Grid->SetIDViewPort(9);
    Grid->show();
    ASSERT_TRUE(Load(Products));
    // The view already sorts by this column in ascending order, so a single click is enough to
    // turn it round.
    Grid->HeaderClick(0, Qt::NoModifier); // descending: the triangle points up
    const QImage image = Grid->grab().toImage();
    image.save(Dir.filePath("grid.png"));
    // When GRID_SHOT is set, it names one more file for the picture, so the header can be looked
    // at by eye.
    if (!qEnvironmentVariableIsEmpty("GRID_SHOT"))
        image.save(qEnvironmentVariable("GRID_SHOT"));
    const int frame = Grid->frameWidth();
    // Header background, its bottom line, and the triangle's apex at the top of the first cell's centre.
    EXPECT_EQ(image.pixelColor(frame + 30, frame + 1), TVTGridHeader::BackgroundColor());
    EXPECT_EQ(image.pixelColor(frame + 30, frame + 20), TVTGridHeader::LineColor());
    // The first column is 90 wide, so its centre is at 45. There is ink on the top line and
    // background again two lines lower, so at the centre only the tip of the triangle is met.
    EXPECT_NE(image.pixelColor(frame + 45, frame + 0), TVTGridHeader::BackgroundColor());
    EXPECT_EQ(image.pixelColor(frame + 45, frame + 2), TVTGridHeader::BackgroundColor());
}

// The tip shows the caption as it is: a column title is a catalog text, and markup in it is shown as text, without Qt
// ever reading the picture it names.
TEST_F(GridColumns, AHeaderTooNarrowForItsCaptionShowsItWholeAsATip)
{
    TProbePicture Probe;
    ASSERT_TRUE(Probe.Valid());
    int view = 10;
    // The same caption is tried plain and with picture markup before it. The second title must
    // appear letter for letter.
    for (const QString &Title : {QString("Значение"), Probe.Markup() + "Значение"}) {
        SCOPED_TRACE(Title.toStdString());
        // Each title gets a view ID of its own, 11 and then 12, so the second round does not find
        // the first one's view. The 22 wide column is too narrow for either title.
        AddGridView(++view,
                    {{"fnumber", 22, true, 0, false, 0, 0, Title}, {"fname", 200, false, 0, false, 0, 0, "Имя"}});
        Grid->SetIDViewPort(view);
        Grid->show();
        ASSERT_TRUE(Load(Products));
        QHeaderView *header = Grid->Header();
        // Hovering the cut section as the user does shows its caption whole; a section that fits has no tip.
        const QPoint at(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2);
        QHelpEvent event(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &event);
        ASSERT_TRUE(QToolTip::isVisible());
        // Checked once the tip is up, since showing it is the moment when markup would be read.
        EXPECT_FALSE(Probe.Opened());
        EXPECT_EQ(ShownToolTipText(), Title);
        QToolTip::hideText();
        EXPECT_FALSE(header->model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
        // Widened by the user, the first caption fits and its tip goes.
        header->resizeSection(0, header->fontMetrics().horizontalAdvance(Title) + 40);
        EXPECT_FALSE(header->model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }
}

} // namespace
