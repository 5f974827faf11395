// Pick lists: marking typed words (in order, tags never matched, plain text escaped), lookups, filtering by typed
// words, the popup's size and place, and the pick-list edit's typing, choosing and keyboard.
#include "controls/htmlhighlight.h"
#include "controls/uEditBtnEx.h"
#include "controls/uformpopupicklist.h"
#include "controls/upicklist.h"

#include "support/mouse.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <gtest/gtest.h>

namespace
{

void KeyClick(QWidget *Widget, int Key)
{
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack;
    // it also reaches the widget whether or not it has focus.
    QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier);
    QApplication::sendEvent(Widget, &press);
}

const QString Open = QString::fromLatin1(HighlightOpen);
const QString Close = QString::fromLatin1(HighlightClose);

QString Marked(const QString &Text)
{
    return Open + Text + Close;
}

TEST(Highlight, MarkupIsFiftyFiveCharacters)
{
    // The expected strings below are built from the same two constants, so they would follow any
    // change of the markup; this check is what holds its total length.
    EXPECT_EQ(Open.size() + Close.size(), 55);
}

struct HighlightCase {
    QString Text;
    QStringList Words;
    // True: the text is already markup, its tags are skipped in the search and kept in the result.
    // False: the text is plain and gets escaped.
    bool IsHTML;
    THighlightOrder Order;
    QString Expected;
};

TEST(Highlight, MarksTheFirstOccurrenceOfEachWord)
{
    const auto inOrder = THighlightOrder::InOrder;
    const auto fromStart = THighlightOrder::EachFromStart;
    // In order, "Москва Мос" has its first word marked at 0 to 2, so the second search begins at 3
    // and finds the one at 7. In "abcab" the missing "ZZZ" moves the start to 3 - 1 = 2, which
    // passes over the "ab" at 0 and marks the one at 3.
    const HighlightCase cases[] = {
        // Pick lists: the second word is looked for after the first one's occurrence.
        {"Москва Мос", {"МОС", "МОС"}, true, inOrder, Marked("Мос") + "ква " + Marked("Мос")},
        {"ab cd", {"CD", "AB"}, true, inOrder, "ab " + Marked("cd")},
        // A word not found: the next one starts after as many characters as it has, less one.
        {"abcab", {"ZZZ", "AB"}, true, inOrder, "abc" + Marked("ab")},
        // Grid cells: each word from the start; a later word never spans an earlier mark.
        {"cd ab", {"ab", "cd"}, false, fromStart, Marked("cd") + " " + Marked("ab")},
        {"abc", {"ab", "bc"}, false, fromStart, Marked("ab") + "c"},
        {"abc", {"abc", "b"}, false, fromStart, Open + "a" + Marked("b") + "c" + Close},
        // Letter case does not count; the text keeps its own.
        {"ЧАЙ чай", {"чай"}, false, fromStart, Marked("ЧАЙ") + " чай"},
        // Tags of mini-HTML never match; their text does.
        {"<b>Москва</b>", {"B"}, true, inOrder, "<b>Москва</b>"},
        {"<b>Москва</b> b", {"B"}, true, inOrder, "<b>Москва</b> " + Marked("b")},
        {"<font color=\"clRed\">red</font>",
         {"red"},
         true,
         fromStart,
         "<font color=\"clRed\">" + Marked("red") + "</font>"},
        // Plain text shows as it is: markup characters are escaped.
        {"A<B>C & R", {"b"}, false, fromStart, "A&lt;" + Marked("B") + "&gt;C &amp; R"},
        {"x<y", {}, false, fromStart, "x&lt;y"},
        {"x<y", {""}, true, fromStart, "x<y"},
    };
    for (const HighlightCase &c : cases)
        EXPECT_EQ(HighlightWords(c.Text, c.Words, c.IsHTML, c.Order), c.Expected) << c.Text.toStdString();
}

TEST(PickList, LookupComparesExactlyByMode)
{
    TPickList list;
    // The first two entries differ only in letter case, so an answer of 1 proves an exact
    // comparison. "x" stands at 0 and 2, and the lookup gives the first.
    list.Add("a", "Apple", "x");
    list.Add("A", "apple", "y");
    list.Add("b", "Pear", "x");
    EXPECT_EQ(list.IndexOf("A", TPickListLookup::StoreValue), 1);
    EXPECT_EQ(list.IndexOf("c", TPickListLookup::StoreValue), -1);
    EXPECT_EQ(list.IndexOf("apple", TPickListLookup::DisplayText), 1);
    EXPECT_EQ(list.IndexOf("APPLE", TPickListLookup::DisplayText), -1);
    EXPECT_EQ(list.IndexOf("x", TPickListLookup::PickListText), 0);
    EXPECT_EQ(list.Items(0).DisplayName(), "Apple");
    // A default-constructed item answers with its type's name instead of an empty string.
    EXPECT_EQ(TPickListItem().DisplayName(), "TPickListItem");
}

TEST(PickList, TypedWordsChooseEntries)
{
    TPickList list;
    // This reference is used after the second Add, so the list must not move its entries when it
    // grows.
    const TPickListItem &moscow = list.Add("1", "Москва, Тверская улица");
    const TPickListItem &tver = list.Add("2", "Тверь");
    // Without Single each word may stand anywhere and in any order, so "ул твер" finds the Moscow
    // street. With Single the whole typed string, comma and space included, must begin the text:
    // "твер" leaves only the second entry and "ул" none. An empty search accepts both.
    struct Case {
        QString Search;
        bool Single;
        bool Moscow;
        bool Tver;
    } cases[] = {
        {"", false, true, true},         {"твер", false, true, true}, {"ТВЕР УЛ", false, true, false},
        {"ул твер", false, true, false}, {"твер", true, false, true}, {"москва, т", true, true, false},
        {"ул", true, false, false},
    };
    for (const Case &c : cases) {
        const QStringList words = PickListSearchWords(c.Search);
        EXPECT_EQ(PickListItemMatches(moscow, c.Search, words, c.Single), c.Moscow) << c.Search.toStdString();
        EXPECT_EQ(PickListItemMatches(tver, c.Search, words, c.Single), c.Tver) << c.Search.toStdString();
    }
}

// The height is rows * 18 + 10, so three rows count as six and give 118. An anchor at 700 would
// end at 818, below the work area's 760, so the popup goes up to 700 - 118 = 582.
TEST(PickListPopup, SizeAndPlace)
{
    const QRect screen(0, 0, 1000, 800);
    // In the last case the work area is only 400 high: twenty rows need 370, and 300 - 370 = -70
    // lies above the top, so the popup starts at 0 and keeps the 300 up to its anchor.
    const QRect work(0, 0, 1000, 760);
    // Few rows: still six rows and the bottom bar; many rows: twenty.
    for (const auto &[Rows, Shown] : {std::pair{3, 6}, {6, 6}, {7, 7}, {20, 20}, {21, 20}, {30, 20}})
        EXPECT_EQ(PickListPopupRect(10, 20, 200, Rows, 18, 8, screen, work), QRect(10, 20, 200, Shown * 18 + 10))
            << Rows;
    // Near the bottom it opens above its anchor; near the right edge it moves left.
    EXPECT_EQ(PickListPopupRect(10, 700, 200, 3, 18, 8, screen, work), QRect(10, 700 - 118, 200, 118));
    // 900 + 200 passes the right edge at 1000, and the popup moves left by its full width to 700,
    // not just to the 800 where it would fit.
    EXPECT_EQ(PickListPopupRect(900, 20, 200, 3, 18, 8, screen, work), QRect(700, 20, 200, 118));
    // Never wider than half the screen.
    EXPECT_EQ(PickListPopupRect(0, 0, 900, 3, 18, 8, screen, work).width(), 500);
    // Pushed above the top of the work area: it starts at the top and is shortened.
    EXPECT_EQ(PickListPopupRect(0, 300, 100, 30, 18, 8, screen, QRect(0, 0, 1000, 400)), QRect(0, 0, 100, 300));
}

class PickListEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        edit.resize(200, 22);
        edit.show();
        // The owner's callback counts its calls but adds entries only to an empty list, so entries
        // a test adds after the first opening survive the next one. The order here fixes the
        // indexes: value 10 is entry 0, 20 is 1, 30 is 2.
        edit.OnCreatePickListData = [this](TEditButtonPickList &, TPickList &List, bool &) {
            ++fills;
            if (List.Count() == 0) {
                List.Add("10", "<b>Москва</b>, Тверская");
                List.Add("20", "Тверь");
                List.Add("30", "Санкт-Петербург");
            }
        };
        edit.OnSelectItem = [this](TEditButtonPickList &) { ++selected; };
    }

    void Type(const QString &Text)
    {
        for (const QChar ch : Text) {
            // The target is chosen anew for each character because the popup can open in the
            // middle of the text; from then on its list receives the keys, not the edit. The key
            // code is 0, the character travels as the event's text.
            QWidget *target = edit.PopupShowing() ? static_cast<QWidget *>(edit.Popup()->vstFilter) : edit.Edit();
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(target, &press);
        }
    }

    // Reads the rows left after filtering, in their order and with tags as stored. The popup must
    // already exist.
    QStringList Shown() const
    {
        QStringList texts;
        for (int i = 0; i < edit.Popup()->RowCount(); ++i)
            texts << edit.Popup()->Row(i).Item->DisplayText();
        return texts;
    }

    TEditButtonPickList edit;
    int fills = 0;
    int selected = 0;
};

TEST_F(PickListEditTest, PopupOpensOnTheMinKeyCountCharacterAndNarrowsByWords)
{
    // Two characters stay below the limit and the third opens the popup, already filtered by all
    // three typed so far.
    edit.SetMinKeyCount(3);
    Type("тв");
    EXPECT_FALSE(edit.PopupShowing());
    Type("е");
    ASSERT_TRUE(edit.PopupShowing());
    EXPECT_EQ(edit.Text(), "тве");
    EXPECT_EQ(Shown(), QStringList({"<b>Москва</b>, Тверская", "Тверь"}));
    Type("рская");
    EXPECT_EQ(Shown(), QStringList({"<b>Москва</b>, Тверская"}));
    // Search words are kept in upper case, while the typed text in the edit stays as it was.
    EXPECT_EQ(edit.Popup()->SearchWords(), QStringList({"ТВЕРСКАЯ"}));
    // The owner filled the list once, when the popup opened.
    EXPECT_EQ(fills, 1);
}

TEST_F(PickListEditTest, SingleWordModeMatchesOnlyTheStart)
{
    edit.SetSearchingMode(TPickFilterOption::pfoSinglWord);
    // All three entries contain this letter, but only one starts with it. The minimum key count is
    // not set here, so the default must open the popup on one character.
    Type("т");
    ASSERT_TRUE(edit.PopupShowing());
    EXPECT_EQ(Shown(), QStringList({"Тверь"}));
}

TEST_F(PickListEditTest, ChoosingAnEntryPutsItsTextWithoutTags)
{
    Type("мос");
    ASSERT_TRUE(edit.PopupShowing());
    // "мос" leaves a single row, so row 0 is also entry 0 of the list. The row is focused
    // explicitly because Enter chooses nothing without one, as the next test shows.
    edit.Popup()->SetFocusedRow(0);
    KeyClick(edit.Popup()->vstFilter, Qt::Key_Return);
    EXPECT_FALSE(edit.PopupShowing());
    EXPECT_EQ(edit.Text(), "Москва, Тверская");
    EXPECT_EQ(edit.Value(), "10");
    EXPECT_EQ(edit.ItemIndex(), 0);
    EXPECT_EQ(selected, 1);
}

TEST_F(PickListEditTest, EnterWithoutAFocusedRowChoosesNothing)
{
    edit.ButtonClick();
    ASSERT_TRUE(edit.PopupShowing());
    EXPECT_EQ(edit.Popup()->RowCount(), 3);
    KeyClick(edit.Popup()->vstFilter, Qt::Key_Return);
    EXPECT_FALSE(edit.PopupShowing());
    EXPECT_EQ(edit.ItemIndex(), -1);
    EXPECT_EQ(selected, 0);
}

TEST_F(PickListEditTest, EscClosesAndTheNextOpeningMakesANewPopup)
{
    edit.ButtonClick();
    ASSERT_TRUE(edit.PopupShowing());
    KeyClick(edit.Popup()->vstFilter, Qt::Key_Escape);
    EXPECT_FALSE(edit.PopupShowing());
    // The edit still returns the closed popup here. QPointer turns null when the object is
    // destroyed, which lets the test follow it to its end.
    QPointer<TfFormPopupPickList> first = edit.Popup();
    edit.ButtonClick();
    EXPECT_TRUE(edit.PopupShowing());
    EXPECT_NE(edit.Popup(), first.data());
    // No event loop runs in the test, so a popup waiting for deleteLater would stay alive; this
    // call carries out the pending deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST_F(PickListEditTest, ClickOnARowChoosesIt)
{
    edit.ButtonClick();
    ASSERT_TRUE(edit.PopupShowing());
    QListView *list = edit.Popup()->vstFilter;
    // visualRect gives viewport coordinates, so the click is sent to the viewport and not to the
    // list view itself. Nothing is filtered, so row 1 is the entry with value 20.
    const QRect row = list->visualRect(list->model()->index(1, 0));
    SendLeftClick(list->viewport(), row.center());
    EXPECT_EQ(edit.Value(), "20");
    EXPECT_EQ(edit.Text(), "Тверь");
}

TEST_F(PickListEditTest, SetValueShowsTheDisplayTextAsItStands)
{
    // The popup was never opened, so the edit has to get the list from its owner to find "10".
    // Tags stay in the text here, unlike after a choice from the popup.
    edit.SetValue("10");
    EXPECT_EQ(edit.Text(), "<b>Москва</b>, Тверская");
    EXPECT_EQ(edit.ItemIndex(), 0);
    // An unknown value does not keep the former one: text, value and index are all cleared.
    edit.SetValue("99");
    EXPECT_EQ(edit.Text(), "");
    EXPECT_EQ(edit.Value(), "");
    EXPECT_EQ(edit.ItemIndex(), -1);
}

TEST_F(PickListEditTest, RowsAreAtLeastTheDefaultHeightAndGrowWithWrappedText)
{
    // The first opening lets the owner fill in its three entries. If "40" were added before that,
    // the list would not be empty, the owner would add nothing and there would be no row 3.
    edit.ButtonClick();
    edit.Popup()->close();
    edit.PickList().Add("40", QString("очень длинное название ").repeated(20));
    edit.ButtonClick();
    TfFormPopupPickList *popup = edit.Popup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->RowHeight(1), popup->DefaultRowHeight());
    // Twenty repeats cannot fit into one line of the popup, so row 3 must be higher than three
    // text lines, while the short row 1 keeps the default height.
    EXPECT_GT(popup->RowHeight(3), 3 * popup->fontMetrics().height());
}

} // namespace
