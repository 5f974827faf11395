// Tag stripping, entity preparation, the prefix rule and colour names and values of the mini-HTML dialect.
#include "controls/htmldrawing.h"

#include <gtest/gtest.h>

namespace
{

struct TTextCase {
    const char *Input;
    const char *Expected;
};

TEST(HtmlMarkup, StripHTMLTags)
{
    // BR and HR turn into a line break and other tags vanish. A lone ">" or an unclosed "<" stays
    // as text, and "<br/>" is dropped without a break.
    const TTextCase Cases[] = {
        {"a<br>b", "a\r\nb"},
        {"A<HR>B<Br>C", "A\r\nB\r\nC"},
        {"<b>bold</b> <i>it</i>", "bold it"},
        {"x > y <b>z</b>", "x > y z"},
        {"a < b", "a < b"},
        {"a<b>c<d", "ac<d"},
        {"&amp; stays", "&amp; stays"},
        {"<br/>x", "x"},
        {"", ""},
    };
    for (const TTextCase &Case : Cases)
        EXPECT_EQ(StripHTMLTags(QString::fromUtf8(Case.Input)), QString::fromUtf8(Case.Expected)) << Case.Input;
}

TEST(HtmlMarkup, PrepareTextReplacesEntitiesAndLineBreaks)
{
    // A literal ampersand comes out doubled because a single one marks the underlined letter later
    // on. Replaced text is read again: "&amp;amp;amp;" passes through "&&amp;amp;" and "&&&amp;"
    // to "&&&&". &nbsp; and &lt; stay for HTMLRunEntities, as an early "<" would read as a tag.
    const TTextCase Cases[] = {
        {"a&amp;b", "a&&b"},
        {"&AMP;", "&&"},
        {"&quot;x&quot;", "\"x\""},
        {"&euro;5 &copy; &reg; &trade; &sect; &para; &permil;", "€5 © ® ™ § ¶ ‰"},
        {"<#FF>x", "#FFx"},
        {"<#a<#b>c>d", "#a#bcd"},
        {"<#a<>#b>c", "#a#bc"},
        {"<<#>#", "<##"},
        {"<#<\n>#\n#", "#<##"},
        {"a>b<#", "a>b#"},
        {"a\r\nb\nc", "abc"},
        {"&nbsp;&lt;", "&nbsp;&lt;"},
        {"& alone", "& alone"},
        {"&amp;amp;amp;", "&&&&"},
        {"&amp;quot;&AMP;Euro;", "&\"&€"},
        {"&a&amp;mp;", "&a&&mp;"},
        {"&amp;;&amp", "&&;&amp"},
    };
    for (const TTextCase &Case : Cases)
        EXPECT_EQ(HTMLPrepareText(QString::fromUtf8(Case.Input)), QString::fromUtf8(Case.Expected)) << Case.Input;
}

TEST(HtmlMarkup, RunEntitiesOnlyWhileALowerCaseFormIsLeft)
{
    bool Shortened = false;
    EXPECT_EQ(HTMLRunEntities("a&nbsp;b", &Shortened), "a b");
    EXPECT_TRUE(Shortened);
    EXPECT_EQ(HTMLRunEntities("&lt;b&gt;"), "<b>");
    EXPECT_EQ(HTMLRunEntities("&LT;x"), "&LT;x");
    EXPECT_EQ(HTMLRunEntities("&LT;&lt;"), "<<");
    // While a lower-case form is left, the first match in any case is replaced. &Nbsp; goes first,
    // then &nbsp;, and &NBSP; stays because no lower-case one remains.
    EXPECT_EQ(HTMLRunEntities("&Nbsp;&nbsp;&NBSP;&lt;&GT;"), "  &NBSP;<&GT;");
    // Shortened is still true from the first call, so this also shows that a run without entities
    // sets it back to false.
    EXPECT_EQ(HTMLRunEntities("word ", &Shortened), "word ");
    EXPECT_FALSE(Shortened);
}

TEST(HtmlMarkup, DisplayTextFollowsThePrefixRule)
{
    struct TCase {
        const char *Run;
        const char *Display;
        // Index of the underlined letter in Display, not in Run: "ab&c" gives 2. It is -1 when no
        // letter is marked, as with a trailing or a doubled ampersand.
        int Underline;
    } Cases[] = {
        {"a&&b", "a&b", -1}, {"&x", "x", 0}, {"ab&c", "abc", 2}, {"a&", "a", -1}, {"\tb", "        b", -1},
    };
    for (const TCase &Case : Cases) {
        // Neither an index nor -1, so a call that leaves the value untouched fails the check.
        int Underline = -2;
        EXPECT_EQ(HTMLDisplayText(Case.Run, &Underline), QString(Case.Display)) << Case.Run;
        EXPECT_EQ(Underline, Case.Underline) << Case.Run;
    }
}

TEST(HtmlMarkup, Attributes)
{
    // The tag mixes double, single and no quotes, and bgcolor stands before color so that a search
    // for COLOR must not stop inside the longer name.
    const QString Tag = "<font bgcolor=\"clYellow\" color=\"#11417B\" size=3 face='x'>";
    EXPECT_EQ(HTMLAttr(Tag, "COLOR"), "#11417B");
    EXPECT_EQ(HTMLAttr(Tag, "bgcolor"), "clYellow");
    EXPECT_EQ(HTMLAttr(Tag, "SIZE"), "3");
    EXPECT_FALSE(HTMLHasAttr(Tag, "WIDTH"));
    // A missing attribute gives a null string while an empty one gives a string that is not null,
    // so callers can tell them apart.
    EXPECT_TRUE(HTMLAttr(Tag, "WIDTH").isNull());
    EXPECT_FALSE(HTMLAttr("<a href=\"\">", "HREF").isNull());
    EXPECT_EQ(HTMLAttr("<img src=\"a", "SRC"), "");
    EXPECT_EQ(HTMLNumber("12"), 12);
    EXPECT_EQ(HTMLNumber("x"), 0);
    // The second argument caps the result, also for digits that would not fit an int.
    EXPECT_EQ(HTMLNumber("99999999999999", 500), 500);
}

TEST(HtmlColors, Names)
{
    // Red sits in the low byte and blue in the high one. System colours carry 0x80000000 plus an
    // index. Names match in lower case, and an unknown name gives 0, the same value as black.
    const std::pair<const char *, TColor> Cases[] = {
        {"clred", 0x0000FF},
        {"clblue", 0xFF0000},
        {"clnavy", 0x800000},
        {"clwindow", 0x80000005},
        {"cl3ddkshadow", 0x80000015},
        {"clinfobk", 0x80000018},
        {"ClRed", 0},
        {"unknown", 0},
        {"", 0},
    };
    for (const auto &[Name, Color] : Cases)
        EXPECT_EQ(HTMLColorByName(Name), Color) << Name;
}

TEST(HtmlColors, HexValues)
{
    // The digits are in red, green, blue order, so #11417B turns into 0x7B4111. "#FF" fills red
    // alone, and a pair with a bad or missing digit counts as 0.
    const std::pair<const char *, TColor> Cases[] = {
        {"#11417B", 0x7B4111}, {"#11417b", 0x7B4111}, {"#FF0000", 0x0000FF}, {"#FF", 0x0000FF}, {"#", 0},
        {"#GG0000", 0},        {"#0000F", 0},         {"#-1-1-1", 0},        {"#+F 1\tF", 0},
    };
    for (const auto &[Text, Color] : Cases)
        EXPECT_EQ(HTMLHexColor(Text), Color) << Text;
    EXPECT_EQ(HTMLColorToHex(0x7B4111), "11417B");
    EXPECT_EQ(HTMLColorValue("#11417b"), HTMLColorValue("#11417B"));
    // Unlike HTMLColorByName, this lookup accepts a name in capitals.
    EXPECT_EQ(HTMLColorValue("CLRED"), clRed);
    // A system colour is written as the colour the palette gives it, never as its raw index bytes.
    EXPECT_EQ(HTMLColorToHex(0x8000000F), HTMLColorToHex(QColorToHTMLColor(HTMLColorToQColor(0x8000000F))));
    EXPECT_FALSE(HTMLColorToQColor(clNone).isValid());
}

} // namespace
