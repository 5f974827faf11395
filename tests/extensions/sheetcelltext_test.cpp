// Cell values as texts: number format kinds, date numbers in both date systems, ISO dates and XML escapes.
#include "support/SheetFiles.h"

#include "extensions/uSheetCellText.h"

#include <gtest/gtest.h>

namespace
{

// Checks table by table how a stored cell value becomes the text a user sees. NumberFormatOf first
// sorts a format's id and code into a kind with a width, and SheetNumberText then turns a number
// into text by that kind and the workbook's date system. Dates stored as ISO text and escaped
// characters take their own ways through SheetIsoDateText and UnescapeSheetXmlText, where input
// that does not parse comes back unchanged.
TEST(SheetCellText, NumberFormatKinds)
{
    // Built-in ids come with an empty code and are known by number; 164 is used for custom codes,
    // where the letters decide. Letters in quotes or in a colour do not count, so "dm" and [Red]
    // make no date. Zeros alone give the width, two or more of them: "00000" is 5, while "0" stays
    // General.
    struct Case {
        int Id;
        const char *Code;
        TNumberFormat::TKind Kind;
        int Width;
    } Cases[] = {
        {0, "", TNumberFormat::General, 0},
        {2, "", TNumberFormat::General, 0},
        {14, "", TNumberFormat::Date, 0},
        {20, "", TNumberFormat::Time, 0},
        {22, "", TNumberFormat::DateTime, 0},
        {45, "", TNumberFormat::Time, 0},
        {164, "General", TNumberFormat::General, 0},
        {164, "dd\\.mm\\.yyyy", TNumberFormat::Date, 0},
        {164, "mmm\\ yy", TNumberFormat::Date, 0},
        {164, "[$-419]DD\\ MMMM\\ YYYY\\ hh:mm", TNumberFormat::DateTime, 0},
        {164, "h:mm AM/PM", TNumberFormat::Time, 0},
        {164, "[h]:mm", TNumberFormat::Time, 0},
        {164, "[mm]:ss", TNumberFormat::Time, 0},
        {164, "[Red]0.00;[Blue]-0.00", TNumberFormat::General, 0},
        {164, "\"dm\" 0", TNumberFormat::General, 0},
        {164, "0\\ \"шт.\"", TNumberFormat::General, 0},
        {164, "#,##0.00\\ [$₽-419]", TNumberFormat::General, 0},
        {164, "0.00E+00", TNumberFormat::General, 0},
        {164, "00000", TNumberFormat::ZeroPadded, 5},
        {164, "000000;-000000", TNumberFormat::ZeroPadded, 6},
        {164, "0", TNumberFormat::General, 0},
        {164, "@", TNumberFormat::General, 0},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Code);
        const TNumberFormat Format = NumberFormatOf(C.Id, QString::fromUtf8(C.Code));
        EXPECT_EQ(Format.Kind, C.Kind) << C.Id;
        EXPECT_EQ(Format.Width, C.Width);
    }
}

TEST(SheetCellText, NumbersAndDateNumbers)
{
    const TNumberFormat General, Date{TNumberFormat::Date}, Time{TNumberFormat::Time},
        DateTime{TNumberFormat::DateTime}, Padded{TNumberFormat::ZeroPadded, 6};
    // The whole part counts days and the fraction is the time: 0.4309027778 of 86400 seconds is
    // 37230, or 10:20:30. Times round to the second, so 45352.9999999 rolls over to the next day.
    // The 1904 system starts 1462 days later, so 43890 there and 45352 here are the same date.
    // Past 31.12.9999 or below zero the plain number is shown. Padding leaves longer and negative
    // numbers as they are.
    struct Case {
        double Value;
        TNumberFormat Format;
        bool Date1904;
        const char *Text;
    } Cases[] = {
        {10, General, false, "10"},
        {-3, General, false, "-3"},
        {0.1 + 0.2, General, false, "0.3"},
        {12.5, General, false, "12.5"},
        {1e20, General, false, "1E20"},
        {45352, Date, false, "01.03.2024"},
        {45352.4309027778, DateTime, false, "01.03.2024 10:20:30"},
        {45352.4309027778, Date, false, "01.03.2024"},
        {45352.9999999, DateTime, false, "02.03.2024 00:00:00"},
        {0.5, Time, false, "12:00:00"},
        {1, Date, false, "01.01.1900"},
        {59, Date, false, "28.02.1900"},
        {61, Date, false, "01.03.1900"},
        {0, Date, true, "01.01.1904"},
        {43890, Date, true, "01.03.2024"},
        {2958465, Date, false, "31.12.9999"},
        {2958466, Date, false, "2958466"},
        {-1, Date, false, "-1"},
        {1234, Padded, false, "001234"},
        {1234567, Padded, false, "1234567"},
        {-5, Padded, false, "-5"},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(SheetNumberText(C.Value, C.Format, C.Date1904), QString::fromUtf8(C.Text)) << C.Value;
}

TEST(SheetCellText, IsoDatesAndEscapes)
{
    // Midnight drops the time, and fractions of a second and the Z are cut without shifting the
    // hour. The thirtieth of February is no date and stays as written.
    const std::pair<const char *, const char *> Dates[] = {
        {"2024-03-01", "01.03.2024"},
        {"2024-03-01T00:00:00", "01.03.2024"},
        {"2024-03-01T10:20:30.250Z", "01.03.2024 10:20:30"},
        {"2024-03-01 10:20:30", "01.03.2024 10:20:30"},
        {"10:20:30", "10:20:30"},
        {"2024-02-30", "2024-02-30"},
        {"завтра", "завтра"},
    };
    for (const auto &[Iso, Text] : Dates)
        EXPECT_EQ(SheetIsoDateText(QString::fromUtf8(Iso)), QString::fromUtf8(Text)) << Iso;

    // An escape is exactly four hex digits between _x and _. The case with a plus sign matters
    // because number parsers often accept a sign.
    const std::pair<QString, QString> Escapes[] = {
        {"a_x000D_b", "a\rb"},          {"_x0041__x0042_", "AB"}, {"_x41_", "_x41_"},
        {"_x00G1_", "_x00G1_"},         {"_x+041_", "_x+041_"},   {"x_x000", "x_x000"},
        {"без экранов", "без экранов"},
    };
    for (const auto &[Stored, Text] : Escapes)
        EXPECT_EQ(UnescapeSheetXmlText(Stored), Text);
}

} // namespace
