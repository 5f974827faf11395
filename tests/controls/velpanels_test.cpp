// Framed panel, resize strip, splitter and flow panel: frame colours, the tiled background, the caption's place and
// size, resizing by the strip, the splitter line, and the flow layout with its height fitting.
#include "controls/VelFlowPanel.h"
#include "controls/uvelborderpanel.h"
#include "controls/uvelsplitter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace
{

QColor Rgb(int R, int G, int B)
{
    return QColor(R, G, B);
}

// The bounding box of the pixels that differ from Background.
QRect InkBox(const QImage &Image, QColor Background, QRect Within)
{
    QRect Box;
    for (int Y = Within.top(); Y <= Within.bottom(); ++Y)
        for (int X = Within.left(); X <= Within.right(); ++X)
            if (Image.pixelColor(X, Y) != Background)
                Box |= QRect(X, Y, 1, 1);
    return Box;
}

void SendMouse(QWidget *Widget, QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons)
{
    QMouseEvent Event(Type, QPointF(At), QPointF(Widget->mapToGlobal(At)), Qt::LeftButton, Buttons, Qt::NoModifier);
    QApplication::sendEvent(Widget, &Event);
}

TEST(VelBorderPanel, FrameColourFollowsShowError)
{
    TVelBorderPanel Panel;
    Panel.resize(120, 60);
    QImage Image = Panel.grab().toImage();
    EXPECT_EQ(Image.pixelColor(0, 0), Rgb(160, 190, 249));
    EXPECT_EQ(Image.pixelColor(119, 59), Rgb(160, 190, 249));
    EXPECT_EQ(Image.pixelColor(60, 59), Rgb(160, 190, 249));
    Panel.SetShowError(true);
    Image = Panel.grab().toImage();
    EXPECT_EQ(Image.pixelColor(0, 30), Rgb(249, 162, 162));
    EXPECT_EQ(Image.pixelColor(119, 0), Rgb(249, 162, 162));
}

TEST(VelBorderPanel, PatternTilesTheBackground)
{
    TVelBorderPanel Panel;
    Panel.resize(50, 30);
    const QColor Plain = Panel.grab().toImage().pixelColor(6, 1);
    const QImage Tile = VelBorderPanelTile();
    Panel.SetDrawPattern(true);
    const QImage Image = Panel.grab().toImage();
    // Every tile position repeats the tile, also the last, partly shown one.
    for (QPoint At : {QPoint(6, 1), QPoint(14, 9), QPoint(46, 25), QPoint(3, 12)})
        EXPECT_EQ(Image.pixelColor(At), Tile.pixelColor(At.x() % 8, At.y() % 8)) << At.x() << "," << At.y();
    EXPECT_NE(Plain, Tile.pixelColor(6, 1));
}

TEST(VelBorderPanel, CaptionIsCentredBelowTheMiddleInThePanelFontSize)
{
    TVelBorderPanel Panel;
    QFont Font = Panel.font();
    Font.setPointSize(9);
    Panel.setFont(Font);
    Panel.resize(300, 100);
    const QColor Background = Panel.grab().toImage().pixelColor(150, 20);
    Panel.SetCaption("Корзина");
    const QImage Image = Panel.grab().toImage();
    const QRect Box = InkBox(Image, Background, QRect(1, 1, 298, 98));
    ASSERT_TRUE(Box.isValid());
    const QFontMetrics Metrics(Font);
    // Centred: as much room left of the word as right of it.
    EXPECT_LE(qAbs(Box.left() - (299 - Box.right())), 2);
    // In a 9-point font: its width is the word's, give or take the glyphs' side bearings.
    EXPECT_LE(qAbs(Box.width() - Metrics.horizontalAdvance("Корзина")), 3);
    // The text's line starts 10 pixels above the middle.
    EXPECT_GE(Box.top(), 40);
    EXPECT_LE(Box.bottom(), 40 + Metrics.height());
}

TEST(SizeDragPanel, DraggingTheStripResizesThePanel)
{
    QWidget Parent;
    Parent.resize(600, 600);
    auto *Panel = new TVelBorderPanel(&Parent);
    Panel->setGeometry(10, 10, 300, 200);
    int Drags = 0, AfterDrags = 0;
    Panel->OnSizeDrag = [&](TVelBorderPanel *Sender) {
        EXPECT_EQ(Sender, Panel);
        ++Drags;
    };
    Panel->OnAfterSizeDrag = [&](TVelBorderPanel *) { ++AfterDrags; };
    EXPECT_FALSE(Panel->SizeDragPanel()->isVisibleTo(Panel));
    Panel->SetSizeDrag(true);
    Parent.show();
    TSizeDragPanel *Strip = Panel->SizeDragPanel();
    ASSERT_TRUE(Strip->isVisible());
    EXPECT_EQ(Strip->geometry(), QRect(0, 195, 300, 5));
    EXPECT_EQ(Strip->cursor().shape(), Qt::SizeFDiagCursor);

    // The strip moves down with the panel's bottom, so the pointer is followed on the screen.
    const QPoint Start = Strip->mapToGlobal(QPoint(100, 2));
    const auto At = [&](int Down) { return Strip->mapFromGlobal(Start + QPoint(0, Down)); };
    SendMouse(Strip, QEvent::MouseButtonPress, At(0), Qt::LeftButton);
    SendMouse(Strip, QEvent::MouseMove, At(15), Qt::LeftButton);
    SendMouse(Strip, QEvent::MouseMove, At(15), Qt::LeftButton); // no new position
    SendMouse(Strip, QEvent::MouseMove, At(30), Qt::LeftButton);
    SendMouse(Strip, QEvent::MouseButtonRelease, At(30), Qt::NoButton);
    EXPECT_EQ(Panel->size(), QSize(300, 230));
    EXPECT_EQ(Drags, 2);
    EXPECT_EQ(AfterDrags, 1);
    EXPECT_EQ(Panel->pos(), QPoint(10, 10));
    EXPECT_EQ(Strip->geometry(), QRect(0, 225, 300, 5));
}

TEST(VelSplitter, HandleIsAThinGreyLineAlongTheMiddle)
{
    for (Qt::Orientation Orientation : {Qt::Horizontal, Qt::Vertical}) {
        TVelSplitter Splitter(Orientation);
        Splitter.addWidget(new QWidget);
        Splitter.addWidget(new QWidget);
        Splitter.resize(200, 200);
        Splitter.show();
        QSplitterHandle *Handle = Splitter.handle(1);
        ASSERT_NE(qobject_cast<TVelSplitterHandle *>(Handle), nullptr);
        const QImage Image = Handle->grab().toImage();
        const QColor Window = Splitter.palette().color(QPalette::Base);
        const int Across = Orientation == Qt::Horizontal ? Image.width() : Image.height();
        EXPECT_EQ(Across, 5);
        for (int I = 0; I < Across; ++I) {
            const QPoint At = Orientation == Qt::Horizontal ? QPoint(I, 50) : QPoint(50, I);
            EXPECT_EQ(Image.pixelColor(At), I == Across / 2 ? Rgb(218, 218, 218) : Window) << I;
        }
    }
}

TEST(VelFlowPanel, FlowsInRowsAndFitsItsHeightToVisibleChildren)
{
    TVelFlowPanel Panel;
    Panel.resize(250, 300);
    Panel.show();
    auto Child = [&](int W, int H) {
        auto *Widget = new QWidget(&Panel);
        Widget->resize(W, H);
        Widget->show();
        return Widget;
    };
    QWidget *A = Child(100, 20);
    QWidget *B = Child(100, 37);
    QWidget *C = Child(120, 20);
    QWidget *Hidden = Child(50, 90);
    Hidden->hide();
    Panel.AlignControls();
    EXPECT_EQ(A->geometry(), QRect(0, 0, 100, 20));
    EXPECT_EQ(B->geometry(), QRect(100, 0, 100, 37));
    EXPECT_EQ(C->geometry(), QRect(0, 37, 120, 20)); // does not fit after B: next row, below the row's tallest
    EXPECT_EQ(Panel.height(), 57);

    // Wider: one row; the panel shrinks to the tallest child.
    Panel.resize(400, 57);
    EXPECT_EQ(C->geometry(), QRect(200, 0, 120, 20));
    EXPECT_EQ(Panel.height(), 37);

    // A child shown later counts; with every child hidden the height stays.
    Hidden->show();
    EXPECT_EQ(Panel.height(), 90);
    for (QWidget *W : {A, B, C, Hidden})
        W->hide();
    Panel.AlignControls();
    EXPECT_EQ(Panel.height(), 90);
}

TEST(VelFlowPanel, SpacingSeparatesChildren)
{
    TVelFlowPanel Panel;
    Panel.resize(100, 10);
    for (int I = 0; I < 3; ++I)
        (new QWidget(&Panel))->resize(40, 10);
    Panel.SetSpacing(4);
    const QVector<QRect> Rects = Panel.FlowRects(100);
    ASSERT_EQ(Rects.size(), 3);
    EXPECT_EQ(Rects[1].topLeft(), QPoint(44, 0));
    EXPECT_EQ(Rects[2].topLeft(), QPoint(0, 14));
    EXPECT_EQ(Panel.height(), 24);
    EXPECT_EQ(Panel.heightForWidth(200), 10);
}

} // namespace
