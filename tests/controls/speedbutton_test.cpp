// Speed button: placing glyph and caption, preferred size, glyph strips by state, groups with AllowAllUp, the mouse,
// the accelerator and the action link.
#include "controls/uSpeedButtonEx.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <gtest/gtest.h>

namespace
{

// Delivers a left-button event straight to the widget's handlers before returning, so a test can
// check the state on its next line. At is in widget coordinates and may lie outside the widget,
// which is how the tests drag off a button.
void Mouse(QWidget *Widget, QEvent::Type Type, QPoint At)
{
    // Qt reports the buttons held after the event: a release therefore carries none, while a press
    // and a move carry the left one. A move names no changed button of its own.
    const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent Event(Type, QPointF(At), QPointF(Widget->mapToGlobal(At)),
                      Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Held, Qt::NoModifier);
    QApplication::sendEvent(Widget, &Event);
}

// Stands in for a real pointer coming over the widget, since sent mouse events alone produce no
// enter event.
void Enter(QWidget *Widget)
{
    QEnterEvent Event(QPointF(2, 2), QPointF(2, 2), QPointF(Widget->mapToGlobal(QPoint(2, 2))));
    QApplication::sendEvent(Widget, &Event);
}

// A full click at one point. (5, 5) lies inside even the default 23 by 22 button, so the release
// counts as inside.
void Press(QWidget *Widget)
{
    Mouse(Widget, QEvent::MouseButtonPress, QPoint(5, 5));
    Mouse(Widget, QEvent::MouseButtonRelease, QPoint(5, 5));
}

// A glyph strip of Count pictures 16 pixels wide, each filled with its own colour.
QPixmap Strip(int Count)
{
    QPixmap Picture(16 * Count, 16);
    QPainter Painter(&Picture);
    // Hues step by 60 degrees, so a pixel tells which picture was drawn: 0, 60, 120, 180 and 240
    // for pictures 0 to 4.
    for (int I = 0; I < Count; ++I)
        Painter.fillRect(16 * I, 0, 16, 16, QColor::fromHsv(I * 60, 255, 255));
    return Picture;
}

TEST(SpeedButtonLayout, PlacesGlyphAndCaption)
{
    const QSize Button(90, 22);
    const QSize Glyph(16, 16);
    const QSize Caption(44, 14);
    // A margin or spacing of -1 means automatic. With spacing fixed at 4 the margin is (90 - 16 -
    // 4 - 44) / 2 = 13 and the caption starts at 13 + 16 + 4 = 33. With margin 3 the glyph ends at
    // 19, and half of the remaining 27 pixels, rounded down, puts the caption at 19 + 13 = 32. An
    // empty caption takes no spacing: (90 - 16) / 2 = 37.
    const struct {
        const char *Name;
        TButtonLayout Layout;
        int Margin, Spacing;
        QSize Glyph, Caption;
        QPoint ExpectedGlyph, ExpectedCaption;
    } Cases[] = {
        // Automatic margin and spacing share the free 30 pixels in three: 10 before, between and after.
        {"both automatic", blGlyphLeft, -1, -1, Glyph, Caption, {10, 3}, {36, 4}},
        {"automatic margin", blGlyphLeft, -1, 4, Glyph, Caption, {13, 3}, {33, 4}},
        {"automatic spacing", blGlyphLeft, 3, -1, Glyph, Caption, {3, 3}, {32, 4}},
        {"glyph right", blGlyphRight, -1, 4, Glyph, Caption, {61, 3}, {13, 4}},
        {"glyph alone is centred", blGlyphLeft, -1, 4, Glyph, QSize(), {37, 3}, {53, 11}},
        {"glyph alone, both automatic", blGlyphLeft, -1, -1, Glyph, QSize(), {37, 3}, {53, 11}},
    };
    for (const auto &Case : Cases) {
        const TSpeedButtonPlacement P =
            PlaceGlyphAndCaption(Button, Case.Glyph, Case.Caption, Case.Layout, Case.Margin, Case.Spacing);
        EXPECT_EQ(P.Glyph, Case.ExpectedGlyph) << Case.Name;
        EXPECT_EQ(P.Caption, Case.ExpectedCaption) << Case.Name;
    }
    const TSpeedButtonPlacement Auto = PlaceGlyphAndCaption(Button, Glyph, Caption, blGlyphLeft, -1, -1);
    // The right edge gets the same 10 pixels as the left one: 90 - (36 + 44).
    EXPECT_EQ(90 - (Auto.Caption.x() + 44), 10);

    // Top and bottom work along the height.
    const QSize Tall(40, 60);
    // The free height is 60 - 16 - 4 - 14 = 26, so the glyph starts at 13 and the caption at 13 +
    // 16 + 4 = 33. Across the width each is centred by itself: (40 - 16) / 2 = 12 and (40 - 30) /
    // 2 = 5.
    TSpeedButtonPlacement Top = PlaceGlyphAndCaption(Tall, Glyph, QSize(30, 14), blGlyphTop, -1, 4);
    EXPECT_EQ(Top.Glyph, QPoint(12, 13));
    EXPECT_EQ(Top.Caption, QPoint(5, 33));
    // The margin now counts from the bottom edge: 60 - 2 - 16 = 42 for the glyph, then 42 - 4 - 14
    // = 24 for the caption above it.
    TSpeedButtonPlacement Bottom = PlaceGlyphAndCaption(Tall, Glyph, QSize(30, 14), blGlyphBottom, 2, 4);
    EXPECT_EQ(Bottom.Glyph, QPoint(12, 42));
    EXPECT_EQ(Bottom.Caption, QPoint(5, 24));
}

TEST(SpeedButtonLayout, PreferredSize)
{
    // An automatic margin counts as 2 pixels on each side here, giving 68 by 20; the height
    // follows the taller of glyph and caption.
    EXPECT_EQ(PreferredButtonSize({16, 16}, {44, 14}, blGlyphLeft, -1, 4), QSize(2 * 2 + 4 + 16 + 44, 16 + 4));
    EXPECT_EQ(PreferredButtonSize({16, 16}, {44, 14}, blGlyphRight, 3, -1), QSize(6 + 3 + 60, 22));
    EXPECT_EQ(PreferredButtonSize({16, 16}, {44, 14}, blGlyphTop, 1, 2), QSize(44 + 2, 2 + 2 + 16 + 14));
    // Without a caption the spacing of 2 drops out as well, leaving the glyph and its margins: 18
    // by 18.
    EXPECT_EQ(PreferredButtonSize({16, 16}, QSize(), blGlyphBottom, 1, 2), QSize(18, 2 + 16));
}

TEST(SpeedButton, DefaultsAndClampedGlyphCount)
{
    TSpeedButtonEx Button;
    EXPECT_EQ(Button.size(), QSize(23, 22));
    EXPECT_EQ(Button.Margin(), -1);
    EXPECT_EQ(Button.Spacing(), 4);
    EXPECT_TRUE(Button.ShowCaption());
    EXPECT_FALSE(Button.AllowAllUp());
    EXPECT_TRUE(Button.Transparent());
    Button.SetTransparent(false);
    EXPECT_TRUE(Button.Transparent());
    EXPECT_TRUE(Button.autoFillBackground());
    // The count is held within 1 to 5: 0 becomes 1 and 9 becomes 5.
    Button.SetNumGlyphs(0);
    EXPECT_EQ(Button.NumGlyphs(), 1);
    Button.SetNumGlyphs(9);
    EXPECT_EQ(Button.NumGlyphs(), 5);
    // Plug-ins set properties by name.
    EXPECT_TRUE(Button.setProperty("GroupIndex", 3));
    // setProperty returns true only for a property the class declares; an unknown name would
    // merely become a dynamic property and never reach the getter.
    EXPECT_EQ(Button.GroupIndex(), 3);
}

TEST(SpeedButton, OnlyGroupedButtonsGoDownAndOneOfAGroupAtATime)
{
    QWidget Panel;
    auto *Ungrouped = new TSpeedButtonEx(&Panel);
    // A new button belongs to no group, and SetDown(true) is then ignored.
    Ungrouped->SetDown(true);
    EXPECT_FALSE(Ungrouped->Down());

    auto *First = new TSpeedButtonEx(&Panel);
    auto *Second = new TSpeedButtonEx(&Panel);
    auto *OtherGroup = new TSpeedButtonEx(&Panel);
    // A group is the buttons with one index under one parent. Elsewhere shares index 1 but has
    // another parent, so presses in Panel must leave it down.
    QWidget OtherPanel;
    auto *Elsewhere = new TSpeedButtonEx(&OtherPanel);
    for (TSpeedButtonEx *B : {First, Second, Elsewhere})
        B->SetGroupIndex(1);
    OtherGroup->SetGroupIndex(2);
    OtherGroup->SetDown(true);
    Elsewhere->SetDown(true);

    int Clicks = 0;
    // Only Second is counted, so the press of First adds nothing to Clicks.
    QObject::connect(Second, &TSpeedButtonEx::clicked, [&] { ++Clicks; });
    Press(First);
    EXPECT_TRUE(First->Down());
    EXPECT_EQ(First->State(), bsExclusive);
    Press(Second);
    EXPECT_TRUE(Second->Down());
    EXPECT_FALSE(First->Down());
    EXPECT_EQ(First->State(), bsUp);
    EXPECT_TRUE(OtherGroup->Down());
    EXPECT_TRUE(Elsewhere->Down());
    // Pressing the down button again keeps it down, yet it clicks.
    Press(Second);
    EXPECT_TRUE(Second->Down());
    EXPECT_EQ(Clicks, 2);
    // While AllowAllUp is off, code cannot release the group's down button either; only another
    // member going down does that.
    Second->SetDown(false);
    EXPECT_TRUE(Second->Down());

    // AllowAllUp, given to one, reaches its whole group; then the down button can be released.
    Second->SetAllowAllUp(true);
    EXPECT_TRUE(First->AllowAllUp());
    EXPECT_FALSE(OtherGroup->AllowAllUp());
    Press(Second);
    EXPECT_FALSE(Second->Down());
    EXPECT_FALSE(First->Down());
}

TEST(SpeedButton, MouseStatesAndClick)
{
    QWidget Panel;
    auto *Button = new TSpeedButtonEx(&Panel);
    Button->resize(40, 22);
    int Clicks = 0;
    QObject::connect(Button, &TSpeedButtonEx::clicked, [&] { ++Clicks; });
    Enter(Button);
    EXPECT_TRUE(Button->MouseInside());
    EXPECT_EQ(Button->State(), bsHot);
    Mouse(Button, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_EQ(Button->State(), bsDown);
    EXPECT_TRUE(Button->Dragging());
    // x = 60 is beyond the 40 pixel width. The button looks up while the pointer is outside, but
    // the drag goes on, so coming back to x = 20 shows it down again.
    Mouse(Button, QEvent::MouseMove, QPoint(60, 5));
    EXPECT_EQ(Button->State(), bsUp);
    Mouse(Button, QEvent::MouseMove, QPoint(20, 5));
    EXPECT_EQ(Button->State(), bsDown);
    Mouse(Button, QEvent::MouseButtonRelease, QPoint(20, 5));
    // The pointer is still over the button after the release, so it returns to hot and not to up.
    EXPECT_EQ(Button->State(), bsHot);
    EXPECT_EQ(Clicks, 1);

    // Released outside: no click.
    Mouse(Button, QEvent::MouseButtonPress, QPoint(5, 5));
    Mouse(Button, QEvent::MouseMove, QPoint(60, 5));
    Mouse(Button, QEvent::MouseButtonRelease, QPoint(60, 5));
    EXPECT_EQ(Clicks, 1);

    // The hot state ends by a leave event, which has to be sent by hand just as the enter event
    // was.
    QEvent Leave(QEvent::Leave);
    QApplication::sendEvent(Button, &Leave);
    EXPECT_EQ(Button->State(), bsUp);

    Button->setEnabled(false);
    EXPECT_EQ(Button->State(), bsDisabled);
    Press(Button);
    EXPECT_EQ(Clicks, 1);
    Button->setEnabled(true);
    EXPECT_EQ(Button->State(), bsUp);
}

TEST(SpeedButton, GlyphPictureFollowsTheState)
{
    TSpeedButtonEx Button;
    Button.resize(40, 30);
    Button.SetFlat(true);
    Button.SetGlyph(Strip(5));
    // The strip is 80 pixels wide, so five pictures make each glyph 16 wide; the size hint then
    // adds the automatic margin of 2 on each side.
    Button.SetNumGlyphs(5);
    Button.SetGroupIndex(1);
    EXPECT_EQ(Button.sizeHint(), QSize(16 + 4, 16 + 4));
    Button.SetAutoSize(true);
    EXPECT_EQ(Button.size(), QSize(20, 20));
    // AutoSize has shrunk the button to 20 by 20. It is switched off before the button gets back
    // the 40 by 30 that the sample point below is worked out from.
    Button.SetAutoSize(false);
    Button.resize(40, 30);
    // The glyph is centred: 12 pixels from the left, 7 from the top, and moved by one pixel while pressed.
    const auto ColourAtGlyph = [&](QPoint Offset = {}) {
        // Samples the middle of the glyph, 8 pixels in from its edges. Each call grabs the button
        // anew, so it sees the current state.
        return Button.grab().toImage().pixelColor(QPoint(12 + 8, 7 + 8) + Offset).rgb();
    };
    EXPECT_EQ(ColourAtGlyph(), QColor::fromHsv(0, 255, 255).rgb());
    Enter(&Button);
    // The hues give the order of the strip: up, disabled (60), pressed (120), held down in a group
    // (180), hot (240).
    EXPECT_EQ(ColourAtGlyph(), QColor::fromHsv(240, 255, 255).rgb());
    Mouse(&Button, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_EQ(ColourAtGlyph(QPoint(1, 1)), QColor::fromHsv(120, 255, 255).rgb());
    Mouse(&Button, QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_EQ(ColourAtGlyph(QPoint(1, 1)), QColor::fromHsv(180, 255, 255).rgb());
    // Needed before SetDown(false), which a group without AllowAllUp ignores.
    Button.SetAllowAllUp(true);
    Button.SetDown(false);
    Button.setEnabled(false);
    EXPECT_EQ(ColourAtGlyph(), QColor::fromHsv(60, 255, 255).rgb());

    // With one picture the disabled look is made from it; the other states use it as it is.
    Button.SetGlyph(Strip(1));
    Button.SetNumGlyphs(1);
    EXPECT_NE(ColourAtGlyph(), QColor::fromHsv(0, 255, 255).rgb());
    Button.setEnabled(true);
    EXPECT_EQ(ColourAtGlyph(), QColor::fromHsv(0, 255, 255).rgb());
}

TEST(SpeedButton, AcceleratorTogglesAndClicks)
{
    QWidget Panel;
    auto *Button = new TSpeedButtonEx(&Panel);
    Button->SetCaption("&Печать");
    Button->SetGroupIndex(4);
    Button->SetAllowAllUp(true);
    int Clicks = 0;
    QObject::connect(Button, &TSpeedButtonEx::clicked, [&] { ++Clicks; });
    auto *Accelerator = Button->findChild<QShortcut *>();
    ASSERT_NE(Accelerator, nullptr);
    // Checked first because two empty key sequences would also compare equal below.
    EXPECT_FALSE(Accelerator->key().isEmpty());
    EXPECT_EQ(Accelerator->key(), QKeySequence::mnemonic("&Печать"));
    // Emitting the signal directly needs no shown window or keyboard focus, which a real key press
    // would.
    emit Accelerator->activated();
    EXPECT_TRUE(Button->Down());
    EXPECT_EQ(Clicks, 1);
    Button->setEnabled(false);
    // The direct signal arrives even though the button is disabled, so the button itself has to
    // refuse it.
    emit Accelerator->activated();
    EXPECT_EQ(Clicks, 1);
}

TEST(SpeedButton, ActionLink)
{
    QWidget Panel;
    // Locals are destroyed in reverse order, so the actions go before Panel and the buttons it
    // owns: the buttons outlive the actions they are linked to.
    QAction Action("Обновить каталог");
    QPixmap Picture(24, 24);
    Picture.fill(Qt::green);
    Action.setIcon(QIcon(Picture));
    Action.setToolTip("Загрузить обновление");
    int Triggered = 0;
    QObject::connect(&Action, &QAction::triggered, [&] { ++Triggered; });

    auto *Button = new TSpeedButtonEx(&Panel);
    Button->SetAction(&Action);
    EXPECT_EQ(Button->Caption(), "Обновить каталог");
    EXPECT_EQ(Button->toolTip(), "Загрузить обновление");
    EXPECT_EQ(Button->Glyph().toImage().pixelColor(5, 5), QColor(Qt::green));
    Press(Button);
    EXPECT_EQ(Triggered, 1);
    Action.setEnabled(false);
    EXPECT_FALSE(Button->isEnabled());
    Action.setEnabled(true);

    // A button that has its own glyph keeps it.
    auto *Own = new TSpeedButtonEx(&Panel);
    // The glyph has to be set before the action is linked, so that SetAction finds one already
    // there.
    Own->SetGlyph(Strip(1));
    Own->SetAction(&Action);
    EXPECT_EQ(Own->Glyph().toImage().pixelColor(5, 5).rgb(), QColor::fromHsv(0, 255, 255).rgb());

    // Group index and checked state of a grouped action that may be released.
    QAction Toggle("Склад");
    // Qt ignores setChecked on an action that is not checkable.
    Toggle.setCheckable(true);
    // QAction has no such property, so this makes a dynamic one, which the button picks up when it
    // is linked.
    Toggle.setProperty("GroupIndex", 7);
    auto *Linked = new TSpeedButtonEx(&Panel);
    Linked->SetAction(&Toggle);
    EXPECT_EQ(Linked->GroupIndex(), 7);
    // Without this the button could not follow setChecked(false) below, as it would be the last
    // one down in its group.
    Linked->SetAllowAllUp(true);
    Toggle.setChecked(true);
    EXPECT_TRUE(Linked->Down());
    Toggle.setChecked(false);
    EXPECT_FALSE(Linked->Down());
    // Pressing the button checks the action.
    int Executed = 0;
    // QAction emits triggered when it is activated, not on setChecked, so this counts the two
    // presses alone.
    QObject::connect(&Toggle, &QAction::triggered, [&] { ++Executed; });
    Press(Linked);
    EXPECT_TRUE(Linked->Down());
    EXPECT_TRUE(Toggle.isChecked());
    Press(Linked);
    EXPECT_FALSE(Toggle.isChecked());
    EXPECT_EQ(Executed, 2);
    // A dynamic property changed after linking must reach the button too; QObject announces it by
    // an event, not a signal.
    Toggle.setProperty("GroupIndex", 8);
    EXPECT_EQ(Linked->GroupIndex(), 8);
}

} // namespace
