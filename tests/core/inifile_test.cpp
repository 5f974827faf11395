// Tests of the settings file class: missing files, round trips, keys with "/", malformed lines, atomic rewrites.
#include "TestFiles.h"
#include "core/uIniFile.h"
#include "platform/uExceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{

// Runs the settings class against real files in a temporary folder, checking both what its readers
// return and the exact bytes its writers leave. A test usually seeds catalog.ini with WriteText or
// through one TIniFile, then opens another TIniFile on the same path, so that a value has to come
// from the disk and not from the first object's memory. ReadText shows the raw file and
// FolderEntries whatever else lies beside it. The folder is the only state the helpers share, and
// googletest builds a new fixture for each test, so no test sees another's file.
class IniFileTest : public testing::Test
{
protected:
    QString Path(const QString &name = "catalog.ini") const { return FDir.filePath(name); }

    // ASSERT_TRUE leaves only this helper when it fails: the failure is recorded, but the calling
    // test goes on with whatever file is there.
    void WriteText(const QByteArray &bytes) { ASSERT_TRUE(WriteFile(Path(), bytes)); }

    QByteArray ReadText() const { return ReadFile(Path()); }

    QStringList FolderEntries() const
    {
        // Hidden entries are listed too, so a leftover whose name starts with a dot would also be
        // noticed.
        return QDir(FDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir FDir;
};

} // namespace

TEST_F(IniFileTest, MissingFileReadsAsEmptyAndFirstWriteCreatesIt)
{
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadString("config", "lng", "ru"), "ru");
    EXPECT_EQ(ini.ReadInteger("config", "update/interval", 15), 15);
    EXPECT_FALSE(ini.SectionExists("config"));
    // Has to follow the three reads above, since it is their lack of side effects that is checked.
    EXPECT_FALSE(QFile::exists(Path())) << "reading must not create the file";

    ini.WriteString("config", "lng", "en");
    EXPECT_EQ(ReadText(), "[config]\nlng=en\n");
}

TEST_F(IniFileTest, ValuesSurviveReopening)
{
    struct Case {
        QString key, value;
    };
    // Each entry strains one part of the line format. "a=b=c" must be split at the first "=" only,
    // the empty value must differ from a missing key (which would read as "default"), and ";" or
    // "#" inside a value must not start a comment.
    const Case cases[] = {
        {"windows/fMain/Left", "120"},
        {"windows//frameproducts/viewportproduct", "3"},
        {"tables/GridProducts/view1/column/fname/width", "250"},
        {"windows/fCustomerOrder/ExportDialog/FileName", "/home/пользователь/заказ 1.xlsx"},
        {"proxy/pass", "a=b=c"},
        {"empty", ""},
        {"0123456789ABCDEF0123456789ABCDEF/Setting", "значение; # не комментарий"},
    };
    {
        // The inner block ends the writing object before the file is opened again.
        TIniFile ini(Path());
        for (const Case &c : cases)
            ini.WriteString("config", c.key, c.value);
        ini.WriteInteger("config", "windows/fMain/Top", -32);
    }
    TIniFile reopened(Path());
    for (const Case &c : cases) {
        EXPECT_TRUE(reopened.ValueExists("config", c.key)) << c.key.toStdString();
        EXPECT_EQ(reopened.ReadString("config", c.key, "default"), c.value) << c.key.toStdString();
    }
    EXPECT_EQ(reopened.ReadInteger("config", "windows/fMain/Top", 0), -32);
    EXPECT_TRUE(ReadText().contains("windows/fMain/Left=120\n")) << "keys keep their \"/\" literally";
    // Seven table entries plus windows/fMain/Top make eight keys, so none was merged with another
    // or split in two.
    EXPECT_EQ(reopened.ReadSection("config").size(), int(std::size(cases)) + 1);
}

TEST_F(IniFileTest, ParsingOfHandWrittenFiles)
{
    // The input mixes a UTF-8 byte order mark, CRLF and LF line ends, a key before any section, a
    // section with an empty name, a repeated key and a second [config] block that differs from the
    // first only in case.
    WriteText("\xEF\xBB\xBF"
              "; comment on top\r\n"
              "orphan=1\r\n"
              "[Config]\r\n"
              "  lng = en  \r\n"
              "this line is garbage\r\n"
              "=no key\r\n"
              "# another comment\r\n"
              "lng=de\r\n"
              "windows/fMain/Left=10\r\n"
              "[]\r\n"
              "lost=1\r\n"
              "[other]\n"
              "x=1\n"
              "[config]\n"
              "late=2\n");
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadString("config", "LNG", ""), "en") << "first occurrence, trimmed, case-insensitive";
    EXPECT_EQ(ini.ReadInteger("CONFIG", "Windows/FMain/left", 0), 10);
    EXPECT_EQ(ini.ReadString("config", "late", ""), "2") << "a repeated section continues the first";
    EXPECT_EQ(ini.ReadString("other", "x", ""), "1");
    EXPECT_FALSE(ini.ValueExists("config", "orphan"));
    // "[]" ends the section before it without opening a new one. If it were skipped as garbage,
    // lost=1 would land in Config.
    EXPECT_FALSE(ini.ValueExists("config", "lost"));
    EXPECT_FALSE(ini.ValueExists("config", "this line is garbage"));
    // Names come in order of first appearance and in their first spelling, so the later "[config]"
    // adds no entry.
    EXPECT_EQ(ini.ReadSections(), QStringList({"Config", "other"}));
    EXPECT_EQ(ini.ReadSection("config"), QStringList({"lng", "windows/fMain/Left", "late"}));

    // A rewrite keeps comments and the lines it could not read (hand edits are not lost; lines outside any section
    // stay at the top, where they are still outside), drops repeated keys and keeps the spelling of existing names.
    ini.WriteInteger("config", "windows/fMain/left", 11);
    // A new key goes to the end of its own section, after late=2, and not to the end of the file
    // where [other] stands.
    ini.WriteString("config", "new/key", "v");
    // The rewrite also normalises the text: the byte order mark is gone, line ends are LF, "  lng
    // = en  " becomes "lng=en", and one blank line parts the blocks. "[]" and "lost=1" move up
    // beside orphan=1. Left at their old place they would now stand in the middle of the merged
    // section and cut it in two.
    EXPECT_EQ(ReadText().toStdString(), "; comment on top\n"
                                        "orphan=1\n"
                                        "[]\n"
                                        "lost=1\n"
                                        "\n"
                                        "[Config]\n"
                                        "lng=en\n"
                                        "this line is garbage\n"
                                        "=no key\n"
                                        "# another comment\n"
                                        "windows/fMain/Left=11\n"
                                        "late=2\n"
                                        "new/key=v\n"
                                        "\n"
                                        "[other]\n"
                                        "x=1\n");
    TIniFile reread(Path());
    EXPECT_EQ(reread.ReadSection("config"), QStringList({"lng", "windows/fMain/Left", "late", "new/key"}));
    EXPECT_FALSE(reread.ValueExists("config", "lost"));
    EXPECT_EQ(reread.ReadSections(), QStringList({"Config", "other"}));

    // Reading the rewritten file and writing again changes only the written value.
    const QByteArray before = ReadText();
    TIniFile(Path()).WriteString("config", "new/key", "w");
    // QByteArray::replace changes its object, hence the copy of the const text.
    EXPECT_EQ(ReadText(), QByteArray(before).replace("new/key=v", "new/key=w"));
}

TEST_F(IniFileTest, IntegersFallBackToTheDefaultWhenUnreadable)
{
    WriteText("[config]\na=42\nb=-7\nc=abc\nd=12abc\ne=99999999999\nf=\ng=0x10\nh=1.5\n");
    TIniFile ini(Path());
    // The default 5 occurs nowhere in the file, so reading 5 proves the fallback. A number must
    // fill the whole value: "12abc" gives 5 and not 12. 99999999999 is beyond a 32-bit int (at
    // most 2147483647) and also gives the default instead of a wrapped number.
    const std::pair<const char *, int> cases[] = {{"a", 42}, {"b", -7}, {"c", 5}, {"d", 5},      {"e", 5},
                                                  {"f", 5},  {"g", 5},  {"h", 5}, {"missing", 5}};
    for (const auto &[key, expected] : cases)
        EXPECT_EQ(ini.ReadInteger("config", key, 5), expected) << key;
}

TEST_F(IniFileTest, EveryWriteReplacesTheWholeFileAtomically)
{
    TIniFile writer(Path());
    writer.WriteString("config", "a", "1");
    // Opened while the file holds a=1; the checks at the end depend on this order.
    TIniFile reader(Path());
    EXPECT_EQ(reader.ReadString("config", "a", ""), "1");

    writer.WriteString("config", "a", "2");
    writer.WriteString("config", "b", "x");
    EXPECT_EQ(ReadText(), "[config]\na=2\nb=x\n");
    EXPECT_EQ(FolderEntries(), QStringList({"catalog.ini"})) << "no temporary file is left behind";
    EXPECT_EQ(TIniFile(Path()).ReadString("config", "b", ""), "x");

    // A second object that opened the file earlier keeps its own copy until it writes.
    EXPECT_EQ(reader.ReadString("config", "a", ""), "1");
}

// A key may come from outside (a grid's field name from the catalog, a plug-in's setting name): neither it nor the
// value can add lines to the file.
TEST_F(IniFileTest, LineBreaksInKeysAndValuesCannotInjectEntries)
{
    struct Case {
        QString key, value, readKey, readValue;
    };
    // A run of line breaks turns into one space: "first\r\nsecond" reads back as "first second",
    // and the lone "\n" and "\r" further on give one space each. Spaces around a key or a value
    // are lost, so " padded " is found as "padded".
    const Case cases[] = {
        {"note", "first\r\nsecond\nevil=1\r[config]", "note", "first second evil=1 [config]"},
        {"tables/g/column/f\r\n[other]\nx/width", "100", "tables/g/column/f [other] x/width", "100"},
        {" padded ", " value ", "padded", "value"},
    };
    {
        TIniFile ini(Path());
        for (const Case &c : cases)
            ini.WriteString("config", c.key, c.value);
        // Section names get the same treatment; with the break kept, this one would open a section
        // called "other".
        ini.WriteInteger("config\n[other]", "n", 1);
    }
    TIniFile reopened(Path());
    for (const Case &c : cases)
        EXPECT_EQ(reopened.ReadString("config", c.readKey, "missing"), c.readValue) << c.readKey.toStdString();
    EXPECT_FALSE(reopened.ValueExists("config", "evil"));
    EXPECT_EQ(reopened.ReadSections(), QStringList({"config", "config [other]"}));
}

// Such keys may also hold "=" or start with a comment or section character; what is written must read back.
TEST_F(IniFileTest, KeysWithSeparatorOrCommentCharactersReadBack)
{
    // Written as they are, these keys would be misread: ";plugin=1" and "#tag=2" as comments,
    // "[x=y]" as a section header, and "a=b/width=80" would be cut at its first "=". "%3D" is the
    // percent-encoded form of "=", so a key that really holds those three characters must not come
    // back as "=".
    const std::pair<QString, QString> entries[] = {
        {"tables/g/column/a=b/width", "80"},
        {";plugin", "1"},
        {"#tag", "2"},
        {"[x", "y]"},
        {"100%", "3"},
        {"%3D", "4"},
        {"a;b#c[d]", "5"},
        {"plain", "6"},
    };
    {
        TIniFile ini(Path());
        for (const auto &[key, value] : entries)
            ini.WriteString("config", key, value);
    }
    TIniFile reopened(Path());
    QStringList keys;
    for (const auto &[key, value] : entries) {
        EXPECT_EQ(reopened.ReadString("config", key, "missing"), value) << key.toStdString();
        keys << key;
    }
    // Listing returns the original spellings in the order of writing, not the form used in the
    // file.
    EXPECT_EQ(reopened.ReadSection("config"), keys);
    EXPECT_EQ(reopened.ReadSections(), QStringList({"config"}));
    EXPECT_TRUE(ReadText().contains("\nplain=6\n")) << "plain keys are written as they are";
    // Deleting also takes the original spelling. The check below opens the file anew, so the key
    // must be gone from the disk too.
    reopened.DeleteKey("config", ";plugin");
    EXPECT_FALSE(TIniFile(Path()).ValueExists("config", ";plugin"));
}

TEST_F(IniFileTest, DeletingKeysAndSections)
{
    WriteText("[Disabled plugins]\nPlugin0=a.velp8\nPlugin1=b.velp8\n[config]\nlng=ru\n");
    TIniFile ini(Path());
    ini.DeleteKey("disabled plugins", "plugin0");
    EXPECT_EQ(ini.ReadSection("Disabled plugins"), QStringList({"Plugin1"}));
    // Takes the header away together with the remaining Plugin1, and leaves no blank line in front
    // of [config].
    ini.EraseSection("Disabled plugins");
    EXPECT_FALSE(ini.SectionExists("Disabled plugins"));
    EXPECT_EQ(ReadText(), "[config]\nlng=ru\n");
    // Deleting what is not there neither raises nor alters the file.
    ini.DeleteKey("config", "missing");
    ini.EraseSection("missing");
    EXPECT_EQ(ReadText(), "[config]\nlng=ru\n");
}

TEST_F(IniFileTest, WriteIntoMissingFolderRaises)
{
    // Opening succeeds although the folder is missing; the error comes with the first write.
    TIniFile ini(FDir.filePath("gone/catalog.ini"));
    EXPECT_THROW(ini.WriteString("config", "a", "1"), EFileError);
    // A second write must raise again, so one failure does not make later ones silent. The try
    // block is there to read the message, which has to name the file.
    try {
        ini.WriteInteger("config", "b", 2);
        FAIL() << "no exception";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().contains("gone/catalog.ini")) << e.what();
    }
}

// A nearly full disk (a file size limit below the file's size) used to cut the file short without a word, and the
// next start read only the keys before the cut.
TEST_F(IniFileTest, AWriteTheDiskCannotTakeRaisesAndKeepsEveryKey)
{
    // Each line takes 36 bytes, so the text is 9 + 400 * 36 = 14409 bytes long, well above the
    // limit of 8192 set below.
    QByteArray text = "[config]\n";
    for (int i = 0; i < 400; ++i)
        text += QString("plugins/setting%1=value number %1\n").arg(i, 3, 10, QChar('0')).toUtf8();
    WriteText(text);
    const QByteArray before = ReadText();
    ASSERT_GT(before.size(), 12000);
    ASSERT_LT(before.size(), 16384);
    {
        TIniFile ini(Path());
        TFileSizeLimit limit(8192);
        ASSERT_TRUE(limit.Set());
        // Only one short key is added, but a write puts out the whole text, which no longer fits.
        EXPECT_THROW(ini.WriteString("config", "one/more", "key"), EFileError);
    }
    EXPECT_EQ(ReadText(), before);
    // Still 400 and not 401: the key whose write failed is not in the file.
    EXPECT_EQ(TIniFile(Path()).ReadSection("config").size(), 400);
    EXPECT_EQ(FolderEntries(), QStringList{"catalog.ini"});
}

TEST_F(IniFileTest, WritesFromSeveralThreadsAreAllKept)
{
    // One object is shared by the four threads, so its own locking is under test. With separate
    // objects each would write from its own copy.
    TIniFile ini(Path());
    std::vector<std::thread> threads;
    // t is captured by value because the loop changes it while the threads run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&ini, t] {
            for (int i = 0; i < 25; ++i)
                ini.WriteInteger("config", QString("t%1/k%2").arg(t).arg(i), t * 100 + i);
        });
    // The threads hold a reference to ini, so they must end before it does, and before the file is
    // counted.
    for (std::thread &thread : threads)
        thread.join();
    TIniFile reopened(Path());
    // 4 threads times 25 distinct keys; a lost update would show as a smaller count. The last key
    // of the last thread holds 3 * 100 + 24 = 324.
    EXPECT_EQ(reopened.ReadSection("config").size(), 100);
    EXPECT_EQ(reopened.ReadInteger("config", "t3/k24", 0), 324);
}
