// Tests of how the grid draws its cells: alternating rows and column colours, the marked search match (plain text
// escaped), cell scripts that fail, pictures, hints, multi-line rows, the owner's painting hooks, an owner's text
// colour in a selected row, and the clipboard.
#include "TestWait.h"
#include "controls/htmlpictures.h"
#include "controls/uImageList.h"
#include "controls/uPaintedText.h"
#include "controls/uVTGridDelegate.h"
#include "controls/uVTGridModel.h"
#include "platform/uExceptions.h"
#include "support/gridtest.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>

namespace
{

const QString Rows = "SELECT 1 AS _id, 'R&D <x>' AS fname, 1.5 AS fprice, 'строка' AS fnote "
                     "UNION ALL SELECT 2, 'Болт', 2, 'один\nдва\nтри' "
                     "UNION ALL SELECT 3, 'Гайка', 3.25, '' "
                     "UNION ALL SELECT 4, 'Шайба', 4, ''";

class GridPaint : public TGridTest
{
protected:
    void SetUp() override
    {
        TGridTest::SetUp();
        Grid->AddColumn("Наименование", "fname", Qt::AlignLeft, 200, false);
        Grid->AddColumn("Цена", "fprice", Qt::AlignRight, 100, false)->SetColor(QColor(255, 240, 200));
        Grid->AddColumn("Примечание", "fnote", Qt::AlignLeft, 200, false);
        ASSERT_TRUE(Load(Rows));
        Grid->show();
    }

    void TearDown() override
    {
        TVTGrid::SetCellScript({});
        TGridTest::TearDown();
    }

    TVTGridDelegate &Delegate() const { return *static_cast<TVTGridDelegate *>(Grid->itemDelegate()); }

    QImage Paint() const { return Grid->viewport()->grab().toImage(); }

    // A point inside the cell where no text is drawn: at the end a left-aligned text does not reach, at the start of
    // a right-aligned one.
    QPoint Blank(int node, int column) const
    {
        const QRect rect = Grid->visualRect(Grid->GridModel()->NodeIndex(node, column));
        const bool right = Grid->GridColumnByIndex(column)->Alignment() & Qt::AlignRight;
        return QPoint(right ? rect.left() + 4 : rect.right() - 4, rect.center().y());
    }

    // The selection is blended over the row's own colour.
    static bool Near(const QColor &a, const QColor &b)
    {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3;
    }

    void Type(const QString &text)
    {
        for (const QChar ch : text) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(Grid.get(), &key);
        }
    }
};

TEST_F(GridPaint, EvenRowsAreTintedButNeverAColumnWithItsOwnColour)
{
    Grid->FocusNode(-1, false);
    const QImage image = Paint();
    const QColor white = Grid->palette().color(QPalette::Base);
    struct TCase {
        int node, column;
        QColor colour;
    };
    const TCase cases[] = {
        {0, 0, QColor(242, 249, 255)}, {1, 0, white},
        {2, 0, QColor(242, 249, 255)}, {3, 2, white},
        {0, 1, QColor(255, 240, 200)}, {1, 1, QColor(255, 240, 200)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.node << "," << c.column);
        EXPECT_EQ(image.pixelColor(Blank(c.node, c.column)), c.colour);
    }
}

TEST_F(GridPaint, TheSelectedRowTakesTheSelectionColours)
{
    Grid->FocusNode(1, false);
    // Without the input focus the whole row is light blue.
    const QImage unfocused = Paint();
    EXPECT_TRUE(Near(unfocused.pixelColor(Blank(1, 0)), QColor(170, 213, 255)));
    EXPECT_TRUE(Near(unfocused.pixelColor(Blank(1, 2)), QColor(170, 213, 255)));
    EXPECT_EQ(unfocused.pixelColor(Blank(2, 0)), QColor(242, 249, 255));
}

TEST_F(GridPaint, AnOwnersGreyTextTurnsReadableInTheFocusedSelectionOnly)
{
    // The owner writes rows 1 and 3 grey, as the product list does with products out of stock.
    const QColor Grey(128, 128, 128);
    Grid->OnPainTextData = [&](TVTGrid &, int Node, TVTGridDataClass *, int, QPainter &Canvas) {
        if (Node == 1 || Node == 3)
            Canvas.setPen(Grey);
    };
    Grid->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Grid.get()));
    const QRect Cell = Grid->visualRect(Grid->GridModel()->NodeIndex(1, 0));
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Cell.center());
    ASSERT_EQ(Grid->FocusedNode(), 1);
    ASSERT_TRUE(Grid->hasFocus());
    const QImage Image = Paint();
    // The ink of a cell: its pixel farthest from the cell's fill.
    auto Ink = [&](int Node) {
        const QRect Rect = Grid->visualRect(Grid->GridModel()->NodeIndex(Node, 0)).adjusted(3, 3, -3, -3);
        const QColor Fill = Image.pixelColor(Blank(Node, 0));
        QColor Farthest = Fill;
        int Distance = 0;
        for (int Y = Rect.top(); Y <= Rect.bottom(); ++Y)
            for (int X = Rect.left(); X <= Rect.right(); ++X) {
                const QColor C = Image.pixelColor(X, Y);
                const int D = std::abs(C.red() - Fill.red()) + std::abs(C.green() - Fill.green()) +
                              std::abs(C.blue() - Fill.blue());
                if (D > Distance) {
                    Distance = D;
                    Farthest = C;
                }
            }
        return Farthest;
    };
    // Selected and focused: the name is written in the selection's light text, not grey on blue.
    const QColor Selected = Ink(1);
    EXPECT_GT(Selected.lightness(), 200) << Selected.name().toStdString();
    // Elsewhere the owner's grey stays.
    EXPECT_TRUE(Near(Ink(3), Grey)) << Ink(3).name().toStdString();
}

TEST_F(GridPaint, TheSearchMatchIsMarkedAndPlainTextStaysPlain)
{
    Grid->FocusNode(0, false);
    Grid->setCurrentIndex(Grid->GridModel()->NodeIndex(0, 2));
    Grid->setCurrentIndex(Grid->GridModel()->NodeIndex(0, 0));
    Grid->SetSearchBeginLine(false);
    Type("r&d");
    ASSERT_EQ(Grid->SearchMatchNode(), 0);
    bool isHTML = false;
    EXPECT_EQ(Delegate().CellText(0, 0, isHTML).toStdString(),
              // The search words are "r" and "d" (split at the special character).
              "<FONT color=\"clBlack\" bgcolor=\"clYellow\"><E>R</E></FONT>&amp;"
              "<FONT color=\"clBlack\" bgcolor=\"clYellow\"><E>D</E></FONT> &lt;x&gt;");
    EXPECT_TRUE(isHTML);
    // Other cells are plain texts.
    EXPECT_EQ(Delegate().CellText(1, 0, isHTML), "Болт");
    EXPECT_FALSE(isHTML);
    const QImage image = Paint();
    // The mark is yellow.
    const QRect cell = Grid->visualRect(Grid->GridModel()->NodeIndex(0, 0));
    bool yellow = false;
    for (int x = cell.left(); x < cell.left() + 40 && !yellow; ++x)
        yellow = image.pixelColor(x, cell.center().y()) == QColor(Qt::yellow);
    EXPECT_TRUE(yellow);
}

TEST_F(GridPaint, HtmlCellsWithoutAScriptArePlainAndAFailingScriptShowsTheValueLoggedOnce)
{
    Grid->GridColumnByIndex(0)->SetIsHTML(true);
    bool isHTML = true;
    EXPECT_EQ(Delegate().CellText(1, 0, isHTML), "Болт");
    EXPECT_FALSE(isHTML);

    int calls = 0;
    TVTGrid::SetCellScript(
        [&calls](TVTGrid &, TVTGridDataClass &, TVTGridColumn &, const QString &, const QString &) -> QString {
            ++calls;
            throw Exception("деление на ноль");
        });
    Grid->GridColumnByIndex(0)->SetScript("[Calc]1/0[ExpEnd]");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Delegate().CellText(1, 0, isHTML), "Болт");
    EXPECT_FALSE(isHTML);
    Paint();
    Paint();
    const QString logged = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_GT(calls, 2);
    EXPECT_EQ(logged.count("деление на ноль"), 1) << logged.toStdString();
}

TEST_F(GridPaint, MarkupThatNeverClosesIsDrawnWithoutHarm)
{
    TVTGrid::SetCellScript([](TVTGrid &, TVTGridDataClass &, TVTGridColumn &, const QString &,
                              const QString &value) -> QString { return "<b><font color=\"clRed\"><i>" + value; });
    Grid->GridColumnByIndex(0)->SetIsHTML(true);
    Grid->GridColumnByIndex(0)->SetScript("x");
    EXPECT_EQ(Grid->model()->index(1, 0).data(Qt::ToolTipRole).toString(), "Болт");
    const QImage image = Paint();
    // Red text is drawn in the cell.
    const QRect cell = Grid->visualRect(Grid->GridModel()->NodeIndex(1, 0));
    int red = 0;
    for (int x = cell.left(); x < cell.right(); ++x)
        for (int y = cell.top(); y < cell.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    EXPECT_GT(red, 5);
}

TEST_F(GridPaint, PicturesComeFromTheOwnersImageList)
{
    TImageList images(16, 16);
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    images.Add(picture);
    Grid->OnDataImageIndex = [&](TVTGrid &, TVTGridDataClass *data, int column, int &index, TImageList *&list) {
        if (column == 2 && data->ID() == 4) {
            index = 0;
            list = &images;
        }
    };
    const QImage image = Paint();
    const QRect cell = Grid->visualRect(Grid->GridModel()->NodeIndex(3, 2));
    EXPECT_EQ(image.pixelColor(cell.left() + 10, cell.center().y()), QColor(Qt::red));
    const QRect other = Grid->visualRect(Grid->GridModel()->NodeIndex(2, 2));
    EXPECT_NE(image.pixelColor(other.left() + 10, other.center().y()), QColor(Qt::red));
}

TEST_F(GridPaint, AFreshLoadShowsAPictureFileAsItIsNow)
{
    const QString file = Dir.filePath("thumb.png");
    const QString address = "FILE://" + file;
    TVTGrid::SetCellScript([&address](TVTGrid &, TVTGridDataClass &, TVTGridColumn &, const QString &,
                                      const QString &) -> QString { return "<img src=\"" + address + "\">"; });
    Grid->GridColumnByIndex(0)->SetIsHTML(true);
    Grid->GridColumnByIndex(0)->SetScript("x");
    // The width of the picture the painted cells show (0: none); each version of the file has its own width.
    auto Shown = [&] {
        Paint();
        const THTMLPicture *picture = Grid->PictureCache()->FindPicture(address);
        return picture ? picture->Width() : -1;
    };
    auto Write = [&](int width) {
        QImage picture(width, 16, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(file, "PNG"));
    };
    // Missing at first, then fetched; then replaced by the picture update: each time the next load shows it.
    EXPECT_EQ(Shown(), 0);
    Write(16);
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown(), 0) << "between loads the grid keeps what it read";
    ASSERT_TRUE(Load(Rows));
    EXPECT_TRUE(WaitUntil([&] { return Shown() == 16; }));
    Write(24);
    ASSERT_TRUE(Load(Rows));
    EXPECT_TRUE(WaitUntil([&] { return Shown() == 24; }));
}

TEST_F(GridPaint, OwnerHooksPaintAroundTheCellAndGetThePainterBack)
{
    QStringList order;
    Grid->OnBeforeDataPaint = [&](TVTGrid &, int node, TVTGridDataClass *, int column, QPainter &painter,
                                  const QRect &rect) {
        if (node == 1 && column == 0) {
            order << "before";
            painter.fillRect(rect, Qt::green);
            painter.setPen(Qt::green);
            painter.setBrush(Qt::green);
        }
    };
    Grid->OnPainTextData = [&](TVTGrid &, int node, TVTGridDataClass *, int column, QPainter &) {
        if (node == 1 && column == 0)
            order << "text";
    };
    Grid->OnAfterDataPaint = [&](TVTGrid &, int node, TVTGridDataClass *, int column, QPainter &painter,
                                 const QRect &) {
        if (node == 1 && column == 0) {
            order << "after";
            EXPECT_NE(painter.pen().color(), QColor(Qt::green));
        }
    };
    Grid->FocusNode(-1, false);
    const QImage image = Paint();
    EXPECT_EQ(order.mid(0, 3).join(','), "before,text,after");
    EXPECT_EQ(image.pixelColor(Blank(1, 0)), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(Blank(1, 2)), Grid->palette().color(QPalette::Base));
}

TEST_F(GridPaint, MultilineRowsAreAsHighAsTheirText)
{
    const int line = Grid->DefaultNodeHeight();
    EXPECT_EQ(Grid->visualRect(Grid->GridModel()->NodeIndex(1, 0)).height(), line);
    Grid->SetMultilines(true);
    ASSERT_TRUE(Load(Rows));
    const int three = Grid->visualRect(Grid->GridModel()->NodeIndex(1, 0)).height();
    EXPECT_GE(three, 3 * Grid->fontMetrics().height());
    EXPECT_LT(three, 5 * Grid->fontMetrics().height());
    EXPECT_EQ(Grid->visualRect(Grid->GridModel()->NodeIndex(2, 0)).height(), Grid->DefaultNodeHeight());
}

// A multi-line row is measured again when its column becomes narrower or wider (the user drags the separator, or the
// window resizes an auto-sized column), so that its wrapped text never stands cut in a row measured for another width.
TEST_F(GridPaint, AMultilineRowGrowsWhenItsColumnNarrows)
{
    Grid->SetMultilines(true);
    ASSERT_TRUE(Load("SELECT 1 AS _id, 'http://www.example.com/catalog/bh-000010' AS fname, 1 AS fprice, '' AS fnote"));
    const auto RowHeight = [&] {
        QCoreApplication::processEvents();
        return Grid->visualRect(Grid->GridModel()->NodeIndex(0, 0)).height();
    };
    Grid->header()->resizeSection(0, 400);
    const int Wide = RowHeight();
    EXPECT_EQ(Wide, Grid->DefaultNodeHeight());
    // Narrower than "www.example.com/", where the address may break.
    Grid->header()->resizeSection(0, Grid->fontMetrics().horizontalAdvance("www.exam") + 8);
    const int Narrow = RowHeight();
    EXPECT_GE(Narrow, 2 * Grid->fontMetrics().height());
    // The address, one word wider than its cell, is broken within itself rather than clipped at the cell's edge.
    QList<TPaintedText> Painted;
    {
        TPaintedTextWatch Watch([&](const TPaintedText &Text) { Painted << Text; });
        Paint();
    }
    ASSERT_FALSE(Painted.isEmpty());
    EXPECT_LE(Painted.front().Painted.right(), Painted.front().Room.right());
    EXPECT_LE(Painted.front().Painted.bottom(), Painted.front().Room.bottom());
    Grid->header()->resizeSection(0, 400);
    EXPECT_EQ(RowHeight(), Wide);
}

TEST_F(GridPaint, TheFocusedCellGoesToTheClipboard)
{
    EXPECT_EQ(Grid->GetFocusedCellText(-1), "");
    Grid->FocusNode(2, false);
    Grid->setCurrentIndex(Grid->GridModel()->NodeIndex(2, 1));
    EXPECT_EQ(Grid->GetFocusedCellText(0), "Гайка");
    Grid->CopyCellToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "3.25");
    Grid->CloseData();
    EXPECT_EQ(Grid->GetFocusedCellText(0), "");
}

} // namespace
