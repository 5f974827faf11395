// The spreadsheet adapter: readers and writers, CSV texts and encodings, write-then-read round trips, safe saving,
// and workbooks made by other programs (LibreOffice, openpyxl, xlwt).
#include "support/SheetFiles.h"

#include "extensions/uSpreadSheetRW.h"
#include "platform/uExceptions.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Checks that TSpreadSheetRW keeps cell texts unchanged between memory, .xlsx and .csv files, and
// that it reads .xls. A typical test fills a writer, saves it under a name from Path, opens the
// result in a fresh reader and compares texts by zero-based row and column. Other tests build the
// input bytes themselves or take ready workbooks through SheetFixture. googletest makes a new
// fixture object for each test, so tests share no folder and no files.
class SpreadSheetTest : public testing::Test
{
protected:
    QString Path(const QString &Name) const { return FDir.filePath(Name); }
    // Hidden entries are included so that a leftover temporary file with a dot name shows up too.
    // QDir sorts by name, so expected lists must be written in that order.
    QStringList FolderEntries() const
    {
        return QDir(FDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Deletes the folder and its contents when the fixture object is destroyed.
    QTemporaryDir FDir;
};

TEST_F(SpreadSheetTest, ReaderWithoutFileAndFreshWriter)
{
    TSpreadSheetRW Reader = TSpreadSheetRW::CreateReader();
    EXPECT_EQ(Reader.RowCount(), 0);
    EXPECT_EQ(Reader.GetCellText(0, 0), QString());
    // With no file opened, the write is dropped without an exception; a reader that has opened a
    // file does take changes, as ReadSheetSavesInTheOtherFormat relies on.
    Reader.SetCellText(0, 0, "x");
    EXPECT_EQ(Reader.RowCount(), 0);
    EXPECT_EQ(Reader.GetCellText(0, 0), QString());

    TSpreadSheetRW Writer = TSpreadSheetRW::CreateWriter();
    // A fresh writer counts one row before it has any cell.
    EXPECT_EQ(Writer.RowCount(), 1);
    for (int Row = 0; Row < 5; ++Row)
        Writer.SetCellText(Row, 1, QString::number(Row));
    EXPECT_EQ(Writer.RowCount(), 5);
    EXPECT_EQ(Writer.GetCellText(3, 1), "3");
    EXPECT_EQ(Writer.GetCellText(3, 0), QString());
    // Reading outside the sheet gives an empty text, while writing there throws EListError.
    EXPECT_EQ(Writer.GetCellText(-1, 1), QString());
    Writer.SetCellText(4, 1, QString()); // emptying the last row's only cell gives the row up
    EXPECT_EQ(Writer.RowCount(), 4);
    EXPECT_THROW(Writer.SetCellText(-1, 0, "x"), EListError);
    // Indexes start at 0 and an xlsx sheet has 16384 columns and 1048576 rows, so these two calls
    // are each one step past the last valid index.
    EXPECT_THROW(Writer.SetCellText(0, 16384, "x"), EListError);
    EXPECT_THROW(Writer.SetCellText(1048576, 0, "x"), EListError);
    // The last allowed corner. The count follows the last used row, 1048575 + 1, and not the
    // number of filled rows.
    Writer.SetCellText(1048575, 16383, "угол");
    EXPECT_EQ(Writer.RowCount(), 1048576);
}

TEST_F(SpreadSheetTest, WriterSavesOneSheetExportInCalibri9)
{
    TSpreadSheetRW Writer = TSpreadSheetRW::CreateWriter();
    Writer.SetCellText(0, 0, "Код");
    Writer.SaveToFile(Path("out.xlsx"));

    // The package is opened with libzip directly, so the checks see the stored XML and not what
    // the reader makes of it.
    zip_t *Zip = zip_open(Path("out.xlsx").toUtf8().constData(), ZIP_RDONLY, nullptr);
    ASSERT_TRUE(Zip);
    // Gives the unpacked bytes of a package part, or an empty array when it is absent, which then
    // fails the checks below instead of crashing.
    auto Part = [&](const char *Name) {
        zip_stat_t Stat;
        zip_file_t *File = zip_fopen(Zip, Name, 0);
        if (!File || zip_stat(Zip, Name, 0, &Stat) != 0)
            return QByteArray();
        QByteArray Data(qsizetype(Stat.size), '\0');
        zip_fread(File, Data.data(), Stat.size);
        zip_fclose(File);
        return Data;
    };
    const QByteArray Workbook = Part("xl/workbook.xml");
    // The blank after the word keeps the enclosing "<sheets>" element out of the count.
    EXPECT_EQ(Workbook.count("<sheet "), 1);
    EXPECT_TRUE(Workbook.contains("name=\"Export\"")) << Workbook.constData();
    const QByteArray Styles = Part("xl/styles.xml");
    // Either form of the 9-point font is accepted, with or without a theme colour between size and
    // name.
    EXPECT_TRUE(Styles.contains("<sz val=\"9\"/><color theme=\"1\"/><name val=\"Calibri\"/>") ||
                Styles.contains("<sz val=\"9\"/><name val=\"Calibri\"/>"))
        << Styles.constData();
    zip_discard(Zip);
}

// Random cells, texts with the characters formats must carry: delimiters, quotes, line breaks, blanks at the ends,
// Cyrillic, control characters and texts that look like numbers or dates.
std::vector<std::tuple<int, int, QString>> RandomCells(quint32 Seed)
{
    static const QStringList Pieces = {"A-001", "Болт М6", ";",      "\"",         "\r\n", "\n",
                                       " ",     "1,5",     "0012",   "01.03.2024", "TRUE", "=SUM(A1)",
                                       "ё",     "\t",      "x\x01y", "_x0041_",    "€",    "𝄞"};
    // The same seed gives the same cells, so a failure can be repeated from the seed in its trace.
    QRandomGenerator Random(Seed);
    std::vector<std::tuple<int, int, QString>> Cells;
    // 300 draws fall on 60 × 12 = 720 places, so a place can come up twice; the later text must
    // win.
    for (int I = 0; I < 300; ++I) {
        QString Text;
        // The upper bound is exclusive: a text has one to four pieces and is never empty.
        for (int P = Random.bounded(1, 5); P > 0; --P)
            Text += Pieces[Random.bounded(int(Pieces.size()))];
        Cells.emplace_back(Random.bounded(60), Random.bounded(12), Text);
    }
    // Lies outside the random area, so the sheet has 200 rows for any seed, with a stretch of
    // empty rows before the last.
    Cells.emplace_back(199, 40, "последняя");
    return Cells;
}

TEST_F(SpreadSheetTest, WriteThenReadGivesEveryCellBack)
{
    for (const char *Name : {"round.xlsx", "round.csv"}) {
        for (quint32 Seed = 1; Seed <= 5; ++Seed) {
            SCOPED_TRACE(QStringLiteral("%1, seed %2").arg(Name).arg(Seed).toStdString());
            TSpreadSheetRW Writer = TSpreadSheetRW::CreateWriter();
            // Keeps the last text per place, as the writer does. The replacement below edits the
            // map's text in place and passes the result to the writer, so both stay equal.
            std::map<std::pair<int, int>, QString> Expected;
            for (const auto &[Row, Col, Text] : RandomCells(Seed)) {
                Writer.SetCellText(Row, Col, Text);
                Expected[{Row, Col}] = Text;
            }
            // The xlsx format escapes "_xHHHH_" as the text of a character; a literal one is beyond it.
            if (QByteArray(Name).endsWith(".xlsx"))
                for (auto &[Key, Text] : Expected)
                    if (Text.contains("_x0041_"))
                        Writer.SetCellText(Key.first, Key.second, Text.replace("_x0041_", "_x41_"));
            // From the second seed on, this saves over the file of the previous one.
            Writer.SaveToFile(Path(Name));

            TSpreadSheetRW Reader = TSpreadSheetRW::CreateReader();
            Reader.Open(Path(Name));
            // Row 199 is the last used, hence 200. A wrong count ends the test before hundreds of
            // cell mismatches are reported.
            ASSERT_EQ(Reader.RowCount(), 200);
            for (const auto &[Key, Text] : Expected)
                ASSERT_EQ(Reader.GetCellText(Key.first, Key.second), Text) << Key.first << "," << Key.second;
            EXPECT_EQ(Reader.GetCellText(199, 39), QString());
            EXPECT_TRUE(Reader.ReadNotes().isEmpty());
        }
    }
    EXPECT_EQ(FolderEntries(), QStringList({"round.csv", "round.xlsx"}));
}

TEST_F(SpreadSheetTest, ReadSheetSavesInTheOtherFormat)
{
    ASSERT_TRUE(WriteFile(Path("in.csv"), "Артикул;Кол-во\r\nA-1;1,5\r\n"));
    TSpreadSheetRW Sheet = TSpreadSheetRW::CreateReader();
    Sheet.Open(Path("in.csv"));
    Sheet.SetCellText(2, 0, "A-2");
    // The format follows the extension of the target name, not the format the sheet was read from.
    Sheet.SaveToFile(Path("out.xlsx"));
    TSpreadSheetRW Again = TSpreadSheetRW::CreateReader();
    Again.Open(Path("out.xlsx"));
    EXPECT_EQ(Again.RowCount(), 3);
    EXPECT_EQ(Again.GetCellText(1, 1), "1,5");
    EXPECT_EQ(Again.GetCellText(2, 0), "A-2");
}

TEST_F(SpreadSheetTest, CsvCellsAreTextsAsWritten)
{
    struct Case {
        const char *Name;
        // Raw file bytes. Those of cp1251.csv are not valid UTF-8 (0xCA must be followed by a
        // continuation byte, and 0xEE is none) and are expected to be read as Windows-1251. A
        // UTF-8 byte order mark must not end up in the first cell.
        QByteArray Bytes;
        // The places to check; an empty text states that the cell must be empty.
        std::vector<std::tuple<int, int, QString>> Cells;
        // Empty rows count between filled ones but not at the end: sparse.csv has its last text in
        // row 3 and gives 4. An empty file still gives 1.
        int RowCount;
    } Cases[] = {
        {"plain.csv",
         "a;1,5;01.03.2024;TRUE\r\n",
         {{0, 0, "a"}, {0, 1, "1,5"}, {0, 2, "01.03.2024"}, {0, 3, "TRUE"}},
         1},
        {"UPPER.CSV", "x;y", {{0, 1, "y"}}, 1},
        {"bom.csv", "\xEF\xBB\xBFКод;Кол\n", {{0, 0, "Код"}, {0, 1, "Кол"}}, 1},
        {"cp1251.csv", "\xCA\xEE\xE4;\xB8\xEB\xEA\xE0\n", {{0, 0, "Код"}, {0, 1, "ёлка"}}, 1},
        {"quoted.csv",
         "\"Болт; М6\";\"Гайка \"\"М6\"\"\";\"две\r\nстроки\";\" края \"\n2;\"x\"y;a\"b\n",
         {{0, 0, "Болт; М6"},
          {0, 1, "Гайка \"М6\""},
          {0, 2, "две\r\nстроки"},
          {0, 3, " края "},
          {1, 1, "xy"},
          {1, 2, "a\"b"}},
         2},
        {"sparse.csv", ";;c\n\n\n;d;\r\r\n", {{0, 0, ""}, {0, 2, "c"}, {3, 1, "d"}, {3, 2, ""}, {4, 0, ""}}, 4},
        {"empty.csv", "", {{0, 0, ""}}, 1},
        {"open-quote.csv", "a;\"b;c\nd", {{0, 1, "b;c\nd"}}, 1},
        // Content decides: a text file named .xls is read as CSV.
        {"text.xls", "Код;Кол-во\nA-1;3\n", {{1, 0, "A-1"}, {1, 1, "3"}}, 2},
    };
    // The quoting rules the cases fix: text after a closing quote is joined on ("x"y gives xy), a
    // quote inside an unquoted cell stays (a"b), and an unclosed quote takes in delimiters and
    // line breaks up to the end of the file.
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        ASSERT_TRUE(WriteFile(Path(C.Name), C.Bytes));
        TSpreadSheetRW Reader = TSpreadSheetRW::CreateReader();
        Reader.Open(Path(C.Name));
        EXPECT_EQ(Reader.RowCount(), C.RowCount);
        for (const auto &[Row, Col, Text] : C.Cells)
            EXPECT_EQ(Reader.GetCellText(Row, Col), Text) << Row << "," << Col;
    }
}

TEST_F(SpreadSheetTest, CsvIsWrittenAsUtf8WithBomAndQuotes)
{
    TSpreadSheetRW Writer = TSpreadSheetRW::CreateWriter();
    Writer.SetCellText(0, 0, "Код");
    Writer.SetCellText(0, 2, "a;b");
    Writer.SetCellText(2, 1, "x\"y");
    Writer.SaveToFile(Path("out.csv"));
    // Row 0 has an empty middle cell, row 1 is a bare line break, and row 2 stops after its second
    // cell: rows are not padded to equal width. Quotes appear just around the texts with a
    // delimiter or a quote, and an inner quote is doubled.
    EXPECT_EQ(ReadFile(Path("out.csv")), QByteArray("\xEF\xBB\xBFКод;;\"a;b\"\r\n\r\n;\"x\"\"y\"\r\n"));
}

TEST_F(SpreadSheetTest, FailedSaveLeavesTheOldFileAndNoTemporaryFile)
{
    // The old content is no real workbook, so even a partial overwrite would be noticed.
    ASSERT_TRUE(WriteFile(Path("keep.xlsx"), "old"));
    ASSERT_TRUE(WriteFile(Path("keep.csv"), "old"));
    TSpreadSheetRW Writer = TSpreadSheetRW::CreateWriter();
    // One character over the limit of 32767.
    Writer.SetCellText(0, 0, QString(32768, 'x'));
    try {
        Writer.SaveToFile(Path("keep.xlsx"));
        FAIL() << "a cell over 32767 characters was saved";
    } catch (const EFormatError &E) {
        EXPECT_TRUE(E.Message().contains("A1")) << E.what();
        EXPECT_TRUE(E.Message().contains("32767")) << E.what();
    }
    for (const char *Name : {"keep.xls", "keep.ods", "keep"})
        EXPECT_THROW(Writer.SaveToFile(Path(Name)), EFormatError) << Name;
    // The writer still holds the over-long cell here, yet the missing folder must be what is
    // reported, as EFileError.
    EXPECT_THROW(Writer.SaveToFile(Path("missing/keep.xlsx")), EFileError);
    EXPECT_THROW(Writer.SaveToFile(Path("missing/keep.csv")), EFileError);
    EXPECT_EQ(ReadFile(Path("keep.xlsx")), "old");
    EXPECT_EQ(FolderEntries(), QStringList({"keep.csv", "keep.xlsx"}));

    // A successful save replaces the file whole.
    Writer.SetCellText(0, 0, "new");
    // The same writer stays usable after the failed saves, once the over-long text is replaced.
    Writer.SaveToFile(Path("keep.xlsx"));
    Writer.SaveToFile(Path("keep.csv"));
    EXPECT_EQ(ReadFile(Path("keep.csv")), QByteArray("\xEF\xBB\xBFnew\r\n"));
    TSpreadSheetRW Reader = TSpreadSheetRW::CreateReader();
    Reader.Open(Path("keep.xlsx"));
    EXPECT_EQ(Reader.GetCellText(0, 0), "new");
    EXPECT_EQ(FolderEntries(), QStringList({"keep.csv", "keep.xlsx"}));

    // A cell of exactly 32767 characters, two bytes each in UTF-8, is saved whole.
    Writer.SetCellText(0, 0, QString(32767, u'ж'));
    Writer.SaveToFile(Path("keep.xlsx"));
    // Opening again on the same reader replaces the sheet it held.
    Reader.Open(Path("keep.xlsx"));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two texts of 32767 characters.
    EXPECT_TRUE(Reader.GetCellText(0, 0) == QString(32767, u'ж'));
}

// Workbooks made by other programs hold the same order sheet: captions, codes, quantities, prices, dates, a
// zero-padded code, text in the quantity column, a boolean, a merged caption over A6:C6, a sum in D6 and a far cell.
TEST_F(SpreadSheetTest, ReadsWorkbooksOfOtherPrograms)
{
    // Numbers come as the shortest text with a point, dates as dd.mm.yyyy with the time added
    // where the cell has one. A merged caption belongs to its top left cell, and the rest of the
    // range reads as empty.
    const std::vector<std::tuple<int, int, QString>> Common = {
        {0, 0, "Артикул"},
        {0, 2, "Кол-во"},
        {1, 0, "A-001"},
        {1, 1, "Болт М6; оцинкованный"},
        {1, 2, "10"},
        {1, 3, "12.5"},
        {1, 4, "01.03.2024"},
        {2, 1, "Гайка \"М6\""},
        {2, 2, "2.5"},
        {2, 3, "0.1"},
        {2, 4, "01.03.2024 10:20:30"},
        {3, 0, "001234"},
        {3, 2, "пять"},
        {3, 3, "-3"},
        {5, 0, "Итого по заказу"},
        {5, 1, ""},
        {5, 2, ""},
        {39, 7, "далеко"},
        {39, 6, ""},
        {40, 7, ""},
    };
    struct Case {
        const char *File;
        // Expected text of D6. Where a result can be read it is 12.6, the sum of 12.5 in D2 and
        // 0.1 in D3.
        QString Sum;
        // Whether reading must leave a note about D6. An empty sum alone does not decide it: the
        // xlwt workbook gives an empty text and no note.
        bool SumNote;
    } Cases[] = {
        {"libreoffice-order.xlsx", "12.6", false},
        {"libreoffice-order.xls", "12.6", false},
        {"openpyxl-order.xlsx", "", true},
        {"xlwt-order.xls", "", false},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.File);
        TSpreadSheetRW Reader = TSpreadSheetRW::CreateReader();
        Reader.Open(SheetFixture(C.File));
        // The far cell is in row 39, so the count is 40 despite the empty rows before it.
        EXPECT_EQ(Reader.RowCount(), 40);
        for (const auto &[Row, Col, Text] : Common)
            EXPECT_EQ(Reader.GetCellText(Row, Col), Text) << Row << "," << Col;
        EXPECT_EQ(Reader.GetCellText(3, 4), "TRUE");
        EXPECT_EQ(Reader.GetCellText(5, 3), C.Sum);
        // The exact count also shows that no other cell caused a note.
        EXPECT_EQ(Reader.ReadNotes().size(), C.SumNote ? 1 : 0);
        if (C.SumNote)
            EXPECT_TRUE(Reader.ReadNotes().value(0).contains("D6")) << Reader.ReadNotes().value(0).toStdString();
    }
}

// Long texts make the shared string table of an .xls run on over several records, some switching between 8-bit
// and UTF-16 characters where a record ends.
TEST_F(SpreadSheetTest, ReadsXlsStringsThatRunOverSeveralRecords)
{
    TSpreadSheetRW Reader = TSpreadSheetRW::CreateReader();
    Reader.Open(SheetFixture("xlwt-long-strings.xls"));
    ASSERT_EQ(Reader.RowCount(), 6);
    for (int N = 0; N < 6; ++N) {
        // Row 0 is 3000 letters z and "|0"; row 1 is 4500 Cyrillic letters and "|1", 9000 bytes in
        // UTF-16 and so more than the 8224 data bytes a BIFF8 record can hold. The number at the
        // end exposes a text that was cut short or shifted into another row.
        const QString Expected =
            QString(3000 + N * 1500, N % 2 ? QChar(0x0416) : QChar('z')) + "|" + QString::number(N);
        EXPECT_EQ(Reader.GetCellText(N, 0), Expected) << N;
        EXPECT_EQ(Reader.GetCellText(N, 1), QString::number(N));
    }
}

// A workbook saved in the 1904 date system counts its day numbers from 01.01.1904: the same numbers stand four years
// and a day later than in the 1900 system. The fixture's date-system record is switched to 1904 here.
TEST_F(SpreadSheetTest, XlsDatesFollowTheWorkbooksDateSystem)
{
    QByteArray Bytes = ReadFile(SheetFixture("xlwt-order.xls"));
    // The length is given because the pattern contains zero bytes, at the first of which a plain C
    // string would end.
    const QByteArray DateMode("\x22\x00\x02\x00\x00\x00", 6);
    const qsizetype At = Bytes.indexOf(DateMode);
    ASSERT_GE(At, 0);
    // A second match would leave it open whether the patch hits the record or other data.
    ASSERT_EQ(Bytes.indexOf(DateMode, At + 1), -1);
    // Sets the low byte of the record's value, after two bytes of type and two of length; the file
    // keeps its size, so offsets inside it stay valid.
    Bytes[At + 4] = 1;
    ASSERT_TRUE(WriteFile(Path("1904.xls"), Bytes));

    TSpreadSheetRW Reader = TSpreadSheetRW::CreateReader();
    Reader.Open(Path("1904.xls"));
    // 01.03.2024 plus 1462 days; the time of day in the next check does not move.
    EXPECT_EQ(Reader.GetCellText(1, 4), "02.03.2028");
    EXPECT_EQ(Reader.GetCellText(2, 4), "02.03.2028 10:20:30");
    // numbers that are no dates stay as they were
    EXPECT_EQ(Reader.GetCellText(1, 3), "12.5");
    EXPECT_EQ(Reader.GetCellText(3, 0), "001234");
}

TEST_F(SpreadSheetTest, PasswordProtectedWorkbooksAreRefusedClearly)
{
    for (const char *File : {"encrypted-order.xlsx", "encrypted-order.xls"}) {
        SCOPED_TRACE(File);
        TSpreadSheetRW Reader = TSpreadSheetRW::CreateReader();
        // A good workbook is opened first, so that the checks at the end prove the failed Open
        // cleared its 40 rows and did not leave the old order on show.
        Reader.Open(SheetFixture("libreoffice-order.xlsx"));
        try {
            Reader.Open(SheetFixture(File));
            FAIL() << "opened";
        } catch (const EFormatError &E) {
            EXPECT_TRUE(E.Message().contains("защищён паролем")) << E.what();
            // The message must also name the refused file.
            EXPECT_TRUE(E.Message().contains(File)) << E.what();
        }
        EXPECT_EQ(Reader.RowCount(), 0);
        EXPECT_EQ(Reader.GetCellText(0, 0), QString());
    }
}

} // namespace
