// The .xlsx reader on packages built for the case (string kinds, styles, sparse cells, merged ranges, unusual part
// paths) and every reader on damaged, disguised, oversized and randomly broken files.
#include "support/SheetFiles.h"

#include "extensions/uSpreadSheetRW.h"
#include "platform/uExceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Writes small files into a temporary folder, byte by byte or as packages of XML parts, opens them
// with TSpreadSheetRW and checks the cell texts or the refusal. Limits are set on a reader before
// the file under test is opened. A refusal is expected as EFormatError with a telling message and
// an empty reader, while a path that cannot be opened as a file gives EFileError. Sizes and counts
// are chosen so that the intended bound is the one that trips. Rel is the common start of the
// relation types used in the packages.
const QByteArray Rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Fixture that gives a test its own folder and the two usual ways to open a file: ExpectRefused
// for files that must fail, OpenParts for packages that must be read.
class XlsxTest : public testing::Test
{
protected:
    QString Path(const QString &Name) const { return FDir.filePath(Name); }

    // Opening the file Name is refused with a message that holds Message and the file's name, and the reader is left
    // holding no rows.
    void ExpectRefused(TSpreadSheetRW &Reader, const QString &Name, const char *Message)
    {
        // Just EFormatError is caught; another exception leaves the function and fails the test by
        // itself.
        try {
            Reader.Open(Path(Name));
            ADD_FAILURE() << "opened";
        } catch (const EFormatError &E) {
            EXPECT_TRUE(E.Message().contains(QString::fromUtf8(Message))) << E.what();
            EXPECT_TRUE(E.Message().contains(Name)) << E.what();
        }
        // Checked after a failed Open, so rows of a book opened earlier or read before the error
        // must be gone as well.
        EXPECT_EQ(Reader.RowCount(), 0);
    }

    // Writes the package and opens it; the adapter holds the first sheet.
    TSpreadSheetRW OpenParts(const TZipParts &Parts, const TSheetLimits &Limits = TSheetLimits())
    {
        // EXPECT is used because ASSERT needs a function that returns nothing. A second call in
        // the same test overwrites book.xlsx.
        EXPECT_TRUE(WriteZip(Path("book.xlsx"), Parts));
        TSpreadSheetRW Reader = TSpreadSheetRW::CreateReader();
        Reader.SetLimits(Limits);
        Reader.Open(Path("book.xlsx"));
        return Reader;
    }

    QTemporaryDir FDir;
};

TEST_F(XlsxTest, StringsNumbersDatesAndErrors)
{
    // The first string keeps its outer spaces and has an escaped carriage return. The second is
    // joined from its two runs to "Болт", and the phonetic reading in rPh is left out.
    const QByteArray Strings =
        "<si><t xml:space=\"preserve\"> Код_x000D_ </t></si>"
        "<si><r><t>Бол</t></r><r><rPr><b/></rPr><t>т</t></r><rPh sb=\"0\" eb=\"1\"><t>ボ</t></rPh>"
        "</si>";
    // A cell's s attribute is an index into cellXfs. The cellStyleXfs list before it holds a
    // format too and must not be counted: with it in, s="1" would point at the general format and
    // B2 would read 45352 instead of 01.03.2024.
    const QByteArray Styles = "<numFmts count=\"4\"><numFmt numFmtId=\"164\" formatCode=\"h:mm\"/>"
                              "<numFmt numFmtId=\"165\" formatCode=\"[$-419]DD\\ MMMM\\ YYYY\\ hh:mm\"/>"
                              "<numFmt numFmtId=\"166\" formatCode=\"00000\"/>"
                              "<numFmt numFmtId=\"167\" formatCode=\"&quot;dm&quot; 0\"/></numFmts>"
                              "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
                              "<cellXfs count=\"7\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
                              "<xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf numFmtId=\"0\"/><xf numFmtId=\"167\"/>"
                              "</cellXfs>";
    // A cell or row without an address follows the one before it, so the third cell is C1 and the
    // second row is row 2. Style 99 does not exist and falls back to the general format, which
    // also turns -0 into 0. Text in a numeric cell is kept as it stands.
    const QByteArray Sheet = SheetXml(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c t=\"inlineStr\"><is><r><t>Инлайн </t></r><r><t>текст</t></r></is></c>"
        "<c t=\"str\"><f>A1&amp;B1</f><v>формула</v></c><c t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
        "<c t=\"b\"><v>0</v></c><c t=\"d\"><v>2024-03-01T00:00:00</v></c><c t=\"n\"><v>не число</v></c></row>"
        "<row><c><v>42</v></c><c s=\"1\"><v>45352</v></c><c s=\"2\"><v>0.5</v></c><c s=\"3\"><v>45352.25</v></c>"
        "<c s=\"4\"><v>7</v></c><c s=\"5\"><v>0.30000000000000004</v></c><c s=\"6\"><v>1e20</v></c>"
        "<c s=\"99\"><v>-0</v></c><c><f>SUM(A2:B2)</f><v>45394</v></c></row>"
        "<row r=\"1000\"><c r=\"XFD1000\"><v>1</v></c></row>");
    TSpreadSheetRW Reader = OpenParts(XlsxParts(Sheet, Strings, Styles));
    const QString Expected[2][9] = {
        {" Код\r ", "Болт", "Инлайн текст", "формула", "#DIV/0!", "FALSE", "01.03.2024", "не число", ""},
        {"42", "01.03.2024", "12:00:00", "01.03.2024 06:00:00", "00007", "0.3", "1E20", "0", "45394"},
    };
    for (int Row = 0; Row < 2; ++Row)
        for (int Col = 0; Col < 9; ++Col)
            EXPECT_EQ(Reader.GetCellText(Row, Col), Expected[Row][Col]) << Row << "," << Col;
    // Row 1000 holds a single cell in the last column, so the count runs to the last filled row
    // and the gap before it reads as empty.
    EXPECT_EQ(Reader.RowCount(), 1000);
    EXPECT_EQ(Reader.GetCellText(999, 16383), "1");
    EXPECT_EQ(Reader.GetCellText(998, 16383), QString());
    // Both formulas with a number, like the others, carry a stored result, so there is nothing to
    // note.
    EXPECT_TRUE(Reader.ReadNotes().isEmpty());
}

TEST_F(XlsxTest, MergedRangesKeepOnlyTheirTopLeftCell)
{
    // Some programs keep the values of covered cells in the file; the sheet shows only the first one.
    const QByteArray Sheet = SheetXml("<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>верх</t></is></c>"
                                      "<c r=\"B3\"><v>5</v></c></row>"
                                      "<row r=\"4\"><c r=\"A4\"><v>6</v></c><c r=\"C4\"><v>7</v></c></row>"
                                      "<row r=\"9\"><c r=\"B9\"><v>8</v></c></row>",
                                      "<mergeCells count=\"3\"><mergeCell ref=\"A3:B4\"/><mergeCell ref=\"B9:B9\"/>"
                                      "<mergeCell ref=\"B9:A1048576\"/></mergeCells>");
    // A3:B4 hides B3 and A4, while C4 lies outside and stays. B9:B9 is one cell and hides nothing.
    // B9:A1048576 names its corners crosswise; put in order it starts at A9, so B9 is covered.
    TSpreadSheetRW Reader = OpenParts(XlsxParts(Sheet));
    EXPECT_EQ(Reader.GetCellText(2, 0), "верх");
    EXPECT_EQ(Reader.GetCellText(2, 1), QString());
    EXPECT_EQ(Reader.GetCellText(3, 0), QString());
    EXPECT_EQ(Reader.GetCellText(3, 2), "7");
    EXPECT_EQ(Reader.GetCellText(8, 1), QString()); // covered by the range whose corner is A9
    // With B9 hidden, row 9 has nothing left to show, and the last filled row is row 4 with C4.
    EXPECT_EQ(Reader.RowCount(), 4);
}

TEST_F(XlsxTest, PartsFoundThroughRelationsWithPrefixesAnd1904Dates)
{
    // The reader has to follow the relations, since no part but the root one has a usual name. The
    // chart sheet comes first and is passed over for the first worksheet. Targets are written from
    // the package root, relative to the workbook's folder and with "..", and the elements and the
    // relation attribute use uncommon prefixes. The external link is no part and must not be
    // looked for.
    const TZipParts Parts = {
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"r9\" Type=\"" +
                            Rel + "/officeDocument\" Target=\"/xl/book.xml\"/></Relationships>"},
        {"xl/book.xml", "<x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                        "xmlns:rel=\"" +
                            Rel +
                            "\"><x:workbookPr date1904=\"true\"/><x:sheets><x:sheet name=\"Диаграмма\" rel:id=\"c1\"/>"
                            "<x:sheet name=\"Данные\" rel:id=\"w1\"/></x:sheets></x:workbook>"},
        {"xl/_rels/book.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"c1\" Type=\"" +
             Rel + "/chartsheet\" Target=\"chartsheets/sheet1.xml\"/><Relationship Id=\"w1\" Type=\"" + Rel +
             "/worksheet\" Target=\"../xl/data/first.xml\"/><Relationship Id=\"s1\" Type=\"" + Rel +
             "/styles\" Target=\"/xl/st.xml\"/><Relationship Id=\"h1\" Type=\"" + Rel +
             "/hyperlink\" Target=\"http://example.invalid/\" TargetMode=\"External\"/></Relationships>"},
        {"xl/data/first.xml",
         "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
         "<x:row r=\"1\"><x:c r=\"A1\" s=\"1\"><x:v>0</x:v></x:c></x:row></x:sheetData></x:worksheet>"},
        {"xl/st.xml", "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"},
    };
    TSpreadSheetRW Reader = OpenParts(Parts);
    EXPECT_EQ(Reader.RowCount(), 1);
    // Day 0 with date format 14 gives this date just in the 1904 system, so both the workbook's
    // flag and the styles part were read.
    EXPECT_EQ(Reader.GetCellText(0, 0), "01.01.1904");
}

TEST_F(XlsxTest, WorkbookWithoutWorksheetAndFormulaWithoutResult)
{
    TZipParts Parts = XlsxParts(SheetXml(""));
    // Part 1 of XlsxParts is the workbook; this relies on the order in which the helper lists its
    // parts.
    Parts[1].second = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets/>"
                      "</workbook>";
    // A book without worksheets is an empty one, not an error.
    EXPECT_EQ(OpenParts(Parts).RowCount(), 0);

    // B2 has no result and C2 an empty one, so both are noted. D2 is a text formula whose result
    // is the empty string, which is a proper result.
    TSpreadSheetRW Reader = OpenParts(
        XlsxParts(SheetXml("<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><f>A2*2</f></c>"
                           "<c r=\"C2\"><f>A2*3</f><v></v></c><c r=\"D2\" t=\"str\"><f>\"\"</f><v></v></c></row>")));
    EXPECT_EQ(Reader.RowCount(), 2);
    EXPECT_EQ(Reader.GetCellText(1, 1), QString());
    // ASSERT stops here if the list is empty, since front() below needs an element.
    ASSERT_EQ(Reader.ReadNotes().size(), 1);
    const QString Note = Reader.ReadNotes().front();
    EXPECT_TRUE(Note.contains("B2, C2") && !Note.contains("D2") && Note.contains("2 шт.")) << Note.toStdString();
}

// A valid package of many cells, for cutting and breaking.
TZipParts LargeParts(int Rows)
{
    // Two filled cells a row, so 3000 rows make 6000 cells. The text number is Row * 7919 modulo
    // 100003, which differs from row to row up to 100002 and keeps the data from packing too well;
    // row 2 gives 15838.
    QByteArray Data;
    for (int Row = 1; Row <= Rows; ++Row)
        Data += "<row r=\"" + QByteArray::number(Row) + "\"><c r=\"A" + QByteArray::number(Row) +
                "\" t=\"inlineStr\"><is><t>Товар " + QByteArray::number(Row * 7919 % 100003) + "</t></is></c><c r=\"B" +
                QByteArray::number(Row) + "\"><v>" + QByteArray::number(Row % 97) + "</v></c></row>";
    return XlsxParts(SheetXml(Data));
}

TEST_F(XlsxTest, DamagedDisguisedAndOversizedFilesGetClearMessages)
{
    ASSERT_TRUE(WriteZip(Path("good.xlsx"), LargeParts(3000)));
    const QByteArray Good = ReadFile(Path("good.xlsx"));
    const QByteArray GoodXls = ReadFile(SheetFixture("libreoffice-order.xls"));
    // 64 bytes from a quarter of the file on are changed. XOR with a value other than zero alters
    // each of them, so the damage cannot fall on bytes that stay the same.
    QByteArray Flipped = Good;
    for (qsizetype I = Flipped.size() / 4; I < Flipped.size() / 4 + 64; ++I)
        Flipped[I] = char(Flipped[I] ^ 0x5A);

    // Packs the parts and returns the file's bytes. The scratch file is overwritten by each call,
    // so the bytes are read back at once.
    auto Zip = [&](const TZipParts &Parts) {
        EXPECT_TRUE(WriteZip(Path("part.zip"), Parts));
        return ReadFile(Path("part.zip"));
    };
    auto WithSheet = [&](const QByteArray &Sheet, const QByteArray &Strings = QByteArray()) {
        return Zip(XlsxParts(Sheet, Strings));
    };
    // The sheet is the last part of XlsxParts. Without it the workbook still names a sheet that
    // the package does not hold.
    TZipParts NoSheetPart = XlsxParts(SheetXml(""));
    NoSheetPart.pop_back();
    // 200000 rows of 25 bytes unpack to 5 MB but pack very small. The values are empty, so the
    // bound on unpacked bytes is meant to stop them, not the one on filled cells.
    QByteArray Bomb;
    for (int I = 0; I < 200000; ++I)
        Bomb += "<row><c><v></v></c></row>";

    // One set of limits serves several cases. big.csv has 3000 bytes and breaks the file bound,
    // while cells.csv has 1100 cells in 2200 bytes, so it passes that bound and breaks the one on
    // cells.
    TSheetLimits Small;
    Small.MaxUnpackedBytes = 1 << 20;
    Small.MaxCells = 1000;
    Small.MaxFileBytes = 2500;

    // The kind of file is told by its content, so several names carry a misleading extension. Byte
    // strings with zeros inside need an explicit length. Addresses lie one step outside the sheet:
    // XFE follows the last column XFD, and row 1048577 follows the last row.
    struct Case {
        const char *Name;
        QByteArray Bytes;
        bool SmallLimits;
        const char *Message;
    } Cases[] = {
        {"cut.xlsx", Good.left(Good.size() * 6 / 10), false, "повреждён"},
        {"cut-early.xlsx", Good.left(40), false, "повреждён"},
        {"flipped.xlsx", Flipped, false, "повреждён"},
        {"document.xlsx", Zip({{"word/document.xml", "<w:document/>"}}), false, "не книга Excel"},
        {"table.xlsx", Zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", "<x/>"}}),
         false, "OpenDocument"},
        {"binary.xlsx", Zip({{"xl/workbook.bin", "\x83\x01"}}), false, ".xlsb"},
        {"unclosed.xlsx", WithSheet("<worksheet><sheetData><row><c><v>1</v></row>"), false, "повреждён"},
        {"string-index.xlsx", WithSheet(SheetXml("<row><c r=\"C7\" t=\"s\"><v>5</v></c></row>"), "<si><t>a</t></si>"),
         false, "C7 ссылается на отсутствующую строку 5"},
        {"cell-ref.xlsx", WithSheet(SheetXml("<row><c r=\"7C\"><v>5</v></c></row>")), false, "неверный адрес"},
        {"wide-ref.xlsx", WithSheet(SheetXml("<row><c r=\"XFE1\"><v>5</v></c></row>")), false, "неверный адрес"},
        {"row-number.xlsx", WithSheet(SheetXml("<row r=\"1048577\"><c><v>5</v></c></row>")), false,
         "неверный номер строки"},
        {"row-min.xlsx", WithSheet(SheetXml("<row r=\"-2147483648\"><c><v>5</v></c></row>")), false,
         "неверный номер строки"},
        {"row-zero.xlsx", WithSheet(SheetXml("<row r=\"0\"><c><v>5</v></c></row>")), false, "неверный номер строки"},
        {"entities.xlsx",
         WithSheet("<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>" + SheetXml("&b;")),
         false, "DTD"},
        {"no-sheet.xlsx", Zip(NoSheetPart), false, "нет листа"},
        {"bomb.xlsx", WithSheet(SheetXml(Bomb)), true, "больше 1 МБ"},
        {"cells.xlsx", Good, true, "больше 1000 заполненных ячеек"},
        {"garbage.xlsx", QByteArray("\x01\x02\x00\x03garbage", 11), false, "не распознан"},
        {"ole-garbage.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(600, '\x07'), false,
         "повреждён"},
        {"cut.xls", GoodXls.left(3000), false, "повреждён"},
        {"big.xls", GoodXls, true, "слишком велик"},
        {"page.xls", "\xEF\xBB\xBF  <!DOCTYPE html><html><table><tr><td>1</td></tr></table></html>", false, "HTML"},
        {"unicode.csv", QByteArray("\xFF\xFE;\0a\0", 6), false, "UTF-16"},
        {"big.csv", QByteArray(3000, 'x'), true, "слишком велик"},
        {"cells.csv", QByteArray(1100, ';').replace(";", "1;"), true, "больше 1000 заполненных ячеек"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        ASSERT_TRUE(WriteFile(Path(C.Name), C.Bytes));
        TSpreadSheetRW Reader = TSpreadSheetRW::CreateReader();
        // A good book is opened first, under the default limits, so the checks after the refusal
        // show that its rows are dropped and not left on view.
        Reader.Open(SheetFixture("libreoffice-order.xlsx"));
        if (C.SmallLimits)
            Reader.SetLimits(Small);
        ExpectRefused(Reader, C.Name, C.Message);
        EXPECT_EQ(Reader.GetCellText(0, 0), QString());
    }

    TSpreadSheetRW Reader = TSpreadSheetRW::CreateReader();
    // A missing file and a folder are file errors, not format errors, so callers can tell them
    // apart.
    EXPECT_THROW(Reader.Open(Path("missing.xlsx")), EFileError);
    EXPECT_THROW(Reader.Open(FDir.path()), EFileError);
}

TEST_F(XlsxTest, LongFormatsAndTextsCannotTakeMemoryBeyondTheBound)
{
    // Padding stops where spreadsheet programs stop: format codes of 255 characters.
    const auto ZeroFormat = [](int Zeros) {
        // The padded format is cell style 1; style 0 stays general.
        return "<numFmts><numFmt numFmtId=\"164\" formatCode=\"" + QByteArray(Zeros, '0') +
               "\"/></numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs>";
    };
    // 2000 cells share that style. Padding each to 100000 characters would make 200 million
    // characters from a small file.
    QByteArray Cells;
    for (int I = 1; I <= 2000; ++I)
        Cells += "<row r=\"" + QByteArray::number(I) + "\"><c r=\"A" + QByteArray::number(I) +
                 "\" s=\"1\"><v>7</v></c></row>";
    // With 255 zeros the 7 gets 254 zeros before it. One zero more and the code is no longer used
    // for padding, so the plain 7 is shown.
    for (const auto &[Zeros, Expected] :
         {std::pair{255, QString(254, u'0') + u'7'}, std::pair{256, QString(u'7')}, std::pair{100000, QString(u'7')}}) {
        TSpreadSheetRW Reader = OpenParts(XlsxParts(SheetXml(Cells), QByteArray(), ZeroFormat(Zeros)));
        EXPECT_EQ(Reader.GetCellText(1999, 0), Expected) << Zeros;
    }

    const QByteArray OneCell = SheetXml("<row><c t=\"s\"><v>0</v></c></row>");
    // 400 strings of 1000 letters make about 406 KB of XML, which alone stays below 1 MB. The
    // refusal under Small therefore needs the strings held in memory to be counted as well.
    QByteArray ManyStrings;
    for (int I = 0; I < 400; ++I)
        ManyStrings += "<si><t>" + QByteArray(1000, char('a' + I % 26)) + "</t></si>";
    TSheetLimits Small;
    Small.MaxUnpackedBytes = 1 << 20;
    // The bound of 1048576 characters applies to the whole cell: long-runs has four runs of
    // 300000, each short enough, that add up to 1200000. In long-format the attribute itself, 17
    // MB long, is over the bound for one piece of XML.
    const struct {
        const char *Name;
        TZipParts Parts;
        TSheetLimits Limits;
        const char *Message;
    } Cases[] = {
        {"long-string.xlsx",
         XlsxParts(OneCell, "<si><t>" + QByteArray(1200000, 'x') + "</t></si>"),
         {},
         "ячейка с текстом длиннее 1048576 знаков"},
        {"long-runs.xlsx",
         XlsxParts(OneCell, "<si>" +
                                QByteArray("<r><t>").append(QByteArray(300000, 'y')).append("</t></r>").repeated(4) +
                                "</si>"),
         {},
         "ячейка с текстом длиннее 1048576 знаков"},
        {"long-inline.xlsx",
         XlsxParts(SheetXml("<row><c t=\"inlineStr\"><is><t>" + QByteArray(1100000, 'z') + "</t></is></c></row>")),
         {},
         "ячейка с текстом длиннее 1048576 знаков"},
        {"long-format.xlsx",
         XlsxParts(SheetXml(Cells), QByteArray(), ZeroFormat(17 << 20)),
         {},
         "текст или тег длиннее 16 МБ"},
        {"strings.xlsx", XlsxParts(OneCell, ManyStrings), Small, "больше 1 МБ"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        ASSERT_TRUE(WriteZip(Path(C.Name), C.Parts));
        TSpreadSheetRW Reader = TSpreadSheetRW::CreateReader();
        Reader.SetLimits(C.Limits);
        ExpectRefused(Reader, C.Name, C.Message);
    }
    // Without the counted strings the same file fits.
    TSheetLimits Roomy = Small;
    // Twice the bound leaves room for the XML and the strings together, and the first string is
    // read whole.
    Roomy.MaxUnpackedBytes = 2 << 20;
    EXPECT_EQ(OpenParts(XlsxParts(OneCell, ManyStrings), Roomy).GetCellText(0, 0), QString(1000, u'a'));
}

// Every bound of the readers holds a value exactly on it and refuses one just past it: the sheet's last row and
// column, the longest cell text (also one written with an escaped character), the most cells and the largest file.
TEST_F(XlsxTest, ValuesOnTheBoundsAreReadAndJustPastThemRefused)
{
    // Taken from the default limits, while the messages below spell out 1048576; a changed default
    // means changing those texts too.
    const int Longest = int(TSheetLimits().MaxCellChars);
    const auto Shared = [](const QByteArray &Text) {
        return XlsxParts(SheetXml("<row><c t=\"s\"><v>0</v></c></row>"), "<si><t>" + Text + "</t></si>");
    };
    const auto Inline = [](const QByteArray &Text) {
        return XlsxParts(SheetXml("<row><c t=\"inlineStr\"><is><t>" + Text + "</t></is></c></row>"));
    };
    const auto Zip = [&](const TZipParts &Parts) {
        EXPECT_TRUE(WriteZip(Path("part.zip"), Parts));
        return ReadFile(Path("part.zip"));
    };
    // One row with the values 1 to Count, so with three cells the last one, in column 2, reads
    // "3".
    const auto Cells = [](int Count) {
        QByteArray Row = "<row>";
        for (int I = 0; I < Count; ++I)
            Row += "<c><v>" + QByteArray::number(I + 1) + "</v></c>";
        return XlsxParts(SheetXml(Row + "</row>"));
    };
    TSheetLimits ThreeCells;
    ThreeCells.MaxCells = 3;
    // The file cases fit this exactly: 2499 separators and one letter are 2500 bytes, and the
    // letter lands in column 2499.
    TSheetLimits SmallFile;
    SmallFile.MaxFileBytes = 2500;
    // For a file that is read, Row and Col name its last filled cell, since the row count is
    // checked against Row + 1. Length is measured after decoding: Longest - 1 letters and _x000D_
    // are longer than the bound in the file but come to Longest characters. A doubled quote in the
    // CSV case likewise counts once. Rows and cells without an address must not step past the
    // sheet's edge either.
    const struct {
        const char *Name;
        QByteArray Bytes;
        TSheetLimits Limits;
        int Row, Col;
        QString Text;        // the cell's text when the file is read
        const char *Refused; // a part of the message when it is refused
    } Cases[] = {
        {"last-row.xlsx",
         Zip(XlsxParts(SheetXml("<row r=\"1048576\"><c r=\"A1048576\"><v>7</v></c></row>"))),
         {},
         1048575,
         0,
         "7",
         nullptr},
        {"last-cell.xlsx",
         Zip(XlsxParts(SheetXml("<row r=\"1048576\"><c r=\"XFD1048576\"><v>8</v></c></row>"))),
         {},
         1048575,
         16383,
         "8",
         nullptr},
        {"row-after-last.xlsx",
         Zip(XlsxParts(SheetXml("<row r=\"1048576\"><c><v>1</v></c></row><row><c><v>2</v></c></row>"))),
         {},
         0,
         0,
         "",
         "строк больше, чем вмещает лист"},
        {"cell-after-last.xlsx",
         Zip(XlsxParts(SheetXml("<row><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>"))),
         {},
         0,
         0,
         "",
         "ячейка без адреса"},
        {"shared-longest.xlsx", Zip(Shared(QByteArray(Longest, 'a'))), {}, 0, 0, QString(Longest, u'a'), nullptr},
        {"shared-escaped.xlsx",
         Zip(Shared(QByteArray(Longest - 1, 'a') + "_x000D_")),
         {},
         0,
         0,
         QString(Longest - 1, u'a') + u'\r',
         nullptr},
        {"shared-past.xlsx", Zip(Shared(QByteArray(Longest + 1, 'a'))), {}, 0, 0, "", "длиннее 1048576 знаков"},
        {"shared-escaped-past.xlsx",
         Zip(Shared(QByteArray(Longest, 'a') + "_x000D_")),
         {},
         0,
         0,
         "",
         "длиннее 1048576 знаков"},
        {"inline-longest.xlsx", Zip(Inline(QByteArray(Longest, 'b'))), {}, 0, 0, QString(Longest, u'b'), nullptr},
        {"inline-past.xlsx", Zip(Inline(QByteArray(Longest + 1, 'b'))), {}, 0, 0, "", "длиннее 1048576 знаков"},
        {"cells.xlsx", Zip(Cells(3)), ThreeCells, 0, 2, "3", nullptr},
        {"cells-past.xlsx", Zip(Cells(4)), ThreeCells, 0, 0, "", "больше 3 заполненных ячеек"},
        {"last-row.csv", QByteArray(1048575, '\n') + "x", {}, 1048575, 0, "x", nullptr},
        {"row-after-last.csv", QByteArray(1048576, '\n') + "x", {}, 0, 0, "", "больше строк или столбцов"},
        {"last-column.csv", QByteArray(16383, ';') + "y", {}, 0, 16383, "y", nullptr},
        {"column-after-last.csv", QByteArray(16384, ';') + "y", {}, 0, 0, "", "больше строк или столбцов"},
        {"longest.csv", QByteArray(Longest, 'c'), {}, 0, 0, QString(Longest, u'c'), nullptr},
        {"quoted-longest.csv",
         "\"" + QByteArray(Longest - 1, 'c') + "\"\"\"",
         {},
         0,
         0,
         QString(Longest - 1, u'c') + u'"',
         nullptr},
        {"longest-past.csv", QByteArray(Longest + 1, 'c'), {}, 0, 0, "", "длиннее 1048576 знаков"},
        {"cells.csv", "1;2;3", ThreeCells, 0, 2, "3", nullptr},
        {"cells-past.csv", "1;2;3\n4", ThreeCells, 0, 0, "", "больше 3 заполненных ячеек"},
        {"file.csv", QByteArray(2499, ';') + "z", SmallFile, 0, 2499, "z", nullptr},
        {"file-past.csv", QByteArray(2500, ';') + "z", SmallFile, 0, 0, "", "слишком велик"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        ASSERT_TRUE(WriteFile(Path(C.Name), C.Bytes));
        TSpreadSheetRW Reader = TSpreadSheetRW::CreateReader();
        Reader.SetLimits(C.Limits);
        if (C.Refused) {
            ExpectRefused(Reader, C.Name, C.Refused);
            continue;
        }
        // Caught here so that one file refused by mistake is reported under its name and the
        // remaining cases still run.
        try {
            Reader.Open(Path(C.Name));
        } catch (const Exception &E) {
            ADD_FAILURE() << E.what();
            continue;
        }
        EXPECT_EQ(Reader.RowCount(), C.Row + 1);
        // The texts are compared inside EXPECT_TRUE and just the size is printed, because
        // EXPECT_EQ would put a million characters into the log.
        EXPECT_TRUE(Reader.GetCellText(C.Row, C.Col) == C.Text) << Reader.GetCellText(C.Row, C.Col).size();
    }
}

// The .xls reader's bounds on cells and file bytes hold a workbook of exactly their size.
TEST_F(XlsxTest, XlsWorkbookOfExactlyTheBoundsIsRead)
{
    const QString Book = SheetFixture("libreoffice-order.xls");
    // Read once under the default limits to learn how many cells the book fills.
    TSpreadSheetRW Whole = TSpreadSheetRW::CreateReader();
    Whole.Open(Book);
    // 256 columns are all an .xls sheet can have, so the inner loop misses no cell.
    qint64 Filled = 0;
    for (int Row = 0; Row < Whole.RowCount(); ++Row)
        for (int Col = 0; Col < 256; ++Col)
            Filled += Whole.GetCellText(Row, Col).isEmpty() ? 0 : 1;
    // With more than one filled cell, the bound lowered by one below is still above zero.
    ASSERT_GT(Filled, 1);
    const qint64 Bytes = QFileInfo(Book).size();
    // Four runs: each bound is set to the exact size, which must be read, and to one less, which
    // must be refused. The other bound keeps its default meanwhile.
    for (const bool CellBound : {true, false})
        for (const qint64 Less : {0, 1}) {
            SCOPED_TRACE(testing::Message() << (CellBound ? "cells " : "bytes ") << Less);
            // The conditional below picks the field to assign to, which works because both limits
            // have the same type.
            TSheetLimits Limits;
            (CellBound ? Limits.MaxCells : Limits.MaxFileBytes) = (CellBound ? Filled : Bytes) - Less;
            TSpreadSheetRW Reader = TSpreadSheetRW::CreateReader();
            Reader.SetLimits(Limits);
            if (Less == 0) {
                Reader.Open(Book);
                EXPECT_EQ(Reader.RowCount(), Whole.RowCount());
            } else {
                EXPECT_THROW(Reader.Open(Book), EFormatError);
            }
        }
}

TEST_F(XlsxTest, HugeMergedRangeCostsOnlyTheCellsItCovers)
{
    // The first range covers over 17 billion positions, too many to visit one by one, while the
    // sheet has 40000 filled cells. The test ends in reasonable time if the work follows the
    // filled cells.
    TZipParts Parts = LargeParts(20000);
    // The last part is the sheet, and the ranges go in just before its closing tag, after the cell
    // data.
    Parts.back().second.replace("</worksheet>", "<mergeCells><mergeCell ref=\"A2:XFD1048576\"/>"
                                                "<mergeCell ref=\"A1:A1\"/></mergeCells></worksheet>");
    TSpreadSheetRW Reader = OpenParts(Parts);
    // Row 1 lies above the range and keeps both cells; below it A2 alone survives as the corner,
    // so two rows remain.
    EXPECT_EQ(Reader.RowCount(), 2);
    EXPECT_EQ(Reader.GetCellText(0, 1), "1");
    EXPECT_EQ(Reader.GetCellText(1, 0), "Товар 15838");
    EXPECT_EQ(Reader.GetCellText(1, 1), QString());
}

// Random damage never crashes a reader: each broken file is either refused with the program's error or read
// within the limits.
TEST_F(XlsxTest, RandomlyBrokenFilesAreRefusedOrReadWithinLimits)
{
    ASSERT_TRUE(WriteZip(Path("good.xlsx"), LargeParts(200)));
    // One package and two .xls books, so both binary and zipped formats get damaged.
    const QByteArray Sources[] = {ReadFile(Path("good.xlsx")), ReadFile(SheetFixture("libreoffice-order.xls")),
                                  ReadFile(SheetFixture("xlwt-order.xls"))};
    TSheetLimits Limits;
    Limits.MaxCells = 5000;
    // The fixed seed repeats the same damage on each run, so a failing round can be found again.
    QRandomGenerator Random(2024);
    int Refused = 0, Read = 0;
    for (int Round = 0; Round < 300; ++Round) {
        // A copy is broken, the source stays whole for later rounds. With 300 rounds each source
        // gets 100.
        QByteArray Bytes = Sources[Round % 3];
        // One to eight hits, as the upper bound is excluded. About a quarter cut the file at a
        // random place; a cut at 0 empties it and ends the loop, since there is no position left
        // to draw.
        for (int Hits = Random.bounded(1, 9); Hits > 0 && !Bytes.isEmpty(); --Hits) {
            const qsizetype At = Random.bounded(int(Bytes.size()));
            if (Random.bounded(4) == 0)
                Bytes.truncate(At);
            else if (At < Bytes.size())
                Bytes[At] = char(Random.bounded(256));
        }
        // The name's extension says nothing about the format, so the reader has to go by the
        // damaged content.
        ASSERT_TRUE(WriteFile(Path("broken.bin"), Bytes));
        TSpreadSheetRW Reader = TSpreadSheetRW::CreateReader();
        Reader.SetLimits(Limits);
        try {
            Reader.Open(Path("broken.bin"));
            ++Read;
            EXPECT_LE(Reader.RowCount(), 1048576);
        } catch (const Exception &) {
            // Both file and format errors count as refusals here. An exception outside the
            // program's own family is not caught and fails the test.
            ++Refused;
            EXPECT_EQ(Reader.RowCount(), 0);
        }
    }
    // Both outcomes must occur, otherwise the damage was too heavy or too light to exercise both
    // ways through the readers.
    EXPECT_GT(Refused, 0);
    EXPECT_GT(Read, 0);
}

} // namespace
