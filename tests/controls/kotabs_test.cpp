// Tab strip: tab width and rectangles, hit test, adding and removing tabs, the mouse (clicks, close buttons, plus tab,
// menu arrow, double and middle clicks, right click), drag reordering, moving a tab between strips, mini-HTML
// captions and the draw events.
#include "controls/KoTabs.h"
#include "controls/uImageList.h"
#include "support/watchedfiles.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <gtest/gtest.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString &Text, std::ostream *Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace
{

// Sends one mouse event straight to the widget, which has handled it when the call returns. The
// tests put their gestures together from such events.
void Mouse(QWidget *Widget, QEvent::Type Type, QPoint At, Qt::MouseButton Button = Qt::LeftButton)
{
    // Held is the button state after the event, as Qt defines it: a release no longer contains its
    // button. Moves are sent without a held button even during a drag, so the strip has to
    // remember the press itself.
    const Qt::MouseButtons Held =
        Type == QEvent::MouseButtonRelease || Type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(Button);
    // Qt gives NoButton as the cause of a move, whatever Button says.
    QMouseEvent Event(Type, QPointF(At), QPointF(Widget->mapToGlobal(At)),
                      Type == QEvent::MouseMove ? Qt::NoButton : Button, Held, Qt::NoModifier);
    QApplication::sendEvent(Widget, &Event);
}

// Press and release at the same point, so the strip never sees a move that could start a drag.
void Click(QWidget *Widget, QPoint At, Qt::MouseButton Button = Qt::LeftButton)
{
    Mouse(Widget, QEvent::MouseButtonPress, At, Button);
    Mouse(Widget, QEvent::MouseButtonRelease, At, Button);
}

// Follows Qt's order for a double click: press, release, double click, release. The strip
// therefore handles a full single click first, which shows in the events that MouseTable expects.
void DoubleClick(QWidget *Widget, QPoint At)
{
    Click(Widget, At);
    Mouse(Widget, QEvent::MouseButtonDblClick, At);
    Mouse(Widget, QEvent::MouseButtonRelease, At);
}

// The strip's callbacks append short texts to Events, so comparing that list checks which events
// came, their arguments and their order in one step.
class TabStrip : public ::testing::Test
{
protected:
    TabStrip()
    {
        // Parent owns the strip and deletes it together with the fixture.
        Tabs = new TKoTabs(&Parent);
        // The fixed pixel positions in the tests below are worked out for this size.
        Tabs->resize(700, 35);
        // The index is read from the strip during the call, so "click 2" also proves that tab 2
        // was already active when the event came.
        Tabs->OnTabClick = [this](TKoTabs *) { Events << QString("click %1").arg(Tabs->TabIndex()); };
        // An added tab is reported with From = -1 and a removed one with To = -1; both values are
        // 0 or more only for a real move.
        Tabs->OnTabMove = [this](TKoTabs *, int From, int To) { Events << QString("move %1 %2").arg(From).arg(To); };
        Tabs->OnTabEmpty = [this](TKoTabs *) { Events << "empty"; };
    }
    // Captions count from 1 and indexes from 0, so index 0 holds "Вкладка 1". The events of adding
    // are dropped, and a test starts with an empty list.
    void Fill(int Count)
    {
        for (int I = 0; I < Count; ++I)
            Tabs->AddTab(-1, QString("Вкладка %1").arg(I + 1));
        Events.clear();
    }
    QPoint Centre(int Index) { return Tabs->TabRect(Index).center(); }
    // Measured at run time because the width depends on the fonts of the machine.
    int PlusTextWidth() const { return QFontMetrics(Tabs->font()).horizontalAdvance(" + "); }

    QWidget Parent;
    TKoTabs *Tabs;
    QStringList Events;
};

TEST_F(TabStrip, StartsWithItsDefaults)
{
    TKoTabs Fresh;
    EXPECT_EQ(Fresh.size(), QSize(400, 35));
    EXPECT_EQ(Fresh.font().family(), "Tahoma");
    EXPECT_EQ(Fresh.font().pointSize(), 8);
    EXPECT_EQ(QColorToHTMLColor(Fresh.palette().color(QPalette::WindowText)), 0xE0E0E0u);
    EXPECT_EQ(Fresh.TabCount(), 0);
    // The index is 0 even without tabs, so it does not prove that a tab exists; TabCount() does.
    EXPECT_EQ(Fresh.TabIndex(), 0);
    EXPECT_EQ(Fresh.IndexUnderMouse(), -1);
}

TEST_F(TabStrip, TabWidthShareTheRoomWithinTheLimits)
{
    Fill(5);
    const int Plus = PlusTextWidth() + 2 * 6 + 5;
    // The tabs share what the plus tab, the indents and the menu arrow leave, rounded down and at
    // most 130 each. With a plus text 14 pixels wide, Plus is 31 and each tab gets (700 - 31 - 34)
    // / 5 = 127.
    const int Expected = std::min(130, (700 - Plus - 10 - 0 - 4 - 20) / 5);
    EXPECT_EQ(Tabs->TabWidth(), Expected);
    // Tab i starts after the initial indent, the slope and the tabs before it.
    for (int I = 0; I < 5; ++I) {
        EXPECT_EQ(Tabs->TabRect(I), QRect(4 + 5 + I * Expected, 5, Expected, 24)) << I;
    }
    // The plus tab starts where a sixth tab would start.
    EXPECT_EQ(Tabs->PlusRect(), QRect(4 + 5 + 5 * Expected, 5, PlusTextWidth() + 12 + 10, 24));
    // The arrow takes the last 20 pixels of the strip: 700 - 20 = 680.
    EXPECT_EQ(Tabs->MenuArrowRect(), QRect(680, 5, 20, 24));

    // Few tabs are capped at the largest width; too many keep the smallest width and run past the edge.
    TKoTabs Narrow;
    Narrow.resize(300, 35);
    Narrow.TabWidthMin = 120;
    for (int I = 0; I < 5; ++I)
        Narrow.AddTab(-1, "x");
    // Five tabs of 120 need 600 pixels and the strip has 300, but the minimum wins. The last tab
    // starts at 9 + 4 * 120 = 489, outside the strip.
    EXPECT_EQ(Narrow.TabWidth(), 120);
    EXPECT_GT(Narrow.TabRect(4).left(), Narrow.width());
    Narrow.ClearTabs();
    Narrow.AddTab(-1, "x");
    // One tab alone would have far more room than 130, so the upper limit applies.
    EXPECT_EQ(Narrow.TabWidth(), 130);
}

// Tabs as wide as their captions: with room, every caption shows whole; without it, the short captions stay whole
// and the long ones share the rest, drawn elided with the whole caption as their tool tip.
TEST_F(TabStrip, TabsAsWideAsTheirCaptionsElideOnlyWhenTheRoomIsShort)
{
    // With the plus tab, menu arrow and close buttons off, the captions alone decide how the room
    // is shared.
    Tabs->TabWidthByCaption = true;
    Tabs->TabShowPlus = false;
    Tabs->TabShowMenu = false;
    Tabs->TabShowClose = 0;
    Tabs->TabWidthMin = 20;
    Tabs->TabWidthMax = 400;
    for (const char *Caption : {"Описание", "<b>Сопутствующие товары</b>", "Характеристики", "Похожие товары"})
        Tabs->AddTab(-1, QString::fromUtf8(Caption));
    // True when the caption, measured without a limit, fits the area it is drawn in, so that
    // nothing is elided.
    auto Fits = [this](int I) { return Tabs->CaptionWidth(I) <= Tabs->CaptionArea(I).width(); };
    for (const int Width : {700, 340}) {
        SCOPED_TRACE(Width);
        Tabs->resize(Width, 35);
        // The tabs follow each other without gaps or overlaps, and a click reaches the tab under it.
        for (int I = 1; I < Tabs->TabCount(); ++I)
            EXPECT_EQ(Tabs->TabRect(I).left(), Tabs->TabRect(I - 1).right() + 1);
        // The centre is worked out anew for each width, because these tabs differ in size and move
        // when the strip is resized.
        for (int I = 0; I < Tabs->TabCount(); ++I)
            EXPECT_EQ(Tabs->HitTest(Centre(I)), I);
        // Even in the narrow strip the last tab ends inside. This works because the minimum was
        // set to 20; a larger minimum could push the tabs past the edge.
        EXPECT_LE(Tabs->TabRect(3).right(), Width);
    }
    // The loop ended at 340 pixels, so the wide layout has to be restored first.
    Tabs->resize(700, 35);
    for (int I = 0; I < Tabs->TabCount(); ++I) {
        EXPECT_TRUE(Fits(I)) << I;
        EXPECT_TRUE(Tabs->TabToolTip(I).isEmpty()) << I;
    }
    // The first caption is shorter than the second, so its tab is narrower; tabs of equal width
    // would fail here.
    EXPECT_LT(Tabs->TabRect(0).width(), Tabs->TabRect(1).width());

    Tabs->resize(340, 35);
    EXPECT_TRUE(Fits(0)); // the shortest keeps its width
    EXPECT_FALSE(Fits(1));
    // The tool tip has the text without the <b> tags.
    EXPECT_EQ(Tabs->TabToolTip(1), "Сопутствующие товары");
    // The mouse resting on the elided tab shows its whole caption; on a whole one, nothing.
    QHelpEvent Over(QEvent::ToolTip, Centre(1), Tabs->mapToGlobal(Centre(1)));
    // Sending the help event directly stands for the mouse resting on the tab and avoids the usual
    // delay.
    QApplication::sendEvent(Tabs, &Over);
    EXPECT_EQ(QToolTip::text(), "Сопутствующие товары");
    QToolTip::hideText();
    QHelpEvent Whole(QEvent::ToolTip, Centre(0), Tabs->mapToGlobal(Centre(0)));
    QApplication::sendEvent(Tabs, &Whole);
    // Qt may hide a tool tip with a short delay, so the text of the first one can still be there.
    // The check therefore asks only that the whole tab's caption is not shown.
    EXPECT_NE(QToolTip::text(), "Описание");
}

// A caption is mini-HTML, so a tab named by the user or the catalog holds markup characters escaped. The tool tip of an
// elided caption shows them as text, and Qt never reads the picture such markup names.
TEST_F(TabStrip, AToolTipShowsAnEscapedCaptionAsText)
{
    // The probe supplies markup that names a picture and can tell whether that picture was opened.
    TProbePicture Probe;
    ASSERT_TRUE(Probe.Valid());
    const QString Caption = Probe.Markup() + " Сопутствующие товары";
    // The cap makes the tab too narrow for the caption. Without eliding there would be no tool tip
    // to test.
    Tabs->TabWidthMax = 80;
    Tabs->AddTab(-1, Caption.toHtmlEscaped());
    ASSERT_FALSE(Tabs->TabToolTip(0).isEmpty());
    QHelpEvent Over(QEvent::ToolTip, Centre(0), Tabs->mapToGlobal(Centre(0)));
    QApplication::sendEvent(Tabs, &Over);
    // Fatal, because the checks below mean nothing if no tool tip came up: an unread picture would
    // then be no proof.
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_FALSE(Probe.Opened());
    // The tool tip shows the text as it was before escaping, markup characters included.
    EXPECT_EQ(ShownToolTipText(), Caption);
    QToolTip::hideText();
}

TEST_F(TabStrip, CloseButtonSitsAtTheRightOfWideEnoughTabs)
{
    Fill(3);
    const QRect Tab = Tabs->TabRect(1);
    // x + width is used because QRect::right() is one less than the real edge.
    const int Right = Tab.x() + Tab.width();
    // Tab 1 spans x 139 to 268, so Right is 269 and the 12 x 12 button starts at 248. Its top is
    // 17 - 6 + 1 = 12.
    EXPECT_EQ(Tabs->CloseButtonRect(1), QRect(Right - 5 - 10 - 6, (5 + 29) / 2 - 6 + 1, 12, 12));
    EXPECT_TRUE(Tabs->CloseButtonShown(1));
    // With 2 only the active tab has a button, which is tab 0 here. With 1 inactive tabs have one
    // too, if they are wide enough.
    Tabs->TabShowClose = 2;
    EXPECT_FALSE(Tabs->CloseButtonShown(1));
    EXPECT_TRUE(Tabs->CloseButtonShown(0));
    Tabs->TabShowClose = 1;
    Tabs->resize(200, 35); // 54-pixel tabs
    EXPECT_LT(Tabs->TabWidth(), 55);
    // Tab 0 is active, yet its width alone is enough to hide the button.
    EXPECT_FALSE(Tabs->CloseButtonShown(0));
}

TEST_F(TabStrip, HitTestFindsTabsPlusAndMenuArrow)
{
    Fill(3);
    // Both rectangles are taken while the plus tab is shown; the last check uses the stored one
    // after the plus tab is switched off.
    const QRect Plus = Tabs->PlusRect();
    const QRect Last = Tabs->TabRect(2);
    // A hit is a tab index from 0 up, -2 for the plus tab, -3 for the menu arrow and -1 for
    // nothing. Tabs cover rows 5 to 28, so rows 2 and 30 miss them, and x = 2 lies before the
    // first tab at 9.
    const struct {
        QPoint At;
        int Expected;
    } Cases[] = {
        {Centre(0), 0},
        {Centre(2), 2},
        {Tabs->TabRect(1).topLeft(), 1},
        {QPoint(Last.x() + Last.width() - 1, Last.y() + 5), 2},
        {QPoint(Centre(1).x(), 2), -1},  // above the tabs
        {QPoint(Centre(1).x(), 30), -1}, // below them
        {Plus.center(), -2},
        {QPoint(Plus.x() + Plus.width() + 5, 10), -1},
        {QPoint(690, 10), -3},
        {QPoint(2, 10), -1},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(Tabs->HitTest(Case.At), Case.Expected) << Case.At.x() << "," << Case.At.y();
    Tabs->TabShowMenu = false;
    Tabs->TabShowPlus = false;
    EXPECT_EQ(Tabs->HitTest(QPoint(690, 10)), -1);
    EXPECT_EQ(Tabs->HitTest(Plus.center()), -1);
}

TEST_F(TabStrip, AddingTabs)
{
    EXPECT_EQ(Tabs->AddTab(-1, "A"), 0);
    // An index past the end appends like -1, and the result is the place the tab really got.
    EXPECT_EQ(Tabs->AddTab(7, "C"), 1);
    // Inserting at 1 pushes "C" to index 2.
    EXPECT_EQ(Tabs->AddTab(1, "B"), 1);
    EXPECT_EQ(Events, QStringList({"move -1 0", "move -1 1", "move -1 1"}));
    EXPECT_EQ(Tabs->GetTabData(1)->Caption, "B");
    EXPECT_EQ(Tabs->GetTabData(2)->Caption, "C");
    EXPECT_EQ(Tabs->GetTabData(3), nullptr);
    EXPECT_EQ(Tabs->GetTabData(-1), nullptr);
    // Adding a tab does not activate it, not even when it is inserted next to the active one.
    EXPECT_EQ(Tabs->TabIndex(), 0);
    Events.clear();
    // Three tabs have the indexes 0 to 2, so 3 is ignored: the active tab stays and no event
    // comes.
    Tabs->SetTabIndex(3);
    EXPECT_EQ(Tabs->TabIndex(), 0);
    EXPECT_TRUE(Events.isEmpty());
}

TEST_F(TabStrip, RemovingTabsChoosesTheNextActiveTab)
{
    // When the active tab goes, the one after it takes its index, or the one before it if it was
    // the last. Removing a tab before the active one lowers the active index by 1. These cases
    // report a click before the move; removing a tab after the active one reports only the move.
    const struct {
        const char *Name;
        int Active;
        int Removed;
        int ExpectedActive;
        QStringList ExpectedEvents;
    } Cases[] = {
        {"active last", 2, 2, 1, {"click 1", "move 2 -1"}},   {"active first", 0, 0, 0, {"click 0", "move 0 -1"}},
        {"active middle", 1, 1, 1, {"click 1", "move 1 -1"}}, {"before the active", 2, 0, 1, {"click 1", "move 0 -1"}},
        {"after the active", 0, 2, 0, {"move 2 -1"}},         {"invalid", 1, 5, 1, {}},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Tabs->ClearTabs();
        Fill(3);
        Tabs->SetTabIndex(Case.Active);
        // The caption expected on the active tab afterwards: the next tab if the active one goes,
        // otherwise the active tab itself. With 2 removed from 0, 1, 2 the expression wraps to tab
        // 0, which is wrong, so that case is left out of the check below.
        const QString Kept =
            Tabs->GetTabData(Case.Active == Case.Removed ? (Case.Removed + 1) % 3 : Case.Active)->Caption;
        Events.clear();
        // The result is true for the invalid index 5 too: nothing is removed, but a run over
        // several tabs may go on.
        EXPECT_TRUE(Tabs->RemoveTab(Case.Removed, false, false));
        EXPECT_EQ(Tabs->TabIndex(), Case.ExpectedActive);
        EXPECT_EQ(Events, Case.ExpectedEvents);
        if (Case.Removed < 3 && !(Case.Active == 2 && Case.Removed == 2))
            EXPECT_EQ(Tabs->GetTabData(Tabs->TabIndex())->Caption, Kept);
    }
    Tabs->ClearTabs();
    Fill(1);
    Tabs->RemoveTab(0, false, false);
    // When no tab is left there is nothing to activate, so "empty" comes in place of the click.
    EXPECT_EQ(Events, QStringList({"empty", "move 0 -1"}));
}

TEST_F(TabStrip, CloseEventMayKeepTheTabOrStopTheRun)
{
    Fill(3);
    bool CanClose = true, CanContinue = true;
    QList<int> Asked;
    // The handler reads CanClose and CanContinue by reference, so the test changes its answers
    // between calls without setting it again. Close arrives as true, which means that a handler
    // that does nothing lets the tab go.
    Tabs->OnTabClose = [&](TKoTabs *, int Index, bool &Close, bool &Continue) {
        Asked << Index;
        EXPECT_TRUE(Close);
        Close = CanClose;
        Continue = CanContinue;
    };
    CanClose = false;
    // The handler refuses this tab, but the result stays true: keeping one tab does not stop a run
    // over the others.
    EXPECT_TRUE(Tabs->RemoveTab(1, true, true));
    EXPECT_EQ(Tabs->TabCount(), 3);
    CanClose = true;
    CanContinue = false;
    // Stopping the run also keeps the tab, even though Close was left true.
    EXPECT_FALSE(Tabs->RemoveTab(1, true, true));
    EXPECT_EQ(Tabs->TabCount(), 3);
    // Without AllowCancel the run cannot be stopped.
    EXPECT_TRUE(Tabs->RemoveTab(1, true, false));
    EXPECT_EQ(Tabs->TabCount(), 2);
    // Without the event nobody is asked.
    Tabs->RemoveTab(0, false, true);
    // Three entries for four calls: the last call passed false for asking, so the handler was not
    // called.
    EXPECT_EQ(Asked, QList<int>({1, 1, 1}));
}

TEST_F(TabStrip, MouseTable)
{
    // Setup changes the strip's options and may be empty; Act performs the mouse gesture. Each
    // case starts with three tabs, tab 0 active and no recorded events.
    struct TCase {
        const char *Name;
        std::function<void(TKoTabs *)> Setup;
        std::function<void(TKoTabs *)> Act;
        int ExpectedCount;
        int ExpectedActive;
        QStringList ExpectedEvents;
    };
    // A press on a close button reports no click and leaves the active tab alone. In the
    // double-click case the first "click 1" comes from the single click, the second with the
    // double click, and the third from the removal, when the next tab takes index 1.
    const std::vector<TCase> Cases = {
        {"left click selects", nullptr, [this](TKoTabs *T) { Click(T, Centre(2)); }, 3, 2, {"click 2"}},
        {"right click selects and reports", // tab 1 spans x 139 to 268
         nullptr,
         [](TKoTabs *T) { Click(T, QPoint(200, 16), Qt::RightButton); },
         3,
         1,
         {"click 1", "right 200 16 1"}},
        {"close button closes",
         nullptr,
         [](TKoTabs *T) { Click(T, T->CloseButtonRect(1).center()); },
         2,
         0,
         {"close 1", "move 1 -1"}},
        {"close button kept by handler",
         [](TKoTabs *T) { T->OnTabClose = [](TKoTabs *, int, bool &CanClose, bool &) { CanClose = false; }; },
         [](TKoTabs *T) { Click(T, T->CloseButtonRect(1).center()); },
         3,
         0,
         {}},
        {"plus tab", nullptr, [](TKoTabs *T) { Click(T, T->PlusRect().center()); }, 3, 0, {"plus"}},
        {"middle click does nothing by default",
         nullptr,
         [this](TKoTabs *T) { Click(T, Centre(2), Qt::MiddleButton); },
         3,
         0,
         {}},
        {"middle click closes when asked",
         [](TKoTabs *T) { T->TabMiddleClickClose = true; },
         [this](TKoTabs *T) { Click(T, Centre(2), Qt::MiddleButton); },
         2,
         0,
         {"close 2", "move 2 -1"}},
        {"double click closes",
         nullptr,
         [this](TKoTabs *T) { DoubleClick(T, Centre(1)); },
         2,
         1,
         {"click 1", "click 1", "close 1", "click 1", "move 1 -1"}},
        {"double click on empty space is the plus tab when asked",
         [](TKoTabs *T) { T->TabDoubleClickPlus = true; },
         [](TKoTabs *T) { DoubleClick(T, QPoint(600, 10)); },
         3,
         0,
         {"plus"}},
        {"double click on empty space does nothing by default",
         nullptr,
         [](TKoTabs *T) { DoubleClick(T, QPoint(600, 10)); },
         3,
         0,
         {}},
        {"hover reports the tab",
         nullptr,
         [this](TKoTabs *T) {
             Mouse(T, QEvent::MouseMove, Centre(2));
             EXPECT_EQ(T->IndexUnderMouse(), 2);
             // Leaving resets the index to -1 but is not reported, so the list holds only "over
             // 2".
             QEvent Leave(QEvent::Leave);
             QApplication::sendEvent(T, &Leave);
             EXPECT_EQ(T->IndexUnderMouse(), -1);
         },
         3,
         0,
         {"over 2"}},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Tabs->ClearTabs();
        // Set again for each case, because one case replaces this handler with its own; the two
        // options below are reset for the same reason.
        Tabs->OnTabClose = [this](TKoTabs *, int Index, bool &, bool &) { Events << QString("close %1").arg(Index); };
        Tabs->OnTabPlusClick = [this](TKoTabs *) { Events << "plus"; };
        Tabs->OnTabRightClick = [this](TKoTabs *, int X, int Y, int Index) {
            Events << QString("right %1 %2 %3").arg(X).arg(Y).arg(Index);
        };
        Tabs->OnTabOver = [this](TKoTabs *, int Index) { Events << QString("over %1").arg(Index); };
        Tabs->TabMiddleClickClose = false;
        Tabs->TabDoubleClickPlus = false;
        Fill(3);
        Tabs->SetTabIndex(0);
        Events.clear();
        // Calling an empty std::function would throw, so cases without preparation are skipped
        // here.
        if (Case.Setup)
            Case.Setup(Tabs);
        Case.Act(Tabs);
        EXPECT_EQ(Tabs->TabCount(), Case.ExpectedCount);
        EXPECT_EQ(Tabs->TabIndex(), Case.ExpectedActive);
        EXPECT_EQ(Events, Case.ExpectedEvents);
    }
}

TEST_F(TabStrip, MenuArrowListsTheTabsWithoutTags)
{
    Tabs->AddTab(-1, "<b>Корзина</b> (3)");
    Tabs->AddTab(-1, "Заказ &amp; счёт");
    Tabs->AddTab(-1, "<font color=\"clred\">Третья</font>");
    Tabs->SetTabIndex(1);
    bool Asked = false;
    Tabs->OnTabMenu = [&](TKoTabs *, bool &CanShow) {
        Asked = true;
        EXPECT_TRUE(CanShow);
    };
    Parent.show();
    Click(Tabs, Tabs->MenuArrowRect().center());
    EXPECT_TRUE(Asked);
    // The click has returned while the menu is still open, so opening it does not block and the
    // test can look at its entries.
    QMenu *Menu = Tabs->TabMenu();
    ASSERT_NE(Menu, nullptr);
    QStringList Items;
    for (QAction *Item : Menu->actions())
        Items << Item->text() + (Item->isChecked() ? " [x]" : "");
    // The menu shows plain text: tags are dropped and &amp; becomes &. That is doubled because a
    // single & marks a shortcut letter in Qt menus. The active tab has the check mark.
    EXPECT_EQ(Items, QStringList({"Корзина (3)", "Заказ && счёт [x]", "Третья"}));
    // Triggering the action stands for choosing the entry, which activates the tab with the same
    // index.
    Menu->actions().at(2)->trigger();
    EXPECT_EQ(Tabs->TabIndex(), 2);
    Menu->close();

    // The handler may refuse; and without tabs nothing opens.
    Tabs->OnTabMenu = [](TKoTabs *, bool &CanShow) { CanShow = false; };
    Click(Tabs, Tabs->MenuArrowRect().center());
    // Menu is the pointer from the first opening, so the menu object has to outlive its closing.
    EXPECT_FALSE(Menu->isVisible());
}

TEST_F(TabStrip, DraggingMovesTheActiveTab)
{
    Fill(4);
    Tabs->TabDragOutEnabled = false;
    Parent.show();
    const QPoint Start = Centre(0);
    Mouse(Tabs, QEvent::MouseButtonPress, Start);
    // A drag starts only when the pointer is more than 10 pixels from the press: 10 is still a
    // click, 11 is a drag.
    Mouse(Tabs, QEvent::MouseMove, Start + QPoint(10, 0));
    EXPECT_FALSE(Tabs->Dragging());
    Mouse(Tabs, QEvent::MouseMove, Start + QPoint(11, 0));
    EXPECT_TRUE(Tabs->Dragging());
    Mouse(Tabs, QEvent::MouseMove, Centre(2));
    EXPECT_EQ(Tabs->DropIndex(), 2);

    // The drop mark stands at the right edge of the drop tab, which lies after the active one.
    const QImage Image = Tabs->grab().toImage();
    const QRect Drop = Tabs->TabRect(2);
    EXPECT_EQ(Image.pixelColor(Drop.x() + Drop.width(), Drop.center().y()), HTMLColorToQColor(0x6060E0));

    Mouse(Tabs, QEvent::MouseButtonRelease, Centre(2));
    EXPECT_FALSE(Tabs->Dragging());
    EXPECT_EQ(Tabs->GetTabData(2)->Caption, "Вкладка 1");
    EXPECT_EQ(Tabs->GetTabData(0)->Caption, "Вкладка 2");
    // The active index follows the dragged tab to its new place.
    EXPECT_EQ(Tabs->TabIndex(), 2);
    // The click comes from the press, before any drag. The move itself reports no second click
    // although the active index changes.
    EXPECT_EQ(Events, QStringList({"click 0", "move 0 2"}));

    // Released on no tab: the active tab goes last. A short move only clicks.
    Events.clear();
    Mouse(Tabs, QEvent::MouseButtonPress, Centre(2));
    // Vertical distance starts a drag as well.
    Mouse(Tabs, QEvent::MouseMove, Centre(2) + QPoint(0, 20));
    // Row 30 is below the tabs, so no tab is hit and the dragged one goes to the end, index 3.
    Mouse(Tabs, QEvent::MouseButtonRelease, QPoint(650, 30));
    EXPECT_EQ(Tabs->GetTabData(3)->Caption, "Вкладка 1");
    Events.clear();
    Mouse(Tabs, QEvent::MouseButtonPress, Centre(1));
    // Four pixels each way stay under the limit, so the release moves nothing.
    Mouse(Tabs, QEvent::MouseMove, Centre(1) + QPoint(4, 4));
    Mouse(Tabs, QEvent::MouseButtonRelease, Centre(1) + QPoint(4, 4));
    EXPECT_EQ(Events, QStringList({"click 1"}));

    // Dragging can be switched off.
    Tabs->TabDragEnabled = false;
    Mouse(Tabs, QEvent::MouseButtonPress, Centre(1));
    Mouse(Tabs, QEvent::MouseMove, Centre(3));
    EXPECT_FALSE(Tabs->Dragging());
    Mouse(Tabs, QEvent::MouseButtonRelease, Centre(3));
    // After the two moves above the order is 2, 3, 4, 1, so index 1 holds "Вкладка 3" and this
    // gesture has not changed it.
    EXPECT_EQ(Tabs->GetTabData(1)->Caption, "Вкладка 3");
}

TEST_F(TabStrip, TabMovesIntoAnotherStripWithItsPage)
{
    Fill(2);
    auto *PageParent = new QWidget(&Parent);
    // The strip gets a parent of its own, different from the target's, so that the page's change
    // of parent can be seen.
    Tabs->setParent(PageParent);
    auto *Page = new QWidget(PageParent);
    Tabs->AddTab(-1, "Страница", Page, true, 0x00FF00);
    // DropTabFrom() takes the source's active tab, so the one with the page has to be active.
    Tabs->SetTabIndex(2);

    auto *OtherParent = new QWidget(&Parent);
    auto *Other = new TKoTabs(OtherParent);
    Other->resize(700, 35);
    Other->AddTab(-1, "Своя 1");
    Other->AddTab(-1, "Своя 2");
    EXPECT_TRUE(Other->AcceptsTabFrom(Tabs));
    Events.clear();
    Other->DropTabFrom(Tabs, Other->TabRect(1).center());
    ASSERT_EQ(Other->TabCount(), 3);
    // Points at data held by the target strip, so it is read before that strip's tabs change
    // again.
    const TKoTabData *Moved = Other->GetTabData(1);
    EXPECT_EQ(Moved->Caption, "Страница");
    // The same widget moves over; only its parent changes, to the parent of the strip that took
    // it.
    EXPECT_EQ(Moved->Object, Page);
    EXPECT_TRUE(Moved->Modified);
    EXPECT_EQ(Moved->Color, 0x00FF00u);
    EXPECT_EQ(Other->TabIndex(), 1);
    EXPECT_EQ(Page->parentWidget(), OtherParent);
    EXPECT_EQ(Tabs->TabCount(), 2);
    // The source closed its tab without asking anybody.
    EXPECT_EQ(Events, QStringList({"click 1", "move 2 -1"}));

    // Dropped on no tab it is appended; a strip that gives no tabs away takes none.
    Other->DropTabFrom(Tabs, QPoint(650, 30));
    // The source's active tab is now "Вкладка 2", left at index 1 by the first move.
    EXPECT_EQ(Other->GetTabData(3)->Caption, "Вкладка 2");
    Other->TabDragOutEnabled = false;
    EXPECT_FALSE(Other->AcceptsTabFrom(Tabs));
    EXPECT_FALSE(Other->AcceptsTabFrom(nullptr));
}

TEST_F(TabStrip, CaptionsAreMiniHtmlWithModifiedMarkAndNumber)
{
    Tabs->TabNumPrefix = "%d. ";
    Tabs->AddTab(-1, "Заказ");
    Tabs->AddTab(-1, "Корзина", nullptr, true);
    EXPECT_EQ(Tabs->TabCaptionText(0), "1. Заказ");
    // Numbers count from 1, and the mark of a modified tab stands before the number.
    EXPECT_EQ(Tabs->TabCaptionText(1), "*2. Корзина");
    Tabs->TabNumPrefix = "%s%%%x";
    // %s gives the number just as %d does. The rest, %%%x, comes out as %%x, which fits %% giving
    // one percent sign and the unknown %x staying as written.
    EXPECT_EQ(Tabs->TabCaptionText(0), "1%%xЗаказ");

    // A bold word and a count in normal weight: the word is drawn as the bold word alone, the count differs from
    // the same text drawn bold.
    auto Render = [](const QString &Caption) {
        TKoTabs Strip;
        Strip.resize(300, 35);
        // A close button would take room from the caption.
        Strip.TabShowClose = 0;
        Strip.AddTab(-1, Caption);
        return Strip.grab().toImage();
    };
    const QImage Mixed = Render("<b>Корзина</b> (3)");
    const QImage WordOnly = Render("<b>Корзина</b>");
    const QImage AllBold = Render("<b>Корзина (3)</b>");
    const QImage Plain = Render("Корзина (3)");
    QFont Bold = TKoTabs().font();
    Bold.setBold(true);
    // The tab starts at 4 + 5, the caption 5 + 6 further in, so the bold word ends at 20 plus its
    // width. Cutting there leaves the count out of the comparison.
    const int WordRight = 4 + 5 + 5 + 6 + QFontMetrics(Bold).horizontalAdvance("Корзина");
    const QRect WordArea(0, 0, WordRight, 35);
    EXPECT_EQ(Mixed.copy(WordArea), WordOnly.copy(WordArea));
    // The counter-check: a plain word looks different in the same area, so the match above is not
    // just two empty pieces.
    EXPECT_NE(Mixed.copy(WordArea), Plain.copy(WordArea));
    EXPECT_NE(Mixed, AllBold);
}

TEST_F(TabStrip, DrawEventsAnnounceEveryElementAndMaySkipIt)
{
    Fill(3);
    Tabs->SetTabIndex(1);
    Events.clear();
    QStringList Drawn;
    Tabs->OnTabDrawBefore = [&](TKoTabs *, TKoTabs::TElement Element, int Index, QPainter &, const QRect &,
                                bool &CanDraw) {
        // Recorded as element:index, with -1 for parts that belong to no tab.
        Drawn << QString("%1:%2").arg(int(Element)).arg(Index);
        // Refuses the active tab and allows everything else.
        CanDraw = Element != TKoTabs::teActiveTab;
    };
    int After = 0;
    Tabs->OnTabDrawAfter = [&](TKoTabs *, TKoTabs::TElement, int, QPainter &, const QRect &, bool &) { ++After; };
    const QImage Image = Tabs->grab().toImage();
    // The inactive tabs come from right to left and the active one last, so it is drawn over its
    // neighbours. The skipped tab has no entry 6:1, unlike the drawn tabs with their 6:2 and 6:0.
    EXPECT_EQ(Drawn, QStringList({"0:-1", "4:-1", "2:2", "6:2", "2:0", "6:0", "1:1"}));
    // The event after drawing comes for the skipped element as well, so handlers can count on
    // pairs.
    EXPECT_EQ(After, Drawn.size());
    // The active tab was not drawn: the strip's background shows where its top edge would be.
    const QRect Active = Tabs->TabRect(1);
    EXPECT_EQ(Image.pixelColor(Active.center().x(), Active.y() + 2), HTMLColorToQColor(0x000000));
    // The same height on a tab that was drawn shows the tab's colour, so the background above is
    // due to the skipping.
    EXPECT_EQ(Image.pixelColor(Tabs->TabRect(0).center().x(), Active.y() + 2), HTMLColorToQColor(0x786868));
}

TEST_F(TabStrip, ColourStripeAndTabsAtTheBottom)
{
    // The lowest byte is red in these colour numbers, so 0x0000FF is drawn as QColor(255, 0, 0).
    Tabs->AddTab(-1, "Цвет", nullptr, false, 0x0000FF);
    Tabs->TabShowClose = 0;
    QImage Image = Tabs->grab().toImage();
    const QRect Rect = Tabs->TabRect(0);
    EXPECT_EQ(Image.pixelColor(Rect.center().x(), Rect.y() + 1), QColor(255, 0, 0));
    EXPECT_EQ(Image.pixelColor(Rect.center().x(), Rect.y() + 3), QColor(255, 0, 0));
    // The stripe ends after row 3 of the tab; row 4 already has another colour.
    EXPECT_NE(Image.pixelColor(Rect.center().x(), Rect.y() + 4), QColor(255, 0, 0));
    // The area below the tabs has the active tab's colour.
    EXPECT_EQ(Image.pixelColor(300, 33), HTMLColorToQColor(0x808080));

    Tabs->TabBottom = true;
    Image = Tabs->grab().toImage();
    // Rect was taken before the switch and still holds, since the test finds the stripe at its
    // lower edge. Bottom is one past the last row.
    const int Bottom = Rect.y() + Rect.height();
    EXPECT_EQ(Image.pixelColor(Rect.center().x(), Bottom - 1), QColor(255, 0, 0));
    // The band in the active tab's colour has moved from below the tabs to above them.
    EXPECT_EQ(Image.pixelColor(300, 2), HTMLColorToQColor(0x808080));
}

} // namespace
