// Tests of writing CSV files: which cells are quoted, line breaks made blanks, the formula guard, and a file that
// appears only complete.
#include "core/uCsvWrite.h"

#include "TestFiles.h"
#include "platform/uExceptions.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The separator is the semicolon, so commas and single quotes leave a cell bare, while a
// semicolon, a double quote, LF or CR puts it in double quotes. Double quotes inside are doubled.
TEST(CsvWrite, CellsAreQuotedOnlyWhenTheyWouldNotReadBack)
{
    const std::pair<const char *, const char *> cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a;b", "\"a;b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"'single' quotes, commas", "'single' quotes, commas"},
    };
    for (const auto &[text, quoted] : cases)
        EXPECT_EQ(CsvQuoteCell(QString::fromUtf8(text)).toStdString(), quoted);
}

// CR LF counts as one break. Breaks in a row are not merged: two of them leave two blanks.
TEST(CsvWrite, EveryLineBreakBecomesOneBlank)
{
    const std::pair<const char *, const char *> cases[] = {
        {"a\nb", "a b"},
        {"a\r\nb", "a b"},
        {"a\rb", "a b"},
        {"a\n\nb", "a  b"},
        {"a\r\n\r\nb", "a  b"},
        {"\nстрока\r", " строка "},
        {"без переноса", "без переноса"},
    };
    for (const auto &[text, line] : cases)
        EXPECT_EQ(CsvOneLine(QString::fromUtf8(text)).toStdString(), line);
}

// The first character decides: =, +, -, @, TAB or CR brings the apostrophe, unless the text is a
// signed number such as -5 or +3,5. A leading blank is no trigger.
TEST(CsvWrite, TextsThatASpreadsheetWouldCalculateGetAnApostrophe)
{
    const std::pair<const char *, const char *> cases[] = {
        {"=1+2", "'=1+2"},     {"+7 (495) 123", "'+7 (495) 123"},
        {"-x", "'-x"},         {"@SUM(A1)", "'@SUM(A1)"},
        {"-5", "-5"},          {"+3,5", "+3,5"},
        {"-0.25", "-0.25"},    {"a=b", "a=b"},
        {"\t=1+2", "'\t=1+2"}, {"\r=1+2", "'\r=1+2"},
        {" =1+2", " =1+2"},    {"", ""},
    };
    for (const auto &[text, safe] : cases)
        EXPECT_EQ(CsvFormulaSafe(QString::fromUtf8(text)).toStdString(), safe);
}

TEST(CsvWrite, TheFileHasAByteOrderMarkAndCrLfLines)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("out.csv");
    {
        TCsvFileWriter writer(file);
        writer.WriteLine({"a", "b;c"});
        writer.WriteTextCell("=x\ny", true);
        writer.WriteTextCell("=x", false);
        // The guard has to see the text before its line breaks become blanks. Once the CR is a
        // blank, the cell starts with a character that the guard lets pass.
        writer.WriteTextCell("\r=x", true);
        writer.WriteCell("");
        writer.EndLine();
        // Nothing is there before the writer commits.
        EXPECT_FALSE(QFile::exists(file));
        writer.Commit();
    }
    // The literal is split after the byte order mark because a hex escape takes in the hex digits
    // after it, and the first cell begins with one.
    EXPECT_EQ(ReadFile(file), QByteArray("\xEF\xBB\xBF"
                                         "a;\"b;c\"\r\n'=x y;=x;' =x;\r\n"));
}

TEST(CsvWrite, ALargeFileIsWrittenWhole)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("big.csv");
    const QString cell = QString(300, QChar(u'ж'));
    TCsvFileWriter writer(file);
    for (int row = 0; row < 5000; ++row) {
        writer.WriteTextCell(QString::number(row), false);
        writer.WriteTextCell(cell, true);
        writer.EndLine();
    }
    writer.Commit();
    const QByteArray bytes = ReadFile(file);
    // Three bytes of mark, then per row the number's digits, 600 bytes of text (300 letters of two
    // bytes), one separator and CR LF. The digits add up to 18890, so the file has 3033893 bytes.
    EXPECT_EQ(
        bytes.size(), 3 + 5000 * (cell.toUtf8().size() + 3) + [] {
            int digits = 0;
            for (int row = 0; row < 5000; ++row)
                digits += int(QString::number(row).size());
            return digits;
        }());
    EXPECT_TRUE(bytes.endsWith(cell.toUtf8() + "\r\n"));
}

TEST(CsvWrite, AWriterThatIsNotCommittedLeavesTheOlderFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("old.csv");
    ASSERT_TRUE(WriteFile(file, "old"));
    {
        TCsvFileWriter writer(file);
        writer.WriteLine({"new"});
    }
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_THROW(TCsvFileWriter(dir.filePath("no/such/folder/x.csv")), EFileError);
}

// The last part of a file reaches the disk only at the commit: a disk that cannot take it fails the commit.
TEST(CsvWrite, ACommitTheDiskCannotTakeRaisesAndKeepsTheOlderFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("old.csv");
    ASSERT_TRUE(WriteFile(file, "old"));
    TCsvFileWriter writer(file);
    // With its mark the text comes to 11593 bytes, more than the limit set below.
    for (int row = 0; row < 300; ++row)
        writer.WriteLine({QString::number(row), "Болт оцинкованный"});
    // The limit comes after the rows, so that the commit is the step that fails. An exception from
    // WriteLine would end the test before the check.
    TFileSizeLimit limit(4096);
    ASSERT_TRUE(limit.Set());
    EXPECT_THROW(writer.Commit(), EFileError);
    EXPECT_EQ(ReadFile(file), "old");
    // Hidden files are listed too, so a temporary file left behind by the failed commit would show
    // up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.csv"});
}

} // namespace
