// Entries with a side button: the frame colours of the error state, the button, the date entry's null date and
// DefaultToday, reading typed dates, and picking a date in the calendar (accepted, changed or refused).
#include "controls/uEditBtnEx.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

TEST(EditButtonEx, FrameColourFollowsTheErrorState)
{
    TEditButtonEx edit;
    edit.resize(120, 22);
    // grab() paints the widget without showing it. The image is 120 by 22, so (0, 0) and (119, 21)
    // are its opposite corners.
    QImage image = edit.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(160, 190, 249));
    EXPECT_EQ(image.pixelColor(119, 21), QColor(160, 190, 249));
    edit.SetShowError(true);
    image = edit.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 10), QColor(249, 162, 162));
    EXPECT_EQ(image.pixelColor(60, 21), QColor(249, 162, 162));
    edit.SetShowError(false);
    EXPECT_EQ(edit.grab().toImage().pixelColor(60, 0), QColor(160, 190, 249));
}

TEST(EditButtonEx, ButtonClickAndWidth)
{
    TEditButtonEx edit;
    edit.resize(120, 22);
    edit.show();
    int clicks = 0;
    edit.OnButtonClick = [&](TEditButtonEx &) { ++clicks; };
    edit.GetButton()->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(edit.GetButton()->width(), 18);
    EXPECT_EQ(edit.height(), 22);
    // Width 0 hides the button and hands its room to the entry, which must then have more than 100
    // of the 120 pixels.
    edit.SetButtonWidth(0);
    EXPECT_FALSE(edit.GetButton()->isVisible());
    EXPECT_GT(edit.Edit()->width(), 100);
    edit.SetDirectInput(false);
    EXPECT_TRUE(edit.Edit()->isReadOnly());
}

TEST(EditButtonDate, NullDateAndDefaultToday)
{
    TEditButtonDate edit;
    EXPECT_FALSE(edit.Date().isValid());
    // The mask keeps its dots and blanks in an empty entry, so both are stripped before comparing.
    EXPECT_EQ(edit.Edit()->text().remove('.').trimmed(), "");
    edit.SetDefaultToday(true);
    EXPECT_EQ(edit.Date(), QDate::currentDate());
    // With DefaultToday on, setting a null date gives today instead of emptying the entry.
    edit.SetDate(QDate());
    EXPECT_EQ(edit.Text(), DateToDisplayText(QDate::currentDate()));
}

TEST(EditButtonDate, ReadsTypedTextAndRewritesItWhenEditingEnds)
{
    TEditButtonDate edit;
    EXPECT_EQ(edit.EditMask(), "!99/99/9999;1; ");
    edit.Edit()->setText("01.02.2025");
    EXPECT_EQ(edit.Date(), QDate(2025, 2, 1));
    // A garbage date keeps the date it had; ending the edit writes that date back.
    edit.SetDate(QDate(2024, 3, 4));
    // The mask is filled completely, but February has no 31st day, so the date falls back to the
    // one set above.
    edit.Edit()->setText("31.02.2025");
    EXPECT_EQ(edit.Date(), QDate(2024, 3, 4));
    edit.EditingDone();
    EXPECT_EQ(edit.Text(), "04.03.2024");
    // An unfilled position gives the fallback too.
    edit.Edit()->setText("01.02.20");
    EXPECT_EQ(edit.Date(), QDate(2024, 3, 4));
}

TEST(EditButtonDate, TextSetWithoutDirectInputIsReadAndFormatted)
{
    TEditButtonDate edit;
    edit.SetDirectInput(false);
    edit.SetText("1.2.2025");
    EXPECT_EQ(edit.Date(), QDate(2025, 2, 1));
    EXPECT_EQ(edit.Text(), "01.02.2025");
    // Unlike text typed into the entry, unreadable text given to SetText clears the date:
    // 01.02.2025 from above is not kept.
    edit.SetText("garbage");
    EXPECT_FALSE(edit.Date().isValid());
}

TEST(EditButtonDate, CalendarPickCanBeChangedOrRefused)
{
    TEditButtonDate edit;
    edit.resize(120, 22);
    edit.show();
    edit.SetDate(QDate(2024, 5, 6));
    edit.ButtonClick();
    ASSERT_TRUE(edit.Calendar());
    EXPECT_EQ(edit.Calendar()->selectedDate(), QDate(2024, 5, 6));
    edit.CalendarPicked(QDate(2024, 5, 7));
    EXPECT_EQ(edit.Date(), QDate(2024, 5, 7));

    // The handler gets the date by reference and may replace it as well as refuse it. Qt counts
    // Sunday as day 7, so 12 May is refused and the old 7 May stays, while 8 May is accepted as 9
    // May.
    edit.OnAcceptDate = [](TEditButtonDate &, QDate &Date, bool &Accept) {
        if (Date.dayOfWeek() == 7)
            Accept = false;
        else
            Date = Date.addDays(1);
    };
    edit.CalendarPicked(QDate(2024, 5, 12)); // a Sunday: refused
    EXPECT_EQ(edit.Date(), QDate(2024, 5, 7));
    edit.CalendarPicked(QDate(2024, 5, 8));
    EXPECT_EQ(edit.Date(), QDate(2024, 5, 9));
}

} // namespace
