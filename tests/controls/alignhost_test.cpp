// Edge docking: the order of docked children by their coordinates, client children, hidden children, minimum sizes,
// suspended arranging, the splitter bar that resizes its neighbour, and children that keep their share of the window.
#include "controls/uAlignHost.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace
{

struct TDockCase {
    const char *Name;
    TAlign Align;
    QRect Geometry; // before arranging
};

class AlignHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Container.resize(400, 300);
        Container.show();
    }

    QWidget *Child(const QString &Name, TAlign Align, const QRect &Geometry)
    {
        auto *W = new QWidget(&Container);
        W->setObjectName(Name);
        W->setGeometry(Geometry);
        SetAlign(W, Align);
        W->show();
        return W;
    }

    QWidget Container;
};

TEST_F(AlignHostTest, TopChildMovedPastItsNeighbourTakesTheTopAndItsBarFollowsTheNeighbour)
{
    // As the frame placement does for B, a top frame with a splitter registered after A: B moves past A (top = A's
    // top - B's height), and B's bar is put at B's top + B's height + 1, all while arranging is suspended.
    TAlignHost *Host = TAlignHost::Of(&Container);
    Host->DisableAlign();
    QWidget *A = Child("A", TAlign::Top, QRect(0, 0, 10, 50));
    QWidget *B = Child("B", TAlign::Top, QRect(0, 0, 10, 80));
    B->move(0, A->y() - B->height());
    auto *Bar = new TAlignSplitter(&Container);
    Bar->setGeometry(0, B->y() + B->height() + 1, 10, TAlignSplitter::DefaultThickness);
    SetAlign(Bar, TAlign::Top);
    Bar->show();
    Host->EnableAlign();
    EXPECT_EQ(B->geometry(), QRect(0, 0, 400, 80));
    EXPECT_EQ(A->geometry(), QRect(0, 80, 400, 50));
    EXPECT_EQ(Bar->geometry(), QRect(0, 130, 400, 5));
    EXPECT_EQ(Bar->ResizeControl(), A);
}

TEST_F(AlignHostTest, BottomChildrenWithEqualEdgesTakeTheEdgeLatestFirst)
{
    TAlignHost::Of(&Container)->DisableAlign();
    QWidget *First = Child("First", TAlign::Bottom, QRect(0, 0, 10, 40));
    QWidget *Second = Child("Second", TAlign::Bottom, QRect(0, 20, 10, 20));
    TAlignHost::Of(&Container)->EnableAlign();
    EXPECT_EQ(Second->geometry(), QRect(0, 280, 400, 20));
    EXPECT_EQ(First->geometry(), QRect(0, 240, 400, 40));
}

TEST_F(AlignHostTest, ContainerNotOnScreenIsArrangedWhenShown)
{
    QWidget Hidden;
    Hidden.resize(200, 100);
    auto *Top = new QWidget(&Hidden);
    Top->resize(10, 30);
    SetAlign(Top, TAlign::Top);
    auto *Client = new QWidget(&Hidden);
    SetAlign(Client, TAlign::Client);
    EXPECT_EQ(Client->geometry(), QRect(0, 30, 200, 70));
    Top->resize(10, 50);
    Hidden.resize(300, 100);
    Hidden.show();
    EXPECT_EQ(Top->geometry(), QRect(0, 0, 300, 50));
    EXPECT_EQ(Client->geometry(), QRect(0, 50, 300, 50));
}

TEST_F(AlignHostTest, EveryEdgeTakesItsChildrenInCoordinateOrderAndClientsFillTheRest)
{
    TAlignHost::Of(&Container)->DisableAlign();
    QWidget *T2 = Child("T2", TAlign::Top, QRect(0, 40, 10, 20));
    QWidget *T1 = Child("T1", TAlign::Top, QRect(0, 10, 10, 30));
    QWidget *B1 = Child("B1", TAlign::Bottom, QRect(0, 250, 10, 25)); // bottom edge 275
    QWidget *B2 = Child("B2", TAlign::Bottom, QRect(0, 270, 10, 10)); // bottom edge 280: the lowest goes first
    QWidget *L1 = Child("L1", TAlign::Left, QRect(5, 0, 60, 10));
    QWidget *L2 = Child("L2", TAlign::Left, QRect(90, 0, 40, 10));
    QWidget *R1 = Child("R1", TAlign::Right, QRect(300, 0, 50, 10)); // right edge 350
    QWidget *C1 = Child("C1", TAlign::Client, QRect());
    QWidget *C2 = Child("C2", TAlign::Client, QRect());
    TAlignHost::Of(&Container)->EnableAlign();

    EXPECT_EQ(T1->geometry(), QRect(0, 0, 400, 30));
    EXPECT_EQ(T2->geometry(), QRect(0, 30, 400, 20));
    EXPECT_EQ(B2->geometry(), QRect(0, 290, 400, 10));
    EXPECT_EQ(B1->geometry(), QRect(0, 265, 400, 25));
    EXPECT_EQ(L1->geometry(), QRect(0, 50, 60, 215));
    EXPECT_EQ(L2->geometry(), QRect(60, 50, 40, 215));
    EXPECT_EQ(R1->geometry(), QRect(350, 50, 50, 215));
    EXPECT_EQ(C1->geometry(), QRect(100, 50, 250, 215));
    EXPECT_EQ(C2->geometry(), C1->geometry());
}

TEST_F(AlignHostTest, EqualCoordinatesKeepTheChildOrder)
{
    QWidget *A = Child("A", TAlign::Left, QRect(0, 0, 30, 10));
    QWidget *B = Child("B", TAlign::Left, QRect(0, 0, 20, 10));
    EXPECT_EQ(A->x(), 0);
    EXPECT_EQ(B->x(), 30);
}

TEST_F(AlignHostTest, HiddenChildrenLeaveTheirRoomAndShowingThemTakesItBack)
{
    QWidget *Top = Child("Top", TAlign::Top, QRect(0, 0, 10, 40));
    QWidget *Client = Child("Client", TAlign::Client, QRect());
    EXPECT_EQ(Client->geometry(), QRect(0, 40, 400, 260));
    Top->hide();
    EXPECT_EQ(Client->geometry(), QRect(0, 0, 400, 300));
    Top->show();
    EXPECT_EQ(Client->geometry(), QRect(0, 40, 400, 260));
    Top->resize(Top->width(), 70);
    EXPECT_EQ(Client->geometry(), QRect(0, 70, 400, 230));
}

TEST_F(AlignHostTest, ChildrenMovedInOrOutAndTheContainerResizedAreArranged)
{
    QWidget *Client = Child("Client", TAlign::Client, QRect());
    auto Left = std::make_unique<QWidget>();
    Left->resize(100, 10);
    SetAlign(Left.get(), TAlign::Left);
    Left->setParent(&Container);
    Left->show();
    EXPECT_EQ(Client->geometry(), QRect(100, 0, 300, 300));
    Container.resize(500, 200);
    EXPECT_EQ(Client->geometry(), QRect(100, 0, 400, 200));
    EXPECT_EQ(Left->geometry(), QRect(0, 0, 100, 200));
    Left.reset();
    EXPECT_EQ(Client->geometry(), QRect(0, 0, 500, 200));
}

TEST_F(AlignHostTest, DockedChildrenKeepTheirMinimumSizeAndContentMarginsAreLeftFree)
{
    Container.setContentsMargins(5, 5, 5, 5);
    QWidget *Top = Child("Top", TAlign::Top, QRect(0, 0, 10, 2));
    Top->setMinimumHeight(5);
    QWidget *Client = Child("Client", TAlign::Client, QRect());
    EXPECT_EQ(Top->geometry(), QRect(5, 5, 390, 5));
    EXPECT_EQ(Client->geometry(), QRect(5, 10, 390, 285));
}

TEST_F(AlignHostTest, NothingIsArrangedWhileDisabledAndOnceWhenEnabledAgain)
{
    TAlignHost *Host = TAlignHost::Of(&Container);
    QWidget *Top = Child("Top", TAlign::Top, QRect(0, 0, 10, 40));
    Host->DisableAlign();
    Host->DisableAlign();
    const int Before = Host->AlignCount();
    Top->resize(10, 60);
    QWidget *Client = Child("Client", TAlign::Client, QRect(1, 2, 3, 4));
    Host->EnableAlign();
    EXPECT_EQ(Client->geometry(), QRect(1, 2, 3, 4));
    EXPECT_EQ(Host->AlignCount(), Before);
    Host->EnableAlign();
    EXPECT_EQ(Host->AlignCount(), Before + 1);
    EXPECT_EQ(Client->geometry(), QRect(0, 60, 400, 240));
}

TEST_F(AlignHostTest, SplitterResizesItsNeighbourWithinItsMinimumAndTheRoomLeft)
{
    // Left panel, its bar, a right panel with its bar, and the client between them.
    TAlignHost::Of(&Container)->DisableAlign();
    QWidget *Left = Child("Left", TAlign::Left, QRect(0, 0, 100, 10));
    Left->setMinimumWidth(5);
    auto *LeftBar = new TAlignSplitter(&Container);
    LeftBar->setGeometry(101, 0, 5, 10);
    SetAlign(LeftBar, TAlign::Left);
    LeftBar->show();
    QWidget *Right = Child("Right", TAlign::Right, QRect(300, 0, 100, 10));
    auto *RightBar = new TAlignSplitter(&Container);
    RightBar->setGeometry(299, 0, 5, 10);
    SetAlign(RightBar, TAlign::Right);
    RightBar->show();
    QWidget *Client = Child("Client", TAlign::Client, QRect());
    TAlignHost::Of(&Container)->EnableAlign();
    ASSERT_EQ(Client->geometry(), QRect(105, 0, 190, 300));
    EXPECT_EQ(LeftBar->ResizeControl(), Left);
    EXPECT_EQ(RightBar->ResizeControl(), Right);

    LeftBar->MoveBy(30);
    EXPECT_EQ(Left->width(), 130);
    EXPECT_EQ(Client->geometry(), QRect(135, 0, 160, 300));
    RightBar->MoveBy(-40); // the right panel grows as its bar moves left
    EXPECT_EQ(Right->width(), 140);
    LeftBar->MoveBy(-500);
    EXPECT_EQ(Left->width(), 5);
    LeftBar->MoveBy(1000); // no further than the client's room
    EXPECT_EQ(Left->width(), 250);
    EXPECT_EQ(Client->width(), 0);
}

TEST_F(AlignHostTest, ChildrenWithAShareGrowAndShrinkWithTheWindowAndADragSetsTheShareAnew)
{
    // A left region with its bar, a fixed right one, a bottom frame with its bar inside the client area, and a
    // collapsed top band: only the children with a share follow the window.
    TAlignHost::Of(&Container)->DisableAlign();
    QWidget *Left = Child("Left", TAlign::Left, QRect(0, 0, 100, 10));
    Left->setMinimumWidth(5);
    SetWindowShare(Left, 100, 400);
    auto *LeftBar = new TAlignSplitter(&Container);
    LeftBar->setGeometry(101, 0, 5, 10);
    SetAlign(LeftBar, TAlign::Left);
    LeftBar->show();
    QWidget *Right = Child("Right", TAlign::Right, QRect(350, 0, 50, 10));
    QWidget *Band = Child("Band", TAlign::Top, QRect(0, 0, 10, 5));
    Band->setMinimumHeight(5);
    SetWindowShare(Band, 5, 300);
    QWidget *Client = Child("Client", TAlign::Client, QRect());
    TAlignHost::Of(&Container)->EnableAlign();
    auto *Cart = new QWidget(Client);
    Cart->resize(10, 60);
    SetWindowShare(Cart, 60, 300);
    SetAlign(Cart, TAlign::Bottom);
    Cart->show();
    ASSERT_EQ(Left->width(), 100);
    ASSERT_EQ(Cart->height(), 60);

    Container.resize(800, 600);
    EXPECT_EQ(Left->geometry(), QRect(0, 5, 200, 595));
    EXPECT_EQ(Right->geometry(), QRect(750, 5, 50, 595));
    EXPECT_EQ(Band->height(), 5);
    EXPECT_EQ(Client->geometry(), QRect(205, 5, 545, 595));
    EXPECT_EQ(Cart->geometry(), QRect(0, 475, 545, 120));

    // The user drags the bar 60 pixels to the right: the region keeps that division of the window.
    // The pointer moves on the screen while the bar follows it.
    const QPoint Grip = LeftBar->mapToGlobal(LeftBar->rect().center());
    QTest::mousePress(LeftBar, Qt::LeftButton, {}, LeftBar->mapFromGlobal(Grip));
    QTest::mouseMove(LeftBar, LeftBar->mapFromGlobal(Grip + QPoint(30, 0)));
    QTest::mouseMove(LeftBar, LeftBar->mapFromGlobal(Grip + QPoint(60, 0)));
    QTest::mouseRelease(LeftBar, Qt::LeftButton, {}, LeftBar->mapFromGlobal(Grip + QPoint(60, 0)));
    EXPECT_EQ(Left->width(), 260);
    Container.resize(400, 300);
    EXPECT_EQ(Left->width(), 130);
    EXPECT_EQ(Right->width(), 50);
    EXPECT_EQ(Cart->height(), 60);
    // Without a share a child keeps its size.
    ClearWindowShare(Left);
    Container.resize(600, 300);
    EXPECT_EQ(Left->width(), 130);
}

} // namespace
