// Product text templates: commands, conditions, calculations, field references with formats and picture names,
// evaluated against a row held in memory.
#include "TestFiles.h"
#include "support/TestRow.h"

#include "core/uNativeSQL.h"
#include "core/uVTGridData.h"
#include "extensions/uIFF.h"
#include "platform/uExceptions.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace
{

// The row height of 24 is what the expected [@CELLHEIGHT] of 22 rests on: the cell comes out two
// less than the row.
class TFixedGrid : public TTemplateGrid
{
public:
    int DefaultRowHeight() const override { return 24; }
};

// The width reaches [@CELLWIDTH] unchanged, as 120.
class TFixedColumn : public TTemplateColumn
{
public:
    int Width() const override { return 120; }
};

// Evaluates templates against FRow, with FDataSet behind it for names the row lacks. Both belong
// to one test object, so a calculation or Set changes what later evaluations in the same test see,
// but not other tests. The template defaults are set outside the object and have to be put in
// place and cleared around each test.
class TemplateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid());
        FPictures = FFolder.filePath(QStringLiteral("images"));
        QDir().mkpath(FPictures);
        // Only the path is set here. The file does not exist until a test creates it, which lets
        // PictureReferences check the results with and without it.
        FNoPicture = FFolder.filePath(QStringLiteral("nopicture.png"));
        SetTemplateDefaults(FNoPicture, QStringLiteral("руб."), QStringLiteral(".jpg"), FPictures);
    }
    // The defaults outlive the fixture, so they are emptied here; otherwise later code would keep
    // paths into a temporary folder that is deleted with FFolder.
    void TearDown() override { SetTemplateDefaults(QString(), QString(), QString(), QString()); }

    // A failed ASSERT_TRUE returns from Touch only; the calling test goes on and is still reported
    // as failed.
    static void Touch(const QString &path) { ASSERT_TRUE(WriteFile(path, {})); }

    QString Evaluate(const QString &text, const QString &valueText = QString())
    {
        // FRow is passed by address, so a [Calc] block leaves its result in it for the next call.
        // The grid and column are given as well, because the cell sizes come from them.
        return EvaluateTemplate(&FDataSet, text, &FGrid, false, valueText, &FRow, &FColumn);
    }

    QTemporaryDir FFolder;
    QString FPictures;
    QString FNoPicture;
    // Several values hold template text of their own. FNESTED holds a whole reference, while FHALF
    // and FOPEN end in the middle of one, to be completed by the text after them. FLOOP, FDOUBLE
    // and FMANY refer to themselves and test that the expansion stops.
    TTestRow FRow{{QStringLiteral("FNAME"), QStringLiteral("Чайник")},
                  {QStringLiteral("FPRICE"), 12.5},
                  {QStringLiteral("FBIG"), 1234567.891},
                  {QStringLiteral("FQTY"), 5},
                  {QStringLiteral("FSTATE"), QStringLiteral("1")},
                  {QStringLiteral("FNUMBER"), QStringLiteral("A/1")},
                  {QStringLiteral("FNESTED"), QStringLiteral("x[@FNAME]")},
                  {QStringLiteral("FHALF"), QStringLiteral("x[@FN")},
                  {QStringLiteral("FOPEN"), QStringLiteral("x[")},
                  {QStringLiteral("FLOOP"), QStringLiteral("x[@FLOOP]")},
                  {QStringLiteral("FDOUBLE"), QStringLiteral("[@FDOUBLE][@FDOUBLE]")},
                  {QStringLiteral("FMANY"), QStringLiteral("x") + QStringLiteral("[@FMANY]").repeated(50)},
                  {QStringLiteral("F_X"), 3},
                  {QStringLiteral("FSUM"), QString()},
                  {QStringLiteral("FDATE"), QDate(2024, 3, 5)}};
    // FNAME is in both sources with different texts, so a result of "Чайник" shows that the row is
    // asked first. FDSONLY can be found only here.
    TTestRow FDataSet{{QStringLiteral("FDSONLY"), QStringLiteral("из запроса")},
                      {QStringLiteral("FNAME"), QStringLiteral("не из строки")}};
    TFixedGrid FGrid;
    TFixedColumn FColumn;
};

TEST_F(TemplateTest, CommandsAndReferences)
{
    struct TCase {
        const char *Template;
        const char *Expected;
    };
    // Some results are easy to misread. "[@FHALF]AME]" first becomes "x[@FN" + "AME]", which then
    // reads as a reference to FNAME. In a skipped condition the first [End] closes the block, even
    // one written after a nested [If], so " видно" is shown. "Store:4,5" is 4.5, so a quantity of
    // 5 is greater. The calculations overwrite FSUM in the shared row, but no case shows its
    // stored value, so the order of cases and the second round do not matter.
    const TCase cases[] = {
        // field references and formats
        {"[@FNAME]", "Чайник"},
        {"Цена: [@FPRICE:f0.00] р.", "Цена: 12.50 р."},
        {"[Цена@FPRICE]", "12.5"},
        {"[Итого@FPRICE:f0]", "13"},
        {"[a@F*X:f0.0]", "3.0"},
        {"[@fprice]|[@FQTY]|[@FDATE]", "12.5|5|05.03.2024"},
        {"[@FBIG:f#,##0.00]", "1 234 567.89"},
        {"[@FPRICE:x]", "12.5"},
        {"[@FPRICE:f]", "12.5"},
        {"[@FNAME:f0.0]", "0.0"},
        {"[@NOPE]!", "!"},
        {"[@]|[FNAME]|[]", "||"},
        {"[@FDSONLY]", "из запроса"},
        {"[@CELLWIDTH]x[@CELLHEIGHT]", "120x22"},
        {"[@FCURSNAME]", "руб."},
        {"[@VALUE]", "ячейка"},
        // brackets
        {"a]b", "a]b"},
        {"[Begin]", ""},
        {"x[Begin]y[End]z[ExpEnd][Store:1]", "xyz"},
        {"[a[@FNAME]", "[aЧайник"},
        {"[[@FNAME]]", "[Чайник]"},
        {"x[", "x["},
        {"[@FNAME", "[@FNAME"},
        {"][@FNAME][", "]Чайник["},
        {"[@FNAME]/[@fname]", "Чайник/Чайник"},
        // inserted values are scanned again from their second character
        {"[@FNESTED]", "xЧайник"},
        {"[@FHALF]AME]", "xЧайник"},
        {"[@FOPEN]@FNAME]", "xЧайник"},
        {"<[@FNESTED]|[@FHALF]AME]|[If Equal][@FSTATE][Store:1][Begin]да[End]|"
         "[Calc][@FSUM][Begin]RESULT = @FQTY + 1[ExpEnd]|[If Less][@FQTY][Store:5][Begin]нет[End]>",
         "<xЧайник|xЧайник|да|6|>"},
        // conditions
        {"[If Equal][@FSTATE][Store:1][Begin]есть[End]", "есть"},
        {"[If Equal][@FSTATE][Store:2][Begin]есть[End]", ""},
        {"[if equal][@FSTATE][store:1][begin]да[end]", "да"},
        {"[If Not Equal][@FSTATE][Store:2][Begin]да[End]", "да"},
        {"[If Greater][@FQTY][Store:4,5][Begin]много[End]", "много"},
        {"[If Greater][@FQTY][Store:5][Begin]много[End]", ""},
        {"[If Less][@FPRICE][Store:abc][Begin]x[End]", ""},
        {"[If Less][@FPRICE][Store:12.6][Begin]x[End]", "x"},
        {"[If Containing][@FNAME][Store:ЧАЙ][Begin]да[End]", "да"},
        {"[If Not Containing][@FNAME][Store:ЧАЙ][Begin]да[End]нет", "нет"},
        {"[If Between][@FQTY][Store:1][Store:10][Begin]мало[End]", "мало"},
        {"a[If Equal][@FSTATE][Store:2][Begin]да[End]b[@FQTY]", "ab5"},
        {"a[If Equal][@FSTATE][Store:2][Begin]да и [@FNAME] всё", "a"},
        {"[If Equal][@FSTATE][Store:2][Begin]скрыто [If Equal][@FSTATE][Store:1][Begin]тоже[End] видно", " видно"},
        {"[If Equal][@FSTATE][Store:1][Begin]да [If Equal][@FSTATE][Store:2][Begin]нет[End]!", "да !"},
        // incomplete constructions are dropped and the text goes on
        {"[If Equal][Begin]текст[End]", "текст"},
        {"[If Between][@FQTY][Store:1][Begin]x[End]", "x"},
        {"[If Equal][@FSTATE][@FNAME][Begin]x", "x"},
        {"[If Equal][@FSTATE][Store:1]x[End]", "x"},
        // calculations
        {"[Calc][@FSUM][Begin]RESULT = @FPRICE * 2[ExpEnd] р.", "25 р."},
        {"[Calc][@FSUM][Begin]RESULT = 1 + 1[ExpEnd] шт: [@FQTY]", "2 шт: 5"},
        {"[Calc][@FSUM][Begin]IF @FQTY > 10 THEN RESULT = 'много'; RESULT = 'мало'[ExpEnd]", "мало"},
        {"[Calc][@FSUM][ExpEnd]RESULT = 7[ExpEnd]", "7"},
        {"[Calc][@FSUM][Begin]RESULT = [@FPRICE]3[ExpEnd]", "3"},
        {"[Calc][@FSUM][Begin]RESULT = X[ExpEnd]!", "!"},
        {"[Calc][@FSUM][Begin]RESULT = 1", "RESULT = 1"},
    };
    // Twice: the second time the template has been read before.
    for (int round = 0; round < 2; ++round)
        for (const TCase &c : cases) {
            SCOPED_TRACE(c.Template);
            EXPECT_EQ(Evaluate(QString::fromUtf8(c.Template), QStringLiteral("ячейка")), QString::fromUtf8(c.Expected));
        }
}

// Grid rows whose definitions hold the same names in two orders, and rows read by name, in turn under one template.
TEST_F(TemplateTest, OneTemplateOverManyRows)
{
    // Moving FPRICE to the front shifts the other fields by one: FNAME, FQTY and FSUM are at 0, 1
    // and 2 in one layout and at 1, 2 and 3 in the other. A field position remembered from one
    // layout would therefore read the wrong value in the other.
    auto makeDefs = [](bool priceFirst) {
        auto defs = std::make_shared<TVTGridDataDefs>();
        if (priceFirst)
            defs->Add(QStringLiteral("FPRICE"), NativeFieldType::Float, 0, false);
        defs->Add(QStringLiteral("FNAME"), NativeFieldType::Text, 0, false);
        defs->Add(QStringLiteral("FQTY"), NativeFieldType::Float, 0, false);
        defs->Add(QStringLiteral("FSUM"), NativeFieldType::Float, 0, false);
        if (!priceFirst)
            defs->Add(QStringLiteral("FPRICE"), NativeFieldType::Float, 0, false);
        return defs;
    };
    // The index is the parity of the row number: even rows have the price last, odd rows have it
    // first.
    const std::shared_ptr<TVTGridDataDefs> layouts[] = {makeDefs(false), makeDefs(true)};
    struct TProduct {
        const char *Name;
        double Qty;
        double Price;
        const char *Text;
        double Sum;
        // The price of the row read by name, twice this one's, with a fifth added.
        const char *DoubleSum;
    };
    // Text follows from Qty and Price: 12.5 * 1.2 = 15, and a quantity of 2 shows the basket
    // words, while a quantity of 0 hides them. DoubleSum starts from twice the price, so for 0.125
    // it is 0.25 * 1.2 = 0.3.
    const TProduct products[] = {
        {"Чайник", 2, 12.5, "Чайник/Чайник: в корзине 15", 15, "30"},
        {"Кружка", 0, 0.125, "Кружка/Кружка: 0.15", 0.15, "0.3"},
        {"Ложка", 1, 10, "Ложка/Ложка: в корзине 12", 12, "24"},
        {"Нож", 0, 0, "Нож/Нож: 0", 0, "0"},
    };
    std::vector<std::unique_ptr<TVTGridDataClass>> rows;
    for (std::size_t i = 0; i < std::size(products); ++i) {
        const TProduct &p = products[i];
        const bool priceFirst = i % 2 == 1;
        // Values are added by position, so the calls below must keep the order of the definitions
        // in the chosen layout.
        auto row = std::make_unique<TVTGridDataClass>(layouts[i % 2]);
        if (priceFirst)
            row->AddDouble(p.Price);
        row->AddString(QString::fromUtf8(p.Name));
        row->AddDouble(p.Qty);
        // This is FSUM before the calculation. With -1 here, the stored sum of 0 expected for
        // "Нож" proves that the calculation wrote it.
        row->AddDouble(-1);
        if (!priceFirst)
            row->AddDouble(p.Price);
        rows.push_back(std::move(row));
    }
    const QString text = QStringLiteral("[@FNAME]/[@fname][@NOPE]: [If Greater][@FQTY][Store:0][Begin]в корзине [End]"
                                        "[Calc][@FSUM][Begin]RESULT = ROUND(@FPRICE * 1.2, 2, rsMid)[ExpEnd]");
    // In the second round FSUM already holds the result of the first. The expression does not read
    // it, so the expectations stay the same.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(products[i].Name);
            TVTGridDataClass &row = *rows[i];
            EXPECT_EQ(EvaluateTemplate(nullptr, text, &FGrid, false, QString(), &row, &FColumn),
                      QString::fromUtf8(products[i].Text));
            // The stored sum is looked up through the row's own layout, because FSUM is at 2 in
            // one and at 3 in the other.
            EXPECT_DOUBLE_EQ(row.AsFloat(layouts[i % 2]->IndexByName(QStringLiteral("FSUM"))), products[i].Sum);
            // A row read by name between the grid rows.
            FRow.Set(QStringLiteral("FPRICE"), products[i].Price * 2);
            // FRow keeps its own FNAME and its quantity of 5, so the name is "Чайник" and the
            // basket words are present for each product; only the sum changes.
            EXPECT_EQ(Evaluate(text),
                      QStringLiteral("Чайник/Чайник: в корзине ") + QString::fromUtf8(products[i].DoubleSum));
        }
    }
}

TEST_F(TemplateTest, ManyTemplatesInTurn)
{
    // A hundred different texts are evaluated before the first one returns, so anything kept per
    // template must still belong to the right text. Both %1 marks take the same number: for i = 7
    // the text is "[@FQTY]+7=" with RESULT = @FQTY + 7, which gives "5+7=12".
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(Evaluate(QStringLiteral("[@FQTY]+%1=[Calc][@FSUM][Begin]RESULT = @FQTY + %1[ExpEnd]").arg(i)),
                      QStringLiteral("5+%1=%2").arg(i).arg(5 + i));
}

TEST_F(TemplateTest, TemplatesOnSeveralThreads)
{
    const QString text = QStringLiteral("[@FNAME]:[Calc][@FSUM][Begin]RESULT = @FQTY * 2[ExpEnd]");
    // Each thread counts its mismatches in its own element, so no lock is needed, and the counts
    // are compared only after the threads have been joined.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    // The number t is captured by value because the loop changes it while the threads run; text is
    // shared but only read.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&text, &wrong, t] {
            // The row is local to the thread, as evaluation may write to it. It has no FSUM, so
            // the result is only shown: thread 3 expects "3:6".
            TTestRow row{{QStringLiteral("FNAME"), QString::number(t)}, {QStringLiteral("FQTY"), t}};
            for (int i = 0; i < 300; ++i)
                if (EvaluateTemplate(nullptr, text, nullptr, false, QString(), &row, nullptr) !=
                    QStringLiteral("%1:%2").arg(t).arg(t * 2))
                    ++wrong[std::size_t(t)];
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST_F(TemplateTest, BetweenIncludesBothEnds)
{
    const QString text = QStringLiteral("[If Between][@FQTY][Store:1][Store:10][Begin]мало[End]");
    // The quantities lie on and just outside the two bounds: 1 and 10 show the text, 0 and 11 do
    // not.
    for (const auto &[quantity, shown] :
         {std::pair{0, false}, std::pair{1, true}, std::pair{10, true}, std::pair{11, false}}) {
        FRow.Set(QStringLiteral("FQTY"), quantity);
        EXPECT_EQ(Evaluate(text), shown ? QStringLiteral("мало") : QString()) << quantity;
    }
}

TEST_F(TemplateTest, CalculationStoresItsResultInTheTargetField)
{
    // 12.5 * 1.2 is 15, and it is shown without the two decimals that ROUND allows.
    EXPECT_EQ(Evaluate(QStringLiteral("[Calc][@FSUM][Begin]RESULT = ROUND(@FPRICE * 1.2, 2, rsMid)[ExpEnd]")),
              QStringLiteral("15"));
    EXPECT_EQ(FRow.FieldText(QStringLiteral("FSUM")), QStringLiteral("15"));
    // A target that the row lacks is only shown.
    EXPECT_EQ(Evaluate(QStringLiteral("[Calc][@FNEW][Begin]RESULT = 2[ExpEnd]")), QStringLiteral("2"));
    // FSUM above was overwritten because it existed; a calculation does not add a field to the
    // row.
    EXPECT_FALSE(FRow.HasField(QStringLiteral("FNEW")));
}

TEST_F(TemplateTest, CalculationFailuresReachTheCaller)
{
    try {
        // [ExpEnd] ends the expression while its bracket is still open, and the parser's message
        // must come out of Evaluate instead of being turned into text.
        Evaluate(QStringLiteral("[Calc][@FSUM][Begin]RESULT = (1 + 2[ExpEnd]"));
        FAIL() << "a missing bracket must fail";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ожидалась закрывающая скобка \")\""));
    }
    // "Чайник" cannot be read as a number, so the multiplication fails with a conversion error.
    EXPECT_THROW(Evaluate(QStringLiteral("[Calc][@FSUM][Begin]RESULT = @FNAME * 2[ExpEnd]")), EConvertError);
}

TEST_F(TemplateTest, ValuesThatReferToThemselvesTerminate)
{
    // Each insertion of "x[@FLOOP]" adds one x and brings the reference back. The expansion is cut
    // off at a limit, so the result is a run of x with the last reference left as text.
    const QString loop = Evaluate(QStringLiteral("[@FLOOP]"));
    EXPECT_TRUE(loop.startsWith(QStringLiteral("xxx")));
    EXPECT_TRUE(loop.endsWith(QStringLiteral("[@FLOOP]")));
    EXPECT_LT(loop.size(), 300 * 1024);
    // Values with many references to themselves stop growing too, however many references are still waiting.
    for (const char *name : {"[@FDOUBLE]", "[@FMANY]", "[@FMANY][@FMANY]"}) {
        const QString text = Evaluate(QString::fromLatin1(name));
        EXPECT_LT(text.size(), 600 * 1024) << name;
    }
}

TEST_F(TemplateTest, TextsGrowingWithoutBoundEndWithAnError)
{
    // Each block writes four copies of the field back into it; fifteen blocks would take 3.4 GB.
    const QString block = QStringLiteral("[Calc][@FNAME][x]RESULT=@FNAME+@FNAME+@FNAME+@FNAME[ExpEnd]");
    // "Чайник" has 6 letters, so the three blocks show 24, 96 and 384 letters, each starting from
    // the value stored by the one before. [x] stands where [Begin] usually does and is accepted
    // there.
    EXPECT_EQ(Evaluate(block.repeated(3)).size(), 24 + 96 + 384);
    // Three fourfold steps leave 64 copies in the field.
    EXPECT_EQ(FRow.FieldText(QStringLiteral("FNAME")), QStringLiteral("Чайник").repeated(64));
    // The field is put back to 6 letters; otherwise the next evaluation would start from 384.
    FRow.Set(QStringLiteral("FNAME"), QStringLiteral("Чайник"));
    try {
        Evaluate(block.repeated(15));
        FAIL() << "the evaluation must end with an error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Текст шаблона или расчета слишком велик"));
    }
    // Blocks finished before the error have already stored their results, so the field has grown,
    // but it must stay below this bound.
    EXPECT_LT(FRow.FieldText(QStringLiteral("FNAME")).size(), 16 * 1024 * 1024);
    // Field values inserted again and again count as well.
    FRow.Set(QStringLiteral("FLONG"), QString(100000, u'x'));
    // Ten insertions of 100000 characters are accepted whole, while the thousand below would make
    // 100 million and must fail. The limit has to lie between these two sizes.
    EXPECT_EQ(Evaluate(QStringLiteral("[@FLONG]").repeated(10)).size(), 1000000);
    EXPECT_THROW(Evaluate(QStringLiteral("[@FLONG]").repeated(1000)), Exception);
}

TEST_F(TemplateTest, VariablesComeBeforeRowFields)
{
    // The parser is used directly because variables must be set between its construction and
    // Evaluate. The grid and column are null, so [@CELLWIDTH] gives nothing and the result ends in
    // a space.
    TIFFParse parse(nullptr, false, QString(), &FRow, nullptr, nullptr,
                    QStringLiteral("[@FBONUSES] [@fname] [@FCURSNAME] [@CELLWIDTH]"));
    parse.SetVariable(QStringLiteral("FBONUSES"), 10);
    // Names ignore case, so this replaces the 10 set above, and two variables remain after the
    // three calls.
    parse.SetVariable(QStringLiteral("fbonuses"), 150.5);
    parse.SetVariable(QStringLiteral("FNAME"), QStringLiteral("переменная"));
    EXPECT_EQ(parse.Variables.size(), 2u);
    QVariant value;
    EXPECT_FALSE(parse.GetVariable(QStringLiteral("NOPE"), value));
    parse.Evaluate();
    EXPECT_EQ(parse.Result, QStringLiteral("150.5 переменная руб. "));
    // Evaluation builds Result separately and leaves Template as it was given.
    EXPECT_EQ(parse.Template, QStringLiteral("[@FBONUSES] [@fname] [@FCURSNAME] [@CELLWIDTH]"));
}

TEST_F(TemplateTest, EmptyTemplateAndNoRow)
{
    EXPECT_EQ(Evaluate(QString()), QString());
    // Without a row even [@FCURSNAME] is empty, although SetUp gave a currency name; in the test
    // above the same reference is filled when a row is there.
    EXPECT_EQ(EvaluateTemplate(nullptr, QStringLiteral("[@FNAME][@PICTURE][@FCURSNAME]-"), nullptr, false, QString(),
                               nullptr, nullptr),
              QStringLiteral("-"));
}

TEST_F(TemplateTest, PictureFileNames)
{
    // With an empty list the name is built from the number: "/" turns into "-", and from the
    // second picture on the index less one is added, so picture 3 becomes "A-1.2.jpg".
    EXPECT_EQ(GetPictureFileName(QStringLiteral("A/1"), 1, QString(), true, false), QStringLiteral("A-1.jpg"));
    EXPECT_EQ(GetPictureFileName(QStringLiteral("A/1"), 3, QString(), true, false), QStringLiteral("A-1.2.jpg"));
    // The eight characters between a and b are each replaced by "-", and the last argument puts
    // the pictures folder in front.
    EXPECT_EQ(GetPictureFileName(QStringLiteral("a\"*:<>?\\|b"), 0, QString(), false, true),
              FPictures + QStringLiteral("/a--------b.jpg"));

    Touch(FPictures + QStringLiteral("/p2.jpg"));
    // This file exists, so a refusal of "../outside.jpg" cannot be put down to a missing file.
    Touch(FFolder.filePath(QStringLiteral("outside.jpg")));
    const QString list = QStringLiteral("p1.jpg|00112233445566778899aabbccddeeff;p2.jpg;p3.jpg;../outside.jpg");
    // With the fourth argument true only files that exist are counted: p1.jpg is missing, so
    // p2.jpg is the first, and there is no second.
    EXPECT_EQ(GetPictureFileName(QStringLiteral("A1"), 1, list, true, false), QStringLiteral("p2.jpg"));
    EXPECT_EQ(GetPictureFileName(QStringLiteral("A1"), 2, list, true, false), QString());
    // With the fourth argument false the position in the list counts, so p3.jpg is returned
    // although it does not exist. Position 4 leads out of the folder and position 0 is before the
    // list; both give an empty name.
    EXPECT_EQ(GetPictureFileName(QStringLiteral("A1"), 3, list, false, true), FPictures + QStringLiteral("/p3.jpg"));
    EXPECT_EQ(GetPictureFileName(QStringLiteral("A1"), 4, list, false, true), QString());
    EXPECT_EQ(GetPictureFileName(QStringLiteral("A1"), 0, list, false, true), QString());
}

TEST_F(TemplateTest, PictureReferences)
{
    Touch(FPictures + QStringLiteral("/p1.jpg"));
    Touch(FPictures + QStringLiteral("/p3.jpg"));
    FRow.Set(QStringLiteral("fimages"), QStringLiteral("p1.jpg;p2.jpg;p3.jpg"));
    EXPECT_EQ(Evaluate(QStringLiteral("[@PICTURE]")), FPictures + QStringLiteral("/p1.jpg"));
    // p2.jpg was not created, so the second picture found is p3.jpg.
    EXPECT_EQ(Evaluate(QStringLiteral("[@PICTURE:2]")), FPictures + QStringLiteral("/p3.jpg"));
    // No such picture and no no-picture file: empty; with the no-picture file: that file.
    EXPECT_EQ(Evaluate(QStringLiteral("[@PICTURE:3]")), QString());
    Touch(FNoPicture);
    EXPECT_EQ(Evaluate(QStringLiteral("[@PICTURE:3]")), FNoPicture);
    // A list of blanks names no picture, so the reference falls back to the no-picture file
    // created above.
    FRow.Set(QStringLiteral("fimages"), QStringLiteral("  "));
    EXPECT_EQ(Evaluate(QStringLiteral("[@PICTURE]")), FNoPicture);

    // Without "fimages" the list comes from "FPICTURE".
    TTestRow row{{QStringLiteral("FPICTURE"), QStringLiteral("p3.jpg")},
                 {QStringLiteral("FNUMBER"), QStringLiteral("7")}};
    // The no-picture file exists by now, so getting p3.jpg shows that FPICTURE was really read.
    EXPECT_EQ(EvaluateTemplate(nullptr, QStringLiteral("[@PICTURE]"), nullptr, false, QString(), &row, nullptr),
              FPictures + QStringLiteral("/p3.jpg"));
}

TEST(TemplateNumbers, TextToFloat)
{
    // A comma or a point may be the decimal mark, but not both in one number, so "1,234.5" is
    // rejected. Rejected text gives 0 and no exception, which makes it look the same as a real
    // zero.
    const std::pair<const char *, double> cases[] = {{"12,5", 12.5}, {" 12.5 ", 12.5}, {"1,234.5", 0}, {"", 0},
                                                     {"-3e2", -300}, {"abc", 0},       {"1.2.3", 0},   {"+7", 7}};
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(TemplateTextToFloat(QString::fromUtf8(text)), expected) << text;
}

TEST(TemplateNumbers, FormatPatterns)
{
    // Halves round away from zero: 0.125 gives "0.13" and -0.5 gives "-1". A negative value that
    // rounds to zero loses its sign, as -0.001 does. After ";" come the patterns for negative
    // values and for zero; the negative one supplies its own marks, so -3 becomes "(3.00)" without
    // a minus.
    const std::tuple<const char *, double, const char *> cases[] = {
        {"0.00", 12.5, "12.50"},
        {"0.##", 12.5, "12.5"},
        {"0.##", 12, "12"},
        {"#,##0.00", 1234567.891, "1 234 567.89"},
        {"#,##0", 999, "999"},
        {"0", 0.5, "1"},
        {"0", -0.5, "-1"},
        {"0", 999.5, "1000"},
        {"0.0", 9.96, "10.0"},
        {"0.00", 0.125, "0.13"},
        {"0.00", -0.001, "0.00"},
        {"000", 7, "007"},
        {"#", 0, ""},
        {"#.##", 0.5, ".5"},
        {"'$'0.0", 2, "$2.0"},
        {"0.0 р.", 2, "2.0 р."},
        {"0.00;(0.00)", -3, "(3.00)"},
        {"0.00;;'ноль'", 0, "ноль"},
        {"0", 1e20, "100000000000000000000"},
        {"0.000", 1e-7, "0.000"},
    };
    for (const auto &[pattern, value, expected] : cases)
        EXPECT_EQ(FormatFloatPattern(QString::fromUtf8(pattern), value), QString::fromUtf8(expected)) << pattern;
    // A value that is not a number gives an empty text instead of digits.
    EXPECT_EQ(FormatFloatPattern(QStringLiteral("0.00"), std::nan("")), QString());
}

} // namespace
