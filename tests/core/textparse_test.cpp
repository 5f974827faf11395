// Tests of the locale-independent text parsing helpers.
#include "core/uTextParse.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

namespace
{

// Feeds the parsing helpers with tables of texts and compares the outcome with known values. A
// refused text shows in two ways: TryTextToFloat returns false and leaves its output alone, while
// StrToFloatAnySeparator gives 0, which can't be told from a real zero. The last test changes the
// process-wide default locale and puts it back.
TEST(TextParse, TrimControlsRemovesBlanksAndControlsOnly)
{
    EXPECT_EQ(TrimControls(u" \t\x01 a b\r\n"), "a b");
    EXPECT_EQ(TrimControls(u"\u00A0a\u00A0"), "\u00A0a\u00A0");
    EXPECT_EQ(TrimControls(u"  "), "");
    // The wider set also takes the other Unicode spaces.
    EXPECT_EQ(TrimControls(u"\u00A0\u2003 a\u00A0b\u3000\x01", TTrimSet::UnicodeSpaces), "a\u00A0b");
}

TEST(TextParse, TryTextToFloatReadsWithTheGivenSeparatorOnly)
{
    struct Case {
        const char *Text;
        char Separator;
        bool Ok;
        double Expected;
    } Cases[] = {
        {"12.5", '.', true, 12.5}, {"12,5", '.', false, 0},     {"12,5", ',', true, 12.5},
        {"12.5", ',', false, 0},   {" -1e2 ", '.', true, -100}, {"", '.', false, 0},
    };
    for (const Case &C : Cases) {
        // A start value that no case expects, so a write on failure would show.
        double Value = -7;
        EXPECT_EQ(TryTextToFloat(QString::fromUtf8(C.Text), QLatin1Char(C.Separator), Value), C.Ok) << C.Text;
        EXPECT_DOUBLE_EQ(Value, C.Ok ? C.Expected : -7) << C.Text; // untouched on failure
    }
}

TEST(TextParse, NumbersWithEitherSeparator)
{
    // One separator of either kind is allowed, and a second one makes the text no number: 1,234.5
    // gives 0, not 1234.5. A value out of range such as 1e400 gives 0 too.
    struct Case {
        const char *Text;
        double Expected;
    } Cases[] = {
        {"12,5", 12.5}, {"12.5", 12.5}, {"1,234.5", 0},       {"", 0},
        {"-3e2", -300}, {" +7 ", 7},    {"\t0,25\r\n", 0.25}, {".5", 0.5},
        {"5.", 5},      {",5", 0.5},    {"1.2.3", 0},         {"1,2,3", 0},
        {"1 000", 0},   {"12a", 0},     {"abc", 0},           {"-", 0},
        {"e5", 0},      {"1e", 0},      {"1E+3", 1000},       {"2,5e-1", 0.25},
        {"1e400", 0},   {"inf", 0},     {"nan", 0},           {"0x10", 0},
        {"١٢", 0},      {"--1", 0},     {"1\u00A0000", 0},    {".", 0},
        {"+", 0},       {"-.5", -0.5},  {"+.5e+2", 50},       {"1e+", 0},
        {"5,", 5},      {"7\u3000", 0}, {"1e-2.5", 0},
    };
    for (const Case &C : Cases)
        EXPECT_DOUBLE_EQ(StrToFloatAnySeparator(QString::fromUtf8(C.Text)), C.Expected) << C.Text;
    // Texts longer than any number usually written are read whole.
    const QString Long = QStringLiteral("0.") + QString(100, u'0') + QStringLiteral("25e102");
    // 25 stands at decimal places 101 and 102, so the exponent 102 brings it back to 25.
    EXPECT_DOUBLE_EQ(StrToFloatAnySeparator(Long), 25);
    EXPECT_DOUBLE_EQ(StrToFloatAnySeparator(QString(200, u'1')), 1.1111111111111111e199);
    EXPECT_DOUBLE_EQ(StrToFloatAnySeparator(QString(200, u'1') + u'x'), 0);
}

TEST(TextParse, NumbersIgnoreTheProcessLocale)
{
    const QLocale Saved;
    // Russian writes a decimal comma, so a parser that followed the locale would refuse 12.5.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_DOUBLE_EQ(StrToFloatAnySeparator("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(StrToFloatAnySeparator("12,5"), 12.5);
    // Restored for the tests that run later in this process.
    QLocale::setDefault(Saved);
}

} // namespace
