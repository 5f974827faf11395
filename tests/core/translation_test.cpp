// Tests of the translations: the PO and MO readers on well-formed files (the MO files made by msgfmt) and on
// damaged ones and in other character sets, the resource strings, the file search, the language list (two files of
// one code included) and the language switch.
#include "core/uAppEnv.h"
#include "core/uPOFile.h"
#include "core/uResourceStrings.h"
#include "core/ulanglist.h"
#include "core/uveltranslator.h"
#include "platform/uExceptions.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "TestMoFile.h"

namespace
{

// Drives the translation code at three levels. The POFile and MOFile tests give fixture files or
// bytes built here straight to the readers and look up texts. The form test runs a
// TDefaultTranslator over a small object tree. The TranslationTest cases write files into a
// temporary program folder and call InitAppEnv on it. That last level works on process-wide state
// (current language, language list, translator), so it is reset around each test, and whatever the
// start should see must be written before InitAppEnv.
const TResourceString sTestLoggedIn("ucustomerlogin.smsgloggedin", "Успешная авторизация");
const TResourceString sTestClose("utest.sclose", "Закрыть");
const TResourceString sTestUntranslated("utest.snone", "Без перевода");
const TResourceString sTestYes("lclstrconsts.rsmbyes", "Да");

QString Fixture(const QString &Name)
{
    return QStringLiteral(CATALOG_SOURCE_DIR "/tests/core/fixtures/translations/") + Name;
}

// The key under which gettext stores an entry with a context in an MO file: the context, the
// character 4, then the original.
const QString Context = QStringLiteral("TFCUSTOMERLOGIN.ALOGIN.CAPTION") + QChar(4);

} // namespace

// Shows the order of a lookup: Translate tries the identifier, then the original text, and at last
// gives the original back, while Translation goes by the identifier and gives an empty text when
// it is unknown.
TEST(POFile, ReadsIdentifiersContextsEscapesAndPlurals)
{
    const TPOFile File = TPOFile::FromFile(Fixture("sample.po"));
    EXPECT_EQ(File.Translation("UResourceString.sLanguageName"), "English");
    EXPECT_EQ(File.Translate("ucustomerlogin.smsgloggedin", "x"), "Logged in");
    EXPECT_EQ(File.Translation("tfcustomerlogin.alogin.caption"), "Sign in");
    EXPECT_EQ(File.Translate("unknown.id", "Закрыть"), "Close") << "found by its original text";
    EXPECT_EQ(File.Translate("unknown.id", "Отмена"), "Отмена") << "fuzzy entries translate nothing";
    EXPECT_EQ(File.Translate("", "Две строки"), "Line one\nLine \"two\"\t!");
    EXPECT_EQ(File.Translate("", "%d товар"), "%d product") << "the first plural form";
    EXPECT_EQ(File.Translate("", "Без перевода"), "Без перевода");
    EXPECT_EQ(File.Translation("nothing"), "");
}

// The pieces of form 0 join to "%d product". If the pieces of form 1 were added as well, the
// result would be "%d product%d products".
TEST(POFile, APluralFormOverSeveralLinesStaysOutOfTheSingular)
{
    const TPOFile File = TPOFile::FromText("msgid \"%d товар\"\n"
                                           "msgid_plural \"%d товара\"\n"
                                           "msgstr[0] \"%d pro\"\n"
                                           "\"duct\"\n"
                                           "msgstr[1] \"\"\n"
                                           "\"%d prod\"\n"
                                           "\"ucts\"\n"
                                           "\n"
                                           "msgid \"Закрыть\"\n"
                                           "msgstr \"Close\"\n",
                                           "x.po");
    EXPECT_EQ(File.Translate("", "%d товар"), "%d product");
    EXPECT_EQ(File.Translate("", "Закрыть"), "Close");
}

// gettext's tools write the flags of an entry in any order, separated by commas.
TEST(POFile, AFuzzyFlagAmongOtherFlagsMarksTheEntryFuzzy)
{
    // Flags stand on the "#," line. The word fuzzy in an extracted comment (#.) or a translator's
    // comment (#) doesn't count, and a blank after the comma isn't needed. A fuzzy entry counts as
    // untranslated, so the original comes back.
    const struct {
        const char *Flags;
        bool Fuzzy;
    } Cases[] = {
        {"#, fuzzy", true},     {"#, fuzzy, c-format", true}, {"#, c-format, fuzzy", true}, {"#,fuzzy,c-format", true},
        {"#, c-format", false}, {"#, no-c-format", false},    {"#. fuzzy comment", false},  {"# fuzzy", false},
    };
    for (const auto &Case : Cases) {
        const TPOFile File =
            TPOFile::FromText(QByteArray(Case.Flags) + "\nmsgid \"Закрыть %s\"\nmsgstr \"Close %s\"\n", "x.po");
        EXPECT_EQ(File.Translate("", "Закрыть %s"), Case.Fuzzy ? "Закрыть %s" : "Close %s") << Case.Flags;
    }
}

// Plural forms are numbered from 0 to 99.
TEST(POFile, PluralFormNumbersEndAt99)
{
    // Ends after form 0 without a blank line, so a line appended to it still belongs to this
    // entry.
    const QByteArray Entry = "msgid \"%d товар\"\nmsgid_plural \"%d товара\"\nmsgstr[0] \"%d product\"\n";
    EXPECT_EQ(TPOFile::FromText(Entry + "msgstr[99] \"x\"\n", "x.po").Translate("", "%d товар"), "%d product");
    EXPECT_THROW(TPOFile::FromText(Entry + "msgstr[100] \"x\"\n", "x.po"), EFormatError);
}

TEST(POFile, DamagedFilesRaiseARussianMessage)
{
    // Each text breaks a rule of the format. A missing msgstr or closing quote at the end counts
    // as damage too, since that is how a truncated file looks.
    const struct {
        const char *Name;
        QByteArray Text;
    } Cases[] = {
        {"truncated inside an entry", "msgid \"Войти\"\n"},
        {"truncated inside a string", "msgid \"Войти\"\nmsgstr \"Sign"},
        {"continuation without keyword", "\"loose\"\n"},
        {"unknown keyword", "msgid \"a\"\nmsgtext \"b\"\n"},
        {"translation before original", "msgstr \"b\"\n"},
        {"plural index garbage", "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[x] \"b\"\n"},
        {"plural index negative", "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[-1] \"b\"\n"},
        {"unknown escape", "msgid \"a\"\nmsgstr \"b\\q\"\n"},
        {"text after the closing quote", "msgid \"a\" x\nmsgstr \"b\"\n"},
        {"second original", "msgid \"a\"\nmsgid \"b\"\nmsgstr \"c\"\n"},
    };
    for (const auto &Case : Cases) {
        try {
            TPOFile::FromText(Case.Text, "lang.en.po");
            ADD_FAILURE() << Case.Name << ": no error";
        } catch (const EFormatError &E) {
            EXPECT_TRUE(E.Message().startsWith("Файл перевода «lang.en.po» повреждён")) << Case.Name;
        }
    }
}

TEST(POFile, EveryPrefixOfAGoodFileReadsOrFailsCleanly)
{
    const QByteArray Text = ReadFile(Fixture("sample.po"));
    // With an empty fixture the loop would test a single empty prefix and the test would pass.
    ASSERT_FALSE(Text.isEmpty());
    // Length counts bytes, so a cut may also fall inside a two-byte Cyrillic letter. A result and
    // an EFormatError are both accepted; another exception would fail the test.
    for (int Length = 0; Length <= Text.size(); ++Length) {
        try {
            const TPOFile File = TPOFile::FromText(Text.left(Length), "x.po");
            EXPECT_LE(File.Count(), 6);
        } catch (const EFormatError &) {
        }
    }
}

TEST(MOFile, FilesMadeByMsgfmtReadInBothByteOrders)
{
    // The same entries in little-endian and big-endian form; the reader has to tell the order from
    // the magic number.
    for (const char *Name : {"sample.mo", "sample-be.mo"}) {
        SCOPED_TRACE(Name);
        const TMOFile File = TMOFile::FromFile(Fixture(Name));
        EXPECT_EQ(File.Translate("Русский"), "English");
        EXPECT_EQ(File.Translate(Context + "Войти"), "Sign in");
        // An MO lookup gives an empty text when nothing is found, where TPOFile::Translate gives
        // the original back.
        EXPECT_EQ(File.Translate("Войти"), "") << "only with its context";
        EXPECT_EQ(File.Translate("Две строки"), "Line one\nLine \"two\"\t!");
        EXPECT_EQ(File.Translate("%d товар"), "%d product");
        EXPECT_EQ(File.Translate("Отмена"), "") << "msgfmt leaves fuzzy entries out";
        EXPECT_EQ(File.Translate("Без перевода"), "");
    }
}

// A window whose parts are translated by an MO file: its class name and a part's name make the context.
class TfCustomerLogin : public QObject
{
    Q_OBJECT
};

// A part with one translatable property. The translator reaches Caption through Qt's meta-object
// system, which is why the class needs Q_OBJECT and the moc file included at the end.
class TTestPart : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER Caption)
public:
    TTestPart(QObject *Parent, const char *Name, const char *Text) : QObject(Parent), Caption(QString::fromUtf8(Text))
    {
        // The name is the middle piece of the context: TfCustomerLogin, aLogin and Caption in
        // capitals make TFCUSTOMERLOGIN.ALOGIN.CAPTION.
        setObjectName(Name);
    }
    QString Caption;
};

TEST(MOFile, FormsAreTranslatedByContextThenByTheirOriginalText)
{
    const TDefaultTranslator Translator(TMOFile::FromFile(Fixture("sample.mo")));
    // Must be declared before its parts: locals are destroyed in reverse order, so the parts leave
    // the form before it goes. The other way round the form would delete its children, which lie
    // on the stack.
    TfCustomerLogin Form;
    TTestPart Login(&Form, "aLogin", "Войти");
    // Same text as aLogin, but the sample translates Войти just for the context of aLogin, and
    // there is no entry for the plain text to fall back on.
    TTestPart Other(&Form, "aOther", "Войти");
    TTestPart Close(&Form, "aClose", "Закрыть");
    TTestPart Untranslated(&Form, "aNone", "Без перевода");
    Translator.TranslateForm(&Form);
    EXPECT_EQ(Login.Caption, "Sign in") << "the entry of its context";
    EXPECT_EQ(Other.Caption, "Войти") << "another part has another context";
    EXPECT_EQ(Close.Caption, "Close") << "no context entry: the original text's entry";
    EXPECT_EQ(Untranslated.Caption, "Без перевода");
}

TEST(MOFile, DamagedFilesRaiseARussianMessage)
{
    const QByteArray Good = ReadFile(Fixture("sample.mo"));
    ASSERT_GT(Good.size(), 40);
    // Gives a copy of the good file with the four bytes at Offset replaced by Value, lowest byte
    // first, as the fixture stores its numbers: 0x12345678 is written as 78 56 34 12.
    auto Patched = [&](int Offset, quint32 Value) {
        QByteArray Data = Good;
        for (int I = 0; I < 4; ++I)
            Data[Offset + I] = char((Value >> (8 * I)) & 0xFF);
        return Data;
    };
    // Bytes 12 to 15 of the header hold the offset of the table of originals; the lower two are
    // enough for a small file.
    const quint32 OriginalsTable = quint8(Good[12]) | quint8(Good[13]) << 8;
    // A table entry is eight bytes, length then offset, so +8 and +12 are the length and offset of
    // the second entry. The revision has its major part in the upper 16 bits, hence 0x00020000 for
    // major 2. A length of 1 puts the expected NUL in the middle of a longer string.
    const struct {
        const char *Name;
        QByteArray Data;
    } Cases[] = {
        {"empty", QByteArray()},
        {"header cut", Good.left(12)},
        {"wrong magic", Patched(0, 0x12345678)},
        {"unknown major revision", Patched(4, 0x00020000)},
        {"count beyond the file", Patched(8, 0x7FFFFFFF)},
        {"table beyond the file", Patched(12, 0xFFFFFFF0)},
        {"string offset beyond the file", Patched(int(OriginalsTable) + 12, 0x7FFFFFFF)},
        {"string length beyond the file", Patched(int(OriginalsTable) + 8, 0xFFFFFFFF)},
        {"string without its NUL", Patched(int(OriginalsTable) + 8, 1)},
        {"strings cut off", Good.left(Good.size() - 10)},
    };
    for (const auto &Case : Cases) {
        try {
            TMOFile::FromData(Case.Data, "lang.en.mo");
            ADD_FAILURE() << Case.Name << ": no error";
        } catch (const EFormatError &E) {
            EXPECT_TRUE(E.Message().startsWith("Файл перевода «lang.en.mo» повреждён")) << Case.Name;
        }
    }
}

namespace
{

// An MO file of one entry, "ключ" translated as Translation, which is the file's last string: with TranslationLength
// its length field (the length of Translation when negative).
QByteArray MoOfOneEntry(const QByteArray &Translation, int TranslationLength = -1)
{
    QByteArray Strings;
    const TMoPlace Key = AddMoString(Strings, "ключ");
    // The offset is the end of what has been written so far, which is where Translation will
    // start. A length given by the caller is written as it is, even when it doesn't match.
    const TMoPlace Value{quint32(TranslationLength < 0 ? Translation.size() : TranslationLength),
                         quint32(Strings.size())};
    // Translation is appended without a NUL, so the caller decides what the file's last byte is.
    return MoFile(Strings + Translation, {{Key, Value}});
}

} // namespace

// A string must end with a NUL inside the file; the byte after the file's last one is no NUL, whatever the memory
// behind the file's bytes holds.
TEST(MOFile, AStringMustEndWithANulWithinTheFile)
{
    // Six bytes with the NUL and a length of 5: the NUL is the file's last byte, which is the
    // tightest valid case.
    EXPECT_EQ(TMOFile::FromData(MoOfOneEntry(QByteArray("value\0", 6), 5), "x.mo").Translate("ключ"), "value");
    // With five bytes and no NUL, length 5 would need a NUL behind the file, length 4 finds the
    // letter e in its place, and length 6 reaches past the end.
    const struct {
        const char *Name;
        QByteArray Data;
    } Refused[] = {
        {"running to the last byte", MoOfOneEntry("value")},
        {"a byte short of the last one", MoOfOneEntry("value", 4)},
        {"one past the last byte", MoOfOneEntry("value", 6)},
    };
    for (const auto &Case : Refused)
        EXPECT_THROW(TMOFile::FromData(Case.Data, "x.mo"), EFormatError) << Case.Name;
}

namespace
{

// An MO file whose entries have the originals "k0", "k1", … and translations that all lie within one long string: at
// its start (Shift 0) or each one byte further in (Shift 1).
QByteArray MoWithOneLongString(int Entries, int Length, int Shift)
{
    QByteArray Strings;
    std::vector<TMoEntry> Table;
    // The originals go in first with empty translation places, which are filled in once the long
    // string has its offset.
    for (int I = 0; I < Entries; ++I)
        Table.push_back({AddMoString(Strings, "k" + QByteArray::number(I)), {}});
    const TMoPlace Long = AddMoString(Strings, QByteArray(Length, 'x'));
    for (int I = 0; I < Entries; ++I) {
        // The minimum keeps the unsigned subtraction below from wrapping when the shift would
        // exceed the string.
        const quint32 Skip = quint32(std::min(I * Shift, Length));
        // What is skipped at the front is taken off the length, so the places share one end and
        // one NUL. With Shift 1 and Length 20000, entry 3 starts 3 bytes in and is 19997 long.
        Table[size_t(I)].Translation = {Long.Length - Skip, Long.Offset + Skip};
    }
    return MoFile(Strings, Table);
}

// An MO file of Entries entries that all have the same original, one string of Length letters, and the translations
// "t0", "t1", …
QByteArray MoWithSharedOriginal(int Entries, int Length)
{
    QByteArray Strings;
    const TMoPlace Original = AddMoString(Strings, QByteArray(Length, 'o'));
    std::vector<TMoEntry> Table;
    for (int I = 0; I < Entries; ++I)
        Table.push_back({Original, AddMoString(Strings, "t" + QByteArray::number(I))});
    return MoFile(Strings, Table);
}

} // namespace

// A small file can describe far more text than it holds: 2000 entries on one string of 20000
// letters come to 40 million letters if decoded entry by entry.
TEST(MOFile, DecodingIsBoundedByTheFileSize)
{
    // Entries sharing one string share its decoded text.
    const TMOFile Shared = TMOFile::FromData(MoWithOneLongString(2000, 20000, 0), "shared.mo");
    ASSERT_EQ(Shared.Count(), 2000);
    EXPECT_EQ(Shared.Translate("k1999"), QString(20000, u'x'));
    // Equal pointers prove that both results share one buffer, which equal texts alone wouldn't.
    EXPECT_EQ(Shared.Translate("k0").constData(), Shared.Translate("k1999").constData());
    // Entries sharing one original make one key, translated by the last of them.
    const TMOFile SameKey = TMOFile::FromData(MoWithSharedOriginal(3000, 5000), "same.mo");
    EXPECT_EQ(SameKey.Count(), 1);
    EXPECT_EQ(SameKey.Translate(QString(5000, u'o')), "t2999");
    // Entries whose strings overlap otherwise would decode the long string once per entry.
    try {
        TMOFile::FromData(MoWithOneLongString(2000, 20000, 1), "lang.en.mo");
        ADD_FAILURE() << "no error";
    } catch (const EFormatError &E) {
        // Compared in full, so that a refusal for another reason isn't taken for this one.
        EXPECT_EQ(E.Message(), "Файл перевода «lang.en.mo» повреждён: строки таблицы перекрываются.");
    }
}

TEST(MOFile, AnySingleByteChangeReadsOrFailsCleanly)
{
    const QByteArray Good = ReadFile(Fixture("sample.mo"));
    // Zero, the largest 7-bit value and a byte with all bits set are put at every offset in turn,
    // so header fields, table entries and text bytes are hit alike.
    for (int Offset = 0; Offset < Good.size(); ++Offset)
        for (const char Value : {'\0', '\x7F', '\xFF'}) {
            QByteArray Data = Good;
            Data[Offset] = Value;
            try {
                const TMOFile File = TMOFile::FromData(Data, "x.mo");
                EXPECT_LE(File.Count(), 7) << Offset;
            } catch (const EFormatError &) {
            }
        }
}

namespace
{

// A program folder of its own with the environment initialised on it; the translation state starts built-in.
class TranslationTest : public testing::Test
{
protected:
    void SetUp() override { ResetTranslation(); }
    // The language list is reset too, since its files vanish with the temporary folder.
    void TearDown() override
    {
        ResetTranslation();
        ResetAppLangList();
    }
    QString App(const QString &Name = QString()) const { return FApp.path() + "/" + Name; }
    void Put(const QString &Name, const QString &From = "sample.po")
    {
        // A failed assertion here returns from Put, not from the calling test, which goes on.
        ASSERT_TRUE(WriteFile(App(Name), ReadFile(Fixture(From))));
    }

    QTemporaryDir FApp;
};

} // namespace

TEST_F(TranslationTest, FilesAreFoundInTheirPlaces)
{
    // The files come after the start here, which works because LocateTranslationFile looks at the
    // disk when called.
    InitAppEnv(App());
    // Files pile up from case to case, so later rows also show that the extension keeps them
    // apart: de_AT with .mo must not take locale/de/lang.po. A code with a country falls back to
    // its first two letters, as nl_BE does to nl. The last two rows pass the folder to search.
    const struct {
        const char *File;
        const char *Lang;
        const char *Ext;
        const char *Dir;
    } Cases[] = {
        {"en/lang.po", "en", ".po", ""},
        {"languages/nl/lang.po", "nl_BE", ".po", ""},
        {"locale/de/lang.po", "de", ".po", ""},
        {"locale/de/LC_MESSAGES/lang.mo", "de_AT", ".mo", ""},
        {"lang.fr.po", "fr", ".po", ""},
        {"locale/lang.it.po", "it_IT", ".po", ""},
        {"languages/lang.es.mo", "es", ".mo", ""},
        {"mine/pl/lang.po", "pl", ".po", "mine"},
        {"mine/lang.pt.po", "pt_BR", ".po", "mine"},
    };
    for (const auto &Case : Cases) {
        Put(Case.File);
        EXPECT_EQ(LocateTranslationFile(Case.Lang, Case.Ext, Case.Dir), App(Case.File)) << Case.File;
    }
    EXPECT_EQ(LocateTranslationFile("en", ".mo"), "");
    EXPECT_EQ(LocateTranslationFile("uk", ".po"), "");
    // The folder of the full code comes before the folder of its two letters.
    Put("languages/en_US/lang.po");
    // en/lang.po from the first case still exists, so this is a real choice between two files.
    EXPECT_EQ(LocateTranslationFile("en_US", ".po"), App("languages/en_US/lang.po"));
}

TEST_F(TranslationTest, LanguageListTakesEveryPoFileWithItsCodeAndName)
{
    Put("languages/lang.en.po");
    Put("languages/de/lang.de.po");
    // An entry without its translation is damage, so this file goes to LoadErrors and not into the
    // list.
    ASSERT_TRUE(WriteFile(App("languages/lang.xx.po"), "msgid \"a\"\n"));
    ASSERT_TRUE(WriteFile(App("languages/noname.po"), "msgid \"a\"\nmsgstr \"b\"\n"));
    Put("languages/lclstrconsts.en.po");
    InitAppEnv(App());
    const TAppLangList &List = AppLangList();
    // The built-in Russian plus de, en and noname; lang.xx.po is damaged and lclstrconsts.en.po
    // belongs to the platform's texts, so neither is listed.
    ASSERT_EQ(List.Count(), 4);
    // German also shows as English, since both files are copies of the same sample and the name
    // comes from the content.
    const QStringList Expected[] = {{"ru", "Русский", ""},
                                    {"de", "English", App("languages/de/lang.de.po")},
                                    {"en", "English", App("languages/lang.en.po")},
                                    {"", "noname.po", App("languages/noname.po")}};
    for (int I = 0; I < List.Count(); ++I)
        EXPECT_EQ(QStringList({List.Items(I).Code, List.Items(I).DisplayName, List.Items(I).FileName}), Expected[I]);
    ASSERT_EQ(List.LoadErrors().size(), 1);
    EXPECT_TRUE(List.LoadErrors()[0].contains("lang.xx.po"));
    EXPECT_EQ(List.Current(), "ru");
}

TEST_F(TranslationTest, SwitchingLanguageTranslatesTheResourceStrings)
{
    Put("languages/de/lang.de.po");
    ASSERT_TRUE(
        WriteFile(App("languages/de/lclstrconsts.de.po"), "#: lclstrconsts.rsmbyes\nmsgid \"Да\"\nmsgstr \"Ja\"\n"));
    InitAppEnv(App());
    EXPECT_EQ(sTestLoggedIn.Text(), "Успешная авторизация");

    // A language listed from a subfolder is applied from its own file.
    EXPECT_TRUE(SetAppLanguage("DE"));
    // The code matches without regard to case, and Current keeps it as it was given.
    EXPECT_EQ(AppLangList().Current(), "DE");
    EXPECT_EQ(sTestLoggedIn.Text(), "Logged in");
    EXPECT_EQ(QString(sTestClose), "Close");
    EXPECT_EQ(sTestUntranslated.Text(), "Без перевода");
    EXPECT_EQ(sTestYes.Text(), "Ja") << "the platform's texts from lclstrconsts of the same folder";
    EXPECT_EQ(ResourceStringText("UCUSTOMERLOGIN.SMSGLOGGEDIN"), "Logged in");

    // An unknown language makes the built-in one current; without a file for it the texts stay.
    EXPECT_FALSE(SetAppLanguage("zz"));
    EXPECT_EQ(AppLangList().Current(), "ru");
    EXPECT_EQ(sTestLoggedIn.Text(), "Logged in");
}

TEST_F(TranslationTest, TheSettingAppliesAtStart)
{
    Put("languages/lang.en.po");
    // The setting is applied during InitAppEnv, so catalog.ini has to be there before it.
    ASSERT_TRUE(WriteFile(App("catalog.ini"), "[config]\nlng=en\n"));
    InitAppEnv(App());
    EXPECT_EQ(AppLangList().Current(), "en");
    EXPECT_EQ(sTestLoggedIn.Text(), "Logged in");
    EXPECT_TRUE(CurrentFormTranslator() != nullptr);
}

TEST_F(TranslationTest, AnMoFileServesWhereNoPoFileIs)
{
    Put("locale/en/LC_MESSAGES/lang.mo", "sample.mo");
    ASSERT_TRUE(WriteFile(App("catalog.ini"), "[config]\nlng=en\n"));
    InitAppEnv(App());
    EXPECT_EQ(AppLangList().Count(), 1) << "MO files are no entries of the list";
    EXPECT_EQ(AppLangList().Current(), "ru") << "a language without an entry gives the built-in one";
    EXPECT_EQ(sTestLoggedIn.Text(), "Успешная авторизация");
    EXPECT_TRUE(ApplyTranslation("en_GB"));
    EXPECT_EQ(sTestLoggedIn.Text(), "Logged in") << "found by its original text";
}

TEST_F(TranslationTest, ADamagedFileChangesNothingAndSaysWhy)
{
    Put("languages/lang.en.po");
    InitAppEnv(App());
    ASSERT_TRUE(SetAppLanguage("en"));
    // Kept to compare with later: a failed switch must leave this very translator in use, and a
    // successful one must replace it.
    const auto Translator = CurrentFormTranslator();
    EXPECT_TRUE(WriteFile(App("languages/lang.de.po"), "msgid \"Войти\"\nmsgstr[z] \"x\"\n"));
    EXPECT_FALSE(ApplyTranslation("de"));
    EXPECT_TRUE(LastTranslationError().contains("lang.de.po")) << LastTranslationError().toStdString();
    EXPECT_EQ(sTestLoggedIn.Text(), "Logged in");
    EXPECT_EQ(CurrentFormTranslator(), Translator);
    // A damaged PO file counts as none: the MO file beside it serves.
    Put("languages/lang.de.mo", "sample.mo");
    EXPECT_TRUE(ApplyTranslation("de"));
    EXPECT_NE(CurrentFormTranslator(), Translator);
}

TEST(POFile, TheHeadersCharsetDecodesTheTexts)
{
    // Both words use letters found in windows-1251, KOI8-R and UTF-8 alike, so one pair serves the
    // whole table.
    const QString Russian = QStringLiteral("Закрыть");
    const QString Translation = QStringLiteral("Закрити");
    // The header is the entry with the empty original; its Content-Type line names the character
    // set for the entries that follow.
    const auto Header = [](const QByteArray &Charset) {
        return "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: x\\n\"\n\"Content-Type: text/plain; charset=" + Charset +
               "\\n\"\n\n";
    };
    const auto Entry = [&](QStringEncoder &&Encoder) {
        return "#: utest.sclose\nmsgid \"" + QByteArray(Encoder.encode(Russian)) + "\"\nmsgstr \"" +
               QByteArray(Encoder.encode(Translation)) + "\"\n";
    };
    // Charset is what the file says and Encoding is the name given to Qt; CP1251 and windows-1251
    // mean the same one, and case doesn't matter.
    const struct {
        const char *Charset;
        const char *Encoding;
    } Cases[] = {{"CP1251", "windows-1251"},
                 {"windows-1251", "windows-1251"},
                 {"KOI8-R", "KOI8-R"},
                 {"UTF-8", "UTF-8"},
                 {"utf-8", "UTF-8"}};
    for (const auto &Case : Cases) {
        QStringEncoder Encoder(Case.Encoding);
        // Qt can be built without some of these encodings; then the test stops here instead of
        // reporting wrong texts.
        ASSERT_TRUE(Encoder.isValid()) << Case.Encoding;
        const TPOFile File = TPOFile::FromText(Header(Case.Charset) + Entry(std::move(Encoder)), "lang.uk.po");
        EXPECT_EQ(File.Translate("unknown.id", Russian), Translation) << Case.Charset;
        EXPECT_EQ(File.Translation("utest.sclose"), Translation) << Case.Charset;
    }
    // No header, the template's placeholder, an unknown or absurdly long name: UTF-8.
    for (const QByteArray &Start :
         {QByteArray(), Header("CHARSET"), Header("no-such-charset"), Header(QByteArray(5000, 'x'))}) {
        const TPOFile File = TPOFile::FromText(Start + Entry(QStringEncoder(QStringEncoder::Utf8)), "lang.uk.po");
        EXPECT_EQ(File.Translate("unknown.id", Russian), Translation) << Start.left(80).toStdString();
    }
}

TEST_F(TranslationTest, TwoFilesOfOneCodeAreListedAndChosenEachOnItsOwn)
{
    ASSERT_TRUE(WriteFile(App("languages/lang.en.po"),
                          "#: uresourcestring.slanguagename\nmsgid \"Русский\"\nmsgstr \"English\"\n\n"
                          "#: ucustomerlogin.smsgloggedin\nmsgid \"Успешная авторизация\"\nmsgstr \"Logged in\"\n"));
    ASSERT_TRUE(WriteFile(App("languages/catalog.en.po"),
                          "#: uresourcestring.slanguagename\nmsgid \"Русский\"\nmsgstr \"English (catalog)\"\n\n"
                          "#: ucustomerlogin.smsgloggedin\nmsgid \"Успешная авторизация\"\nmsgstr \"Signed in\"\n"));
    InitAppEnv(App());
    const TAppLangList &List = AppLangList();
    ASSERT_EQ(List.Count(), 3);
    EXPECT_EQ(List.Items(1).DisplayName, "English (catalog)");
    EXPECT_EQ(List.Items(2).DisplayName, "English");
    EXPECT_EQ(List.Items(1).Code, "en");
    EXPECT_EQ(List.Items(2).Code, "en");
    EXPECT_NE(List.Items(1).Key, List.Items(2).Key);

    // Each key applies its own file, and the key found again at the next start applies the same one.
    for (int I : {2, 1, 2}) {
        EXPECT_TRUE(SetAppLanguage(List.Items(I).Key));
        EXPECT_EQ(List.Current(), List.Items(I).Key);
        EXPECT_EQ(sTestLoggedIn.Text(), I == 1 ? "Signed in" : "Logged in");
        EXPECT_EQ(LanguageCode(List.Current()), "en");
    }
    const QString Second = List.Items(2).Key;
    // The key is stored as the setting, and the reset with a second InitAppEnv plays a new start
    // of the program.
    ASSERT_TRUE(WriteFile(App("catalog.ini"), "[config]\nlng=" + Second.toUtf8() + "\n"));
    ResetTranslation();
    InitAppEnv(App());
    EXPECT_EQ(AppLangList().Current(), Second);
    EXPECT_EQ(sTestLoggedIn.Text(), "Logged in");
    // The plain code still chooses the first file of that code.
    EXPECT_TRUE(SetAppLanguage("EN"));
    EXPECT_EQ(sTestLoggedIn.Text(), "Signed in");
}

// The language chosen earlier keeps its file while that file is there; when it is gone, another file of the same
// language serves; when the language has none left, the program speaks Russian and can say which file is missing.
TEST_F(TranslationTest, AChosenFileThatIsGoneFallsBackToItsLanguageOrIsNamed)
{
    const QByteArray Signed = "#: ucustomerlogin.smsgloggedin\nmsgid \"Успешная авторизация\"\nmsgstr \"Signed in\"\n";
    const QByteArray Logged = "#: ucustomerlogin.smsgloggedin\nmsgid \"Успешная авторизация\"\nmsgstr \"Logged in\"\n";
    const struct {
        const char *Name;
        const char *Chosen;
        QList<QPair<const char *, QByteArray>> Files; // what the languages folder holds at the next start
        const char *Current;
        const char *Text;
        const char *Missing; // a part of the message; nullptr: no message
    } Cases[] = {
        {"the chosen file is gone", "en@lang.en.po", {{"catalog.en.po", Signed}}, "en", "Signed in", nullptr},
        {"the file before the chosen one is gone",
         "en@lang.en.po",
         {{"lang.en.po", Logged}},
         "en",
         "Logged in",
         nullptr},
        {"a third file stays second",
         "en@lang.en.po",
         {{"b.en.po", Signed}, {"lang.en.po", Logged}},
         "en@lang.en.po",
         "Logged in",
         nullptr},
        {"another file of the language", "en", {{"catalog.en.po", Signed}}, "en", "Signed in", nullptr},
        {"no file of the language",
         "en@lang.en.po",
         {{"lang.de.po", Logged}},
         "ru",
         "Успешная авторизация",
         "Файл перевода «lang.en.po» не найден в папке"},
        {"no file of a plain code", "en", {}, "ru", "Успешная авторизация", "нет файла перевода для языка «en»"},
        {"the chosen file is damaged",
         "en@lang.en.po",
         {{"lang.en.po", "msgstr \"x\"\n"}},
         "ru",
         "Успешная авторизация",
         "Файл перевода «lang.en.po» повреждён"},
        {"the built-in language", "ru", {{"lang.en.po", Logged}}, "ru", "Успешная авторизация", nullptr},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ResetTranslation();
        // Removes the files of the case before; a case that lists no files of its own runs without
        // a languages folder.
        QDir(App("languages")).removeRecursively();
        for (const auto &[File, Text] : Case.Files)
            ASSERT_TRUE(WriteFile(App("languages/") + File, Text));
        ASSERT_TRUE(WriteFile(App("catalog.ini"), "[config]\nlng=" + QByteArray(Case.Chosen) + "\n"));
        InitAppEnv(App());
        EXPECT_EQ(AppLangList().Current(), Case.Current);
        EXPECT_EQ(sTestLoggedIn.Text(), QString::fromUtf8(Case.Text));
        const QString Missing = LanguageFileMissingText();
        // No message is due when some file of the language serves or Russian was chosen, so the
        // checks on its wording are passed over.
        if (!Case.Missing) {
            EXPECT_EQ(Missing, "");
            continue;
        }
        EXPECT_TRUE(Missing.contains(QString::fromUtf8(Case.Missing))) << Missing.toStdString();
        if (!Missing.contains("повреждён"))
            EXPECT_TRUE(Missing.contains(QDir::toNativeSeparators(App("languages")))) << Missing.toStdString();
        EXPECT_TRUE(Missing.contains("русском")) << Missing.toStdString();
    }
}

// Translation files are read up to 32 MiB; a larger one counts as damaged.
TEST_F(TranslationTest, FilesAreReadUpToTheSizeLimit)
{
    // The limit itself must still be read and one byte more must not, which pins the comparison
    // down to the byte.
    for (const qint64 Size : {MaxTranslationFileSize, MaxTranslationFileSize + 1}) {
        QFile File(App("big.po"));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        ASSERT_TRUE(File.resize(Size)); // a sparse file: no disk space taken
        File.close();
        if (Size == MaxTranslationFileSize) {
            EXPECT_EQ(ReadTranslationFile(App("big.po")).size(), Size);
            continue;
        }
        try {
            ReadTranslationFile(App("big.po"));
            ADD_FAILURE() << "a file over the limit was read";
        } catch (const EFormatError &E) {
            EXPECT_TRUE(E.Message().contains("слишком велик")) << E.what();
        }
    }
}

#include "translation_test.moc"
