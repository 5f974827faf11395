// Information panel slides: sliding in to the right edge and staying anchored there, the wait ended by the tag,
// sliding out, a slide-out of a hidden panel, and stopping the slides while they move or wait.
#include "app/frames/uInfoPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

class InfoPanel : public ::testing::Test
{
protected:
    InfoPanel()
    {
        Window.resize(400, 200);
        Panel = new QWidget(&Window);
        Panel->setGeometry(150, 10, 200, 50);
        // A notice panel holds its text and a close button.
        new QWidget(Panel);
        new QObject(Panel);
        Panel->hide();
        Window.show();
    }
    ~InfoPanel() override
    {
        SetInfoPanelTag(Panel, 1);
        StopInfoPanels();
    }
    // Waits for a condition, running the slides' main-thread calls; false after 3 s.
    static bool WaitUntil(const std::function<bool()> &Condition)
    {
        return WaitWhile([&] { return !Condition(); }, 5, 600);
    }
    static bool SlidesEnded()
    {
        return WaitUntil([] { return InfoPanelThreadCount() == 0; });
    }

    QWidget Window;
    QWidget *Panel;
    const int Target = 400 - 200; // flush with the right edge
};

TEST_F(InfoPanel, SlidesInWaitsAndStaysAtTheRightEdge)
{
    SetInfoPanelTag(Panel, 7);
    TShowInfoPanel::Create(Panel, ipShowWait);
    EXPECT_EQ(InfoPanelThreadCount(), 1);
    ASSERT_TRUE(WaitUntil([&] { return InfoPanelTag(Panel) == 0 && !Panel->isHidden(); }));
    // It comes in from the right edge and ends one or two pixels left of flush.
    EXPECT_GT(Panel->x(), Target);
    ASSERT_TRUE(WaitUntil([&] { return Panel->property("Anchor") == "right"; }));
    EXPECT_LT(Panel->x(), Target);
    EXPECT_GE(Panel->x(), Target - 2);
    const int Rest = Panel->x();
    // Still waiting for the tag; anchored to the right edge meanwhile.
    EXPECT_EQ(InfoPanelThreadCount(), 1);
    Window.resize(500, 200);
    EXPECT_EQ(Panel->x(), Rest + 100);
    SetInfoPanelTag(Panel, 1);
    ASSERT_TRUE(SlidesEnded());
    EXPECT_FALSE(Panel->isHidden());
    EXPECT_EQ(Panel->x(), Rest + 100);
}

TEST_F(InfoPanel, TagEndsTheWaitAndThePanelSlidesOut)
{
    TShowInfoPanel::Create(Panel, ipShowWaitHide);
    ASSERT_TRUE(WaitUntil([&] { return !Panel->isHidden() && Panel->x() < Target; }));
    QElapsedTimer Clock;
    Clock.start();
    SetInfoPanelTag(Panel, 1);
    // The panel leaves before the wait it would have taken without the tag is over.
    ASSERT_TRUE(WaitUntil([&] { return Panel->isHidden(); }));
    EXPECT_LT(Clock.elapsed(), TShowInfoPanel::WaitSteps * TShowInfoPanel::WaitStepMs);
    EXPECT_GT(Panel->x(), 400);
    EXPECT_TRUE(SlidesEnded());
    // While moving it is anchored to the left edge: a resize now leaves it where it is.
    EXPECT_EQ(Panel->property("Anchor"), "left");
    const int Left = Panel->x();
    Window.resize(300, 200);
    EXPECT_EQ(Panel->x(), Left);
}

TEST_F(InfoPanel, SlideOutOfAHiddenPanelEndsAtOnce)
{
    int Moves = 0;
    struct TCounter : QObject {
        int *Moves;
        bool eventFilter(QObject *, QEvent *Event) override
        {
            *Moves += Event->type() == QEvent::Move || Event->type() == QEvent::Show ? 1 : 0;
            return false;
        }
    } Counter;
    Counter.Moves = &Moves;
    Panel->installEventFilter(&Counter);
    TShowInfoPanel::Create(Panel, ipHide);
    ASSERT_TRUE(SlidesEnded());
    EXPECT_EQ(Moves, 0);
    EXPECT_TRUE(Panel->isHidden());
    EXPECT_EQ(Panel->x(), 150);
    Panel->removeEventFilter(&Counter);
}

TEST_F(InfoPanel, StopWithoutSlidesReturns)
{
    // Nothing slides: the stop has nothing to wait for and must not hang.
    StopInfoPanels();
    EXPECT_EQ(InfoPanelThreadCount(), 0);
}

TEST_F(InfoPanel, StoppingWhileSlidingLeavesThePanelWhereItWas)
{
    TShowInfoPanel::Create(Panel, ipShowWaitHide);
    ASSERT_TRUE(WaitUntil([&] { return !Panel->isHidden() && Panel->x() < 380; }));
    // The user closed the notice, so the stopped slide has no wait to sit out.
    SetInfoPanelTag(Panel, 1);
    StopInfoPanels();
    EXPECT_EQ(InfoPanelThreadCount(), 0);
    const int Left = Panel->x();
    EXPECT_GT(Left, Target - 3);
    EXPECT_LT(Left, 380);
    QApplication::processEvents();
    EXPECT_EQ(Panel->x(), Left);
    EXPECT_FALSE(Panel->isHidden());
}

TEST_F(InfoPanel, StoppingWaitsForAWaitingSlideUntilItsTagIsSet)
{
    TShowInfoPanel::Create(Panel, ipShowWait);
    ASSERT_TRUE(WaitUntil([&] { return !Panel->isHidden() && Panel->x() < Target; }));
    bool TagSet = false;
    QTimer::singleShot(300, [&] {
        TagSet = true;
        SetInfoPanelTag(Panel, 1);
    });
    StopInfoPanels();
    EXPECT_TRUE(TagSet);
    EXPECT_EQ(InfoPanelThreadCount(), 0);
    EXPECT_FALSE(Panel->isHidden());
}

TEST_F(InfoPanel, SlideStartedByAWorkerThread)
{
    TAnonymousThread Worker([this](TAnonymousThread &) { TShowInfoPanel::Create(Panel, ipShowWaitHide); });
    Worker.Start();
    Worker.WaitFor();
    ASSERT_TRUE(WaitUntil([&] { return Panel->property("Anchor") == "right"; }));
    EXPECT_FALSE(Panel->isHidden());
    SetInfoPanelTag(Panel, 1);
    ASSERT_TRUE(WaitUntil([&] { return Panel->isHidden(); }));
    EXPECT_TRUE(SlidesEnded());
}

TEST_F(InfoPanel, PanelFreedWhileSliding)
{
    TShowInfoPanel::Create(Panel, ipShowWaitHide);
    ASSERT_TRUE(WaitUntil([&] { return !Panel->isHidden(); }));
    delete Panel;
    Panel = nullptr;
    EXPECT_TRUE(SlidesEnded());
}

TEST_F(InfoPanel, ASlideOutStartedWhileTheSlideInRunsHasTheLastWord)
{
    TShowInfoPanel::Create(Panel, ipShowWait);
    ASSERT_TRUE(WaitUntil([&] { return !Panel->isHidden(); }));
    // Clicked as it comes in: the notice goes, and the rest of the slide-in does not bring it back.
    TShowInfoPanel::Create(Panel, ipHide);
    ASSERT_TRUE(WaitUntil([&] { return Panel->isHidden(); }));
    SetInfoPanelTag(Panel, 1);
    ASSERT_TRUE(SlidesEnded());
    EXPECT_TRUE(Panel->isHidden());
}

} // namespace
