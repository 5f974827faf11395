// Typed dates: strict and lenient reading in several date orders, two-digit years, month and day names, unfilled
// mask positions and garbage; the date entry masks; the display text.
#include "core/uDateText.h"

#include <gtest/gtest.h>

namespace
{

TDateFormat FormatOf(const QString &ShortFormat)
{
    TDateFormat format = TDateFormat::Program();
    format.ShortDateFormat = ShortFormat;
    format.DateSeparator = ShortFormat.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('.');
    return format;
}

struct ReadCase {
    const char *Format;
    const char *Text;
    QDate Expected; // invalid: the fallback
};

TEST(DateText, ReadsTypedTextsAsDates)
{
    const QDate today(2024, 6, 15);
    const QDate fallback(2000, 1, 1);
    const ReadCase cases[] = {
        {"dd.MM.yyyy", "01.02.2025", QDate(2025, 2, 1)},
        {"dd.MM.yyyy", "1.2.2025", QDate(2025, 2, 1)},
        {"dd.MM.yyyy", "31.12.1999", QDate(1999, 12, 31)},
        // Day and month alone: the current year.
        {"dd.MM.yyyy", "3.4", QDate(2024, 4, 3)},
        // Two-digit years fall into today's century unless more than 50 above today's two digits.
        {"dd.MM.yy", "01.02.25", QDate(2025, 2, 1)},
        {"dd.MM.yy", "01.02.74", QDate(2074, 2, 1)},
        {"dd.MM.yy", "01.02.80", QDate(1980, 2, 1)},
        // Month first and year first.
        {"MM/dd/yyyy", "02/01/2025", QDate(2025, 2, 1)},
        {"yyyy.MM.dd", "2025.02.01", QDate(2025, 2, 1)},
        // Lenient: any separators between three runs of digits.
        {"dd.MM.yyyy", "01-02-2025", QDate(2025, 2, 1)},
        {"dd.MM.yy", "01/02/80", QDate(1980, 2, 1)},
        // Month names become their numbers.
        {"dd.MM.yyyy", "1-мая-2025", QDate(2025, 5, 1)},
        {"dd.MMMM.yyyy", "1.Февраль.2025", QDate(2025, 2, 1)},
        // Not a date: the fallback.
        {"dd.MM.yyyy", "31.02.2025", QDate()},
        {"dd.MM.yyyy", "abc", QDate()},
        {"dd.MM.yyyy", "12345", QDate()},
        {"dd.MM.yyyy", "1-2-3-4", QDate()},
        {"dd.MM.yyyy", "1.2.2025x", QDate()},
        {"dd.MM.yyyy", "99999999999999999999", QDate()},
        {"dd.MM.yyyy", "", QDate()},
        // An unfilled mask position.
        {"dd.MM.yyyy", "01.02.    ", QDate()},
        {"dd.MM.yyyy", "01.02.20 5", QDate()},
    };
    for (const ReadCase &c : cases) {
        const QDate read = ReadDateText(QString::fromUtf8(c.Text), FormatOf(c.Format), today, fallback);
        EXPECT_EQ(read, c.Expected.isValid() ? c.Expected : fallback) << c.Format << " " << c.Text;
    }
}

TEST(DateText, MasksFollowTheDateOrderAndYearDigits)
{
    EXPECT_EQ(DateEditMask(FormatOf("dd.MM.yyyy"), 0), "!99/99/9999;1; ");
    EXPECT_EQ(DateEditMask(FormatOf("MM/dd/yyyy"), 0), "!99/99/9999;1; ");
    EXPECT_EQ(DateEditMask(FormatOf("yyyy.MM.dd"), 0), "!9999/99/99;1; ");
    EXPECT_EQ(DateEditMask(FormatOf("dd.MM.yy"), 0), "!99/99/99;1; ");
    EXPECT_EQ(DateEditMask(FormatOf("dd.MM.yy"), 1), "!99/99/9999;1; ");
    EXPECT_EQ(DateEditMask(FormatOf("dd.MM.yyyy"), 2), "!99/99/99;1; ");
    EXPECT_EQ(DateEditMaskToInputMask("!99/99/9999;1; ", QLatin1Char('.')), "00\\.00\\.0000; ");
}

// Rule: the program shows dates as "dd.MM.yyyy", whatever the system's locale.
TEST(DateText, DisplayTextIsDayMonthYear)
{
    EXPECT_EQ(DateToDisplayText(QDate(2025, 2, 1)), "01.02.2025");
    EXPECT_EQ(DateToDisplayText(QDate()), "");
}

} // namespace
