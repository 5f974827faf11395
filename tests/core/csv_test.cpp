// Tests of the CSV reader: field splitting, line ends, text encodings and bad rows or files.
#include "core/uCSV.h"

#include "TestFiles.h"
#include "platform/uExceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Checks how the CSV reader turns text into rows and fields and how the bytes of a file become
// text. Text given directly or read from a file is cut into rows, and GetValue then splits the
// asked row at the delimiter. A column outside the row reads as empty, while a row outside the
// text raises an error. Fields relies on the first rule to collect a row without knowing its
// width.
QStringList Fields(TCSVReader &Reader, int Row)
{
    QStringList Result;
    // Six columns are more than the rows compared through this helper have; the surplus reads as
    // empty and is cut off below.
    for (int Col = 0; Col < 6; ++Col)
        Result << Reader.GetValue(Col, Row);
    // Empty fields at the end of a row are lost here too, so tests that care about them call
    // GetValue directly.
    while (!Result.isEmpty() && Result.last().isEmpty())
        Result.removeLast();
    return Result;
}

TEST(CSVReader, SplitsLinesIntoTrimmedFields)
{
    // A delimiter at the end closes the last field and opens no new one, so "a;;b;" has three
    // fields and ";" has one. Quotes do not protect a delimiter and stay in the text. Control
    // characters are trimmed like blanks.
    struct Case {
        const char *Line;
        QStringList Expected;
        int FieldCount; // fields the line really has (empty ones included)
    } Cases[] = {
        {"a;;b", {"a", "", "b"}, 3},
        {"a;;b;", {"a", "", "b"}, 3},
        {" a \t; b ;\x01"
         "c\x02",
         {"a", "b", "c"},
         3},
        {"\"x;y\";z", {"\"x", "y\"", "z"}, 3},
        {";a", {"", "a"}, 2},
        {"", {}, 0},
        {";", {""}, 1},
        {"  ;  ", {"", ""}, 2},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Line);
        TCSVReader Reader;
        Reader.LoadFromText(QString::fromUtf8(C.Line));
        // Empty text has no rows at all, so the loop leaves before GetValue would raise an error
        // for row 0.
        ASSERT_EQ(Reader.RowCount(), QByteArray(C.Line).isEmpty() ? 0 : 1);
        if (Reader.RowCount() == 0)
            continue;
        for (int Col = 0; Col < C.FieldCount; ++Col)
            EXPECT_EQ(Reader.GetValue(Col, 0), C.Expected.value(Col)) << Col;
        EXPECT_EQ(Reader.GetValue(C.FieldCount, 0), QString());
        EXPECT_EQ(Reader.GetValue(-1, 0), QString());
    }
}

TEST(CSVReader, LineEndsAndRowAccessInAnyOrder)
{
    TCSVReader Reader;
    // Line ends of all three kinds are mixed. The empty line counts as row 2, but the final line
    // end starts no further row, which makes five.
    Reader.LoadFromText("h1;h2\r\n1;один\n\n2;два\r3;три\r\n");
    ASSERT_EQ(Reader.RowCount(), 5);
    // Reading the last row first and then going back shows that the split row is replaced whenever
    // another one is asked for.
    EXPECT_EQ(Fields(Reader, 4), QStringList({"3", "три"}));
    EXPECT_EQ(Fields(Reader, 1), QStringList({"1", "один"}));
    EXPECT_EQ(Fields(Reader, 2), QStringList());
    EXPECT_EQ(Reader.GetValue(1, 3), "два");
    EXPECT_EQ(Reader.GetValue(0, 0), "h1");
}

TEST(CSVReader, RowOutsideTheFileRaises)
{
    TCSVReader Reader;
    EXPECT_THROW(Reader.GetValue(0, 0), EListError);
    Reader.LoadFromText("a;b");
    EXPECT_THROW(Reader.GetValue(0, 1), EListError);
    EXPECT_THROW(Reader.GetValue(0, -1), EListError);
    EXPECT_EQ(Reader.GetValue(1, 0), "b");
}

TEST(CSVReader, OtherDelimiterResplitsTheHeldRow)
{
    TCSVReader Reader;
    Reader.LoadFromText("a,b;c");
    // This read makes the reader split and hold row 0. The new delimiter must discard that split,
    // or the next read would still return "a,b".
    EXPECT_EQ(Reader.GetValue(0, 0), "a,b");
    Reader.SetDelimiter(QLatin1Char(','));
    EXPECT_EQ(Reader.GetValue(0, 0), "a");
    EXPECT_EQ(Reader.GetValue(1, 0), "b;c");
}

TEST(CSVText, EncodingsAreRecognised)
{
    // A valid mark is removed, but it does not decide alone: with bytes after it that are not
    // UTF-8 it is read as three Windows-1251 characters. In the last case one valid pair, D1 B8,
    // stands against three bytes that form no UTF-8, so Windows-1251 wins.
    struct Case {
        QByteArray Bytes;
        QString Expected;
    } Cases[] = {
        {"plain;ascii", "plain;ascii"},
        {"\xEF\xBB\xBF\xD0\xA6\xD0\xB5\xD0\xBD\xD0\xB0;1", QString::fromUtf8("Цена;1")},
        {"\xD0\xA6\xD0\xB5\xD0\xBD\xD0\xB0", QString::fromUtf8("Цена")},
        // The same word saved as Windows-1251, then the characters of the irregular upper half.
        {"\xD6\xE5\xED\xE0;\xC0\xDF\xE0\xFF", QString::fromUtf8("Цена;АЯая")},
        {"\xA8\xB8\xB9\x88\x96\x97\xAB\xBB\xA0", QString::fromUtf8("Ёё№€–—«»\u00A0")},
        {"\xEF\xBB\xBF\xD6\xE5", QString::fromUtf8("п»їЦе")}, // a mark followed by bytes that are not UTF-8
        // UTF-8 with one damaged byte stays UTF-8: only that byte is lost.
        {"\xD0\xA7\xD0\xB0\xD0\xB9\xD0\xBD\xD0\xB8\xD0\xBA;1\r\n\xD0\xA6\xD0\xB5\xFF\xD0\xBD\xD0\xB0;2\r\n"
         "\xD0\x9B\xD0\xB0\xD0\xBC\xD0\xBF\xD0\xB0;3",
         QString::fromUtf8("Чайник;1\r\nЦе\uFFFDна;2\r\nЛампа;3")},
        {"\xD0\xA7\xD0\xB0\xD0\xB9\xD0\xBD\xD0\xB8\xD0\xBA \xD1\x81\xD1\x82\xD0\xB0\xD0\xBB\xD1\x8C\xD0\xBD\xD0\xBE\xD0"
         "\xB9\xC0;5",
         QString::fromUtf8("Чайник стальной\uFFFD;5")},
        // Windows-1251 whose "Сё" happens to be a valid UTF-8 pair stays Windows-1251.
        {"\xD1\xB8\xEC\xE3\xE0;1", QString::fromUtf8("Сёмга;1")},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(DecodeCsvText(C.Bytes), C.Expected) << C.Bytes.toHex().toStdString();
}

TEST(CSVReader, LoadsFilesAndReportsUnreadableOnes)
{
    QTemporaryDir Dir;
    const QString Name = Dir.filePath("favourites.csv");
    // The header is in Windows-1251, so loading a file has to recognise the encoding as well. The
    // blank line keeps its place, which puts "1001" in row 2.
    ASSERT_TRUE(WriteFile(Name, "\xD0\xEE\xE4;\xCA\xEE\xEB-\xE2\xEE\r\n\r\n1001;2\r\n"));

    TCSVReader Reader;
    Reader.LoadFromFile(Name);
    ASSERT_EQ(Reader.RowCount(), 3);
    EXPECT_EQ(Reader.GetValue(1, 0), QString::fromUtf8("Кол-во"));
    EXPECT_EQ(Reader.GetValue(0, 2), "1001");

    // Caught by hand, as the message must name the file and EXPECT_THROW would check only the
    // type.
    try {
        Reader.LoadFromFile(Dir.filePath("missing.csv"));
        FAIL() << "no error for a missing file";
    } catch (const EFileError &E) {
        EXPECT_TRUE(E.Message().contains("missing.csv"));
    }
    EXPECT_EQ(Reader.RowCount(), 3); // the lines loaded before stay
}

} // namespace
