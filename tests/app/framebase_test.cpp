// The content frame base: title and header hooks, the owner's event, the grey-band look of a collapsed frame.
#include "app/frames/uFrameBase.h"
#include "controls/htmlcolors.h"

#include <QPalette>
#include <gtest/gtest.h>

namespace
{

// Records the hooks and changes titles that start with "x".
class TRecordingFrame : public TfFrameBase
{
public:
    using TfFrameBase::TfFrameBase;
    // Hook calls in the order they arrive, each with its argument, so one list comparison checks
    // the count, the order and the values.
    QStringList Calls;
    void TitleChanging(QString &NewTitle) override
    {
        // Logged before the text is altered, so "xyz" is recorded as "title:xyz" although the
        // stored title becomes "XYZ".
        Calls << "title:" + NewTitle;
        if (NewTitle.startsWith('x'))
            NewTitle = NewTitle.toUpper();
    }
    void ShowHeaderChanged(bool Value) override { Calls << QString("header:%1").arg(Value); }
};

TEST(FrameBaseTest, NewFrameHasItsDefaults)
{
    TfFrameBase Frame;
    EXPECT_EQ(Frame.size(), QSize(320, 240));
    EXPECT_TRUE(Frame.ShowHeader());
    EXPECT_EQ(Frame.Margin(), 5);
    EXPECT_EQ(Frame.Tag(), 0);
    EXPECT_TRUE(Frame.Title().isEmpty());
    EXPECT_EQ(Frame.GetFloatValue("total"), 0.0);
    EXPECT_EQ(Frame.GetIntValue("cartid"), 0);
    // Starts non-empty, so that the check below proves the base frame clears the text rather than
    // leaving it untouched.
    QString Text = "old";
    Frame.GetTextValue("name", Text);
    EXPECT_TRUE(Text.isEmpty());
}

TEST(FrameBaseTest, TitleHookRunsOnlyOnAChangeAndMayChangeTheText)
{
    TRecordingFrame Frame;
    Frame.SetTitle("Корзина");
    // Same text again: it must leave no record, which is why three calls give two entries.
    Frame.SetTitle("Корзина");
    Frame.SetTitle("xyz");
    EXPECT_EQ(Frame.Calls, QStringList({"title:Корзина", "title:xyz"}));
    EXPECT_EQ(Frame.Title(), "XYZ");
}

TEST(FrameBaseTest, HeaderHookRunsAlsoForTheSameValue)
{
    TRecordingFrame Frame;
    // A new frame already shows its header, so this first call repeats the current value and must
    // still be recorded.
    Frame.SetShowHeader(true);
    Frame.SetShowHeader(false);
    Frame.SetShowHeader(false);
    EXPECT_EQ(Frame.Calls, QStringList({"header:1", "header:0", "header:0"}));
    EXPECT_FALSE(Frame.ShowHeader());
}

TEST(FrameBaseTest, FrameEventReachesTheOwnerWithTheFrameAndNothingHappensWithoutHandler)
{
    TfFrameBase Frame;
    Frame.DoFrameEvent(fmCartChanged); // no handler: nothing
    TfFrameBase *Sender = nullptr;
    int Code = 0;
    QObject *Data = nullptr;
    QObject Grid;
    Frame.SetOnFrameEvent([&](TfFrameBase *S, int C, QObject *D) {
        Sender = S;
        Code = C;
        Data = D;
    });
    Frame.DoFrameEvent(fmFavoriteAdded, &Grid);
    EXPECT_EQ(Sender, &Frame);
    // The literal pins the numeric value of fmFavoriteAdded; renumbering the constant fails here.
    EXPECT_EQ(Code, 103);
    EXPECT_EQ(Data, &Grid);
}

TEST(FrameBaseTest, FrameNoTallerThanItsMarginOrNoWiderThanFiveIsAGreyBand)
{
    struct TCase {
        QSize Size;
        bool Collapsed;
    };
    // Each axis is tried on both sides of the limit with the default margin of 5: 6 stays open, 5
    // collapses.
    const TCase Cases[] = {{QSize(100, 6), false},
                           {QSize(100, 5), true},
                           {QSize(6, 100), false},
                           {QSize(5, 100), true},
                           {QSize(0, 0), true}};
    const QColor Window = HTMLColorToQColor(HTMLColorByName("clwindow"));
    const QColor Shadow = HTMLColorToQColor(HTMLColorByName("clbtnshadow"));
    for (const TCase &Case : Cases) {
        TfFrameBase Frame;
        Frame.setMinimumSize(0, 0);
        Frame.resize(Case.Size);
        Frame.show(); // resize events reach a frame on screen
        // Qt sends no resize event when the size stays the same, so the frame goes one pixel
        // larger and back: 100x5 becomes 101x6, then 100x5 again, and the last event decides the
        // state.
        Frame.resize(Case.Size.width() + 1, Case.Size.height() + 1);
        Frame.resize(Case.Size);
        EXPECT_EQ(Frame.Collapsed(), Case.Collapsed) << Case.Size.width() << "x" << Case.Size.height();
        EXPECT_EQ(Frame.palette().color(QPalette::Window), Case.Collapsed ? Shadow : Window);
        EXPECT_EQ(Frame.contentsMargins().left(), Case.Collapsed ? 5 : 0);
        EXPECT_EQ(Frame.minimumSize(), QSize(5, 5));
    }
}

TEST(FrameBaseTest, LargerMarginRaisesTheMinimumHeightAndTheBandThreshold)
{
    TfFrameBase Frame;
    Frame.show();
    Frame.resize(200, 30);
    EXPECT_FALSE(Frame.Collapsed());
    // No resize call follows: Qt enlarges a widget that is below its new minimum, here from 30 to
    // 40.
    Frame.SetMargin(40);
    EXPECT_EQ(Frame.minimumHeight(), 40);
    EXPECT_TRUE(Frame.Collapsed()); // the frame grew to 40, which is not taller than the margin
}

} // namespace
