// Tests of the grid's text rules: word lists, tag masking, special characters, number reading, the numeric filter
// operators, fixed-point totals, lowering and comparing texts in one pass, and sorting rows on keys.
#include "core/uNativeSQL.h"
#include "core/uVTGridData.h"
#include "core/uVTGridMatch.h"
#include "core/uVTGridSettings.h"
#include "core/uVTGridSort.h"

#include <gtest/gtest.h>
#include <random>

namespace
{

// The space belongs to the special characters but does not separate words. The 32 ASCII
// punctuation marks less the apostrophe and caret, plus the space, make the 31 expected.
TEST(GridMatch, SpecialCharactersAreThePunctuationWithoutApostropheAndCaret)
{
    QString special;
    for (char16_t c = 0; c < 128; ++c)
        if (IsGridSpecialChar(QChar(c)))
            special += QChar(c);
    EXPECT_EQ(special, QString(" !\"#$%&()*+,-./:;<=>?@[\\]_`{|}~"));
    EXPECT_EQ(special.size(), 31);
    EXPECT_FALSE(IsGridWordSeparator(' '));
    EXPECT_TRUE(IsGridWordSeparator('/'));
    EXPECT_EQ(RemoveGridSpecialChars("Ab-Cd (x)'y^z"), "AbCdx'y^z");
}

// Each kind of list cuts its text differently, though all lower the case. The quick filter drops
// extra blanks and cuts at punctuation only in split mode. The column filter lets one blank or
// star end a word and gives a second one to the next word, so "ab  cd" yields " cd" with its
// blank. The search keeps blanks inside a word and cuts at the slash.
TEST(GridMatch, WordLists)
{
    struct TCase {
        const char *what;
        QStringList words;
        QStringList expected;
    };
    const TCase cases[] = {
        {"quick, blanks", GridQuickFilterWords("  Болт  M8-x ", false), {"болт", "m8-x"}},
        {"quick, split mode", GridQuickFilterWords("Болт,M8-x/сталь", true), {"болт", "m8", "x", "сталь"}},
        {"quick, empty", GridQuickFilterWords("   ", false), {}},
        {"column, blanks and stars", GridColumnFilterWords("ab*cd ef"), {"ab", "cd", "ef"}},
        {"column, two blanks", GridColumnFilterWords("ab  cd"), {"ab", " cd"}},
        {"column, star after blank", GridColumnFilterWords("ab *cd"), {"ab", "*cd"}},
        {"column, case", GridColumnFilterWords("ГАЙКА"), {"гайка"}},
        {"search", GridSearchWords("Ab/CD  x"), {"ab", "cd  x"}},
        {"search, only separators", GridSearchWords("//"), {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.words, c.expected);
    }
}

// Masking puts one caret for each character of a tag, three for "<b>" and four for "</b>", so a
// position found in the masked text is valid in the original too. Removing a tag shifts what
// follows it. A "<" that is never closed is ordinary text for both.
TEST(GridMatch, TagsAreMaskedInPlaceOrRemoved)
{
    EXPECT_EQ(MaskGridTags("a<b>c</b>d"), "a^^^c^^^^d");
    EXPECT_EQ(MaskGridTags("a<b c"), "a<b c");
    EXPECT_EQ(MaskGridTags("x<i>y<z"), "x^^^y<z");
    EXPECT_EQ(RemoveGridTags("<font color=\"red\">Болт</font> М8"), "Болт М8");
    EXPECT_EQ(RemoveGridTags("a < b"), "a < b");
}

TEST(GridMatch, WordsAnywhereAndWordsInOrder)
{
    // The search is cut into "ab" and "cd". In order, "cd" has to be found after "ab", with
    // nothing needed between them, so "abcd" passes and "cd ab" passes only the check that ignores
    // order.
    const QStringList words = GridSearchWords("ab/cd");
    EXPECT_TRUE(GridTextHasWordsInOrder(u"xxab yy cd", words));
    EXPECT_FALSE(GridTextHasWordsInOrder(u"cd ab", words));
    EXPECT_FALSE(GridTextHasWordsInOrder(u"abc", words));
    EXPECT_TRUE(GridTextHasWordsInOrder(u"abcd", words));
    EXPECT_TRUE(GridTextHasAllWords(u"cd ab", words));
    EXPECT_FALSE(GridTextHasAllWords(u"cd a", words));
}

// Either separator may stand for the decimal point, but only once in a text. Outer blanks are
// ignored, any other trailing text makes the read fail, and a number too large for a double, such
// as 1e999, is refused instead of becoming infinity.
TEST(GridMatch, NumbersAreReadWithEitherSeparator)
{
    struct TCase {
        const char *text;
        bool ok;
        double value;
    };
    const TCase cases[] = {
        {"10", true, 10},  {" 12,5 ", true, 12.5}, {"-0.75", true, -0.75}, {"+3", true, 3},     {"1e3", true, 1000},
        {"abc", false, 0}, {"", false, 0},         {"1.2,3", false, 0},    {"1.2.3", false, 0}, {"10 кг", false, 0},
        {"1e", false, 0},  {"-", false, 0},        {".5", true, 0.5},      {"5.", true, 5},     {"1e999", false, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.text);
        // No case expects -123, so a read that reports success without setting the value is
        // caught.
        double value = -123;
        EXPECT_EQ(GridTextToNumber(QString::fromUtf8(c.text), value), c.ok);
        if (c.ok)
            EXPECT_DOUBLE_EQ(value, c.value);
    }
}

// The row of the table is the operator's number and the column is the cell's value. For operator 4
// and the middle cell, 10 >= 10 passes. A number outside the six operators filters nothing out.
TEST(GridMatch, NumericOperators)
{
    const bool expected[][3] = {
        // cell 5, 10, 15 against filter 10
        {false, true, false}, // 0 =
        {true, false, true},  // 1 <>
        {false, false, true}, // 2 >
        {true, false, false}, // 3 <
        {false, true, true},  // 4 >=
        {true, true, false},  // 5 <=
        {true, true, true},   // 6 any other
    };
    for (int op = 0; op < 7; ++op)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(GridNumberPasses(5.0 * (i + 1), 10, op), expected[op][i]) << "operator " << op << " cell " << i;
}

// Each value is rounded to the given decimals before it is added, so the total agrees with the
// figures on screen. 1.004 and 2.004 count as 1.00 and 2.00 and give 3.00, where their raw sum
// 3.008 would show as 3.01. In the last case 1.2346 less 0.0001 gives 1.2345: the half is rounded
// away from zero.
TEST(GridMatch, TotalsAddEachValueAsShown)
{
    TGridTotal total;
    total.Add(1.004, 2);
    total.Add(2.004, 2);
    EXPECT_DOUBLE_EQ(total.Value(), 3.0);
    total.Clear();
    total.Add(0.1, 2);
    total.Add(0.2, 2);
    EXPECT_DOUBLE_EQ(total.Value(), 0.3); // no binary sum error
    total.Clear();
    total.Add(1.23456, 4);
    total.Add(-0.00005, 4);
    EXPECT_DOUBLE_EQ(total.Value(), 1.2345);
}

// View -1 adds no part to the path, while another view gets its own folder. Lowering the field
// name, Cyrillic included, gives one key however the name is capitalised.
TEST(GridSettingsKeys, NameTheGridTheViewAndTheLowerCasedField)
{
    EXPECT_EQ(GridConfigPath("products", -1), "tables/products/");
    EXPECT_EQ(GridConfigPath("tickets", -101), "tables/tickets/view-101/");
    EXPECT_EQ(GridColumnKey("FPRICE"), "fprice");
    EXPECT_EQ(GridColumnKey("Цена"), "цена");
}

// The order of the Add calls fixes the column numbers: 0 id, 1 name, 2 price, 3 quantity. The sort
// keys in the tests below refer to these numbers, so a new column belongs at the end.
std::unique_ptr<TVTGridDataClass> Row(int id, const QString &name, double price, int qty)
{
    auto row = std::make_unique<TVTGridDataClass>();
    row->AddInteger(id);
    row->AddString(name);
    row->AddDouble(price);
    row->AddInteger(qty);
    return row;
}

// GridSortOrder answers with positions in the list it was given, not with ids. An order of 1, 2,
// 0, 3 over rows with ids 1 to 4 reads as 2, 3, 1, 4.
std::vector<int> Ids(const std::vector<std::unique_ptr<TVTGridDataClass>> &rows, const std::vector<int> &order)
{
    std::vector<int> ids;
    for (const int i : order)
        ids.push_back(rows[std::size_t(i)]->AsInteger(0));
    return ids;
}

TEST(GridSort, KeysByTypeDirectionAndSeveralColumns)
{
    std::vector<std::unique_ptr<TVTGridDataClass>> rows;
    rows.push_back(Row(1, "бета", 5, 2));
    rows.push_back(Row(2, "Альфа", -1, 1));
    rows.push_back(Row(3, "альфа", 0, 2));
    rows.push_back(Row(4, "Бета", 0, 1));
    // These pointers only borrow the rows, which have to outlive them. Their order here is what
    // the returned positions refer to.
    std::vector<const TVTGridDataClass *> pointers;
    for (const auto &row : rows)
        pointers.push_back(row.get());
    using K = TVTGridSortKey;
    struct TCase {
        const char *what;
        std::vector<TVTGridSortKey> keys;
        std::vector<int> ids;
    };
    // A key is a column, its type and whether it runs descending. Descending order does not
    // reverse equal rows: ids 1 and 4 keep their places in both text cases. With two keys,
    // quantity 1 puts row 4 before row 2 by descending name, then quantity 2 puts row 1 before row
    // 3.
    const TCase cases[] = {
        {"text ignores case and keeps equal rows in order", {K{1, NativeFieldType::Text, false}}, {2, 3, 1, 4}},
        {"text descending", {K{1, NativeFieldType::Text, true}}, {1, 4, 2, 3}},
        {"float: -1 before 0 before 5", {K{2, NativeFieldType::Float, false}}, {2, 3, 4, 1}},
        {"integer then text descending",
         {K{3, NativeFieldType::Integer, false}, K{1, NativeFieldType::Text, true}},
         {4, 2, 1, 3}},
        {"no keys", {}, {1, 2, 3, 4}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Ids(rows, GridSortOrder(pointers, c.keys)), c.ids);
    }
}

TEST(GridSort, RandomRowsComeOutOrderedAndStable)
{
    // The fixed seed repeats the same rows on every run. Five quantities and seven prices make
    // only 35 key pairs for 2000 rows, so ties are plentiful and stability is really tested.
    std::mt19937 random(7);
    std::vector<std::unique_ptr<TVTGridDataClass>> rows;
    for (int i = 0; i < 2000; ++i)
        rows.push_back(Row(i, QString("n%1").arg(random() % 50), double(random() % 7) - 3, int(random() % 5)));
    std::vector<const TVTGridDataClass *> pointers;
    for (const auto &row : rows)
        pointers.push_back(row.get());
    const std::vector<TVTGridSortKey> keys = {{3, NativeFieldType::Integer, true}, {2, NativeFieldType::Float, false}};
    const std::vector<int> order = GridSortOrder(pointers, keys);
    ASSERT_EQ(order.size(), rows.size());
    // Checking neighbours is enough for the whole order. The strict comparison on ties also rules
    // out a row that appears twice, since it would tie with itself.
    for (std::size_t i = 1; i < order.size(); ++i) {
        const TVTGridDataClass &a = *rows[std::size_t(order[i - 1])];
        const TVTGridDataClass &b = *rows[std::size_t(order[i])];
        ASSERT_GE(a.AsInteger(3), b.AsInteger(3));
        if (a.AsInteger(3) == b.AsInteger(3)) {
            ASSERT_LE(a.AsFloat(2), b.AsFloat(2));
            if (a.AsFloat(2) == b.AsFloat(2))
                ASSERT_LT(order[i - 1], order[i]); // stable
        }
    }
}

} // namespace

TEST(GridLowerText, OnePassLowersAndMasksAsToLowerAndMaskGridTagsDo)
{
    // Every unit of the basic plane, in texts with a complete tag, an unclosed "<" and the unit itself lower and upper.
    for (char32_t unit = 1; unit < 0x10000; ++unit) {
        if (QChar::isSurrogate(unit))
            continue;
        const QChar ch(char16_t(unit & 0xFFFF));
        const QString text = QString("Ё%1<B>%1</b>x<y").arg(ch);
        // Text already in the output must survive. The leading "Ё" can be lowered before the
        // tested unit is reached, so on a refusal the check for "keep " also shows that no
        // half-finished text stays behind.
        QString out = "keep ";
        if (!AppendGridLowerText(out, text, true)) {
            ASSERT_EQ(unit, 0x130u) << "only the capital dotted I lowers to more than one unit";
            ASSERT_EQ(out, "keep ");
            continue;
        }
        ASSERT_EQ(out, "keep " + MaskGridTags(text).toLower()) << unsigned(unit);
    }
    struct TCase {
        const char *text;
        bool mask;
        const char *lowered; // null: left to QString::toLower
    };
    const TCase cases[] = {
        {"Болт <b>M8</b> ЁЖ", true, "болт ^^^m8^^^^ ёж"},
        {"Болт <b>M8</b>", false, "болт <b>m8</b>"},
        {"a<b", true, "a<b"},
        {"<>", true, "^^"},
        {"", true, ""},
        {"\xF0\x90\x90\x80", true, nullptr}, // a letter outside the basic plane
        {"\xC4\xB0stanbul", true, nullptr},  // a capital dotted I
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.text);
        QString out;
        // A refusal leaves the output as it was, here empty, and the caller has to lower the text
        // another way. Letters outside the basic plane are refused even where their lower form is
        // just as long.
        EXPECT_EQ(AppendGridLowerText(out, QString::fromUtf8(c.text), c.mask), c.lowered != nullptr);
        EXPECT_EQ(out, QString::fromUtf8(c.lowered ? c.lowered : ""));
    }
}

TEST(GridLowerText, ComparisonWithoutLoweringAgreesWithToLower)
{
    // Only the sign of a comparison has meaning, so results are reduced to -1, 0 or 1 before they
    // are compared.
    auto sign = [](int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); };
    struct TCase {
        const char *a, *b;
        int expected;
    };
    const TCase cases[] = {
        {"Ёлка", "ёлка", 0},
        {"ёж", "Яблоко", 1}, // ё comes after я in code order
        {"Ель", "ёж", -1},
        {"4", "24", 1},
        {"24", "3", -1},
        {"ab", "AB ", -1},
        {"", "", 0},
        {"", "a", -1},
        {"\xC4\xB0x", "i\xCC\x87y", -1},             // İ lowers to i and a combining dot
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", 0}, // 𐐀 lowers to 𐐨
        {"\xF0\x90\x90\x80z", "\xF0\x90\x90\xA8y", 1},
        {"a\xF0\x90\x90\x81", "A\xF0\x90\x90\x80", 1},
    };
    for (const TCase &c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        SCOPED_TRACE((a + " / " + b).toStdString());
        EXPECT_EQ(sign(CompareGridLowerTexts(a, b)), c.expected);
        // Swapping the texts must turn the sign around; a sort relies on this.
        EXPECT_EQ(sign(CompareGridLowerTexts(b, a)), -c.expected);
        EXPECT_EQ(sign(QString::compare(a.toLower(), b.toLower())), c.expected);
    }
    // Random texts over Latin, Cyrillic, the dotted I and a letter outside the basic plane.
    const QString alphabet = QString::fromUtf8("aAbBёЁеЕяЯ24 <>\xC4\xB0\xF0\x90\x90\x80\xF0\x90\x90\xA8");
    std::vector<QString> letters;
    // A letter outside the basic plane takes two units. The extra step of i passes over its second
    // half, so random texts never contain half a pair.
    for (qsizetype i = 0; i < alphabet.size(); ++i)
        letters.push_back(alphabet[i].isHighSurrogate() ? alphabet.mid(i++, 2) : alphabet.mid(i, 1));
    std::mt19937 random(11);
    auto text = [&] {
        QString t;
        // Zero to four letters keep the texts short, so empty texts, equal texts and shared
        // beginnings come up often among the 20000 pairs.
        for (int n = int(random() % 5); n > 0; --n)
            t += letters[random() % letters.size()];
        return t;
    };
    for (int i = 0; i < 20000; ++i) {
        const QString a = text(), b = text();
        ASSERT_EQ(sign(CompareGridLowerTexts(a, b)), sign(QString::compare(a.toLower(), b.toLower())))
            << (a + " / " + b).toStdString();
    }
}

TEST(GridSort, RowsAlreadyInOrderAreFoundWithoutKeys)
{
    // One number fills the id and the quantity, and a tenth of it the price, so a case can test
    // integer or float keys with the same list. Zero gives a price that is no number; in the float
    // case it has to come before -0.5 and 0.3.
    auto rowsOf = [](const std::vector<std::pair<int, const char *>> &values) {
        std::vector<std::unique_ptr<TVTGridDataClass>> rows;
        for (const auto &[number, text] : values)
            rows.push_back(Row(number, QString::fromUtf8(text), number == 0 ? std::nan("") : number / 10.0, number));
        return rows;
    };
    using K = TVTGridSortKey;
    struct TCase {
        const char *what;
        std::vector<std::pair<int, const char *>> values;
        TVTGridSortKey key;
        bool inOrder;
    };
    // Equal neighbours count as in order in either direction, as the two fours and "Я" with "я"
    // show. The numbers 1, 24, 3, 4 are in order as texts, but 1, 3, 4, 24 only as integers.
    const TCase cases[] = {
        {"integers 1, 3, 4, 24", {{1, ""}, {3, ""}, {4, ""}, {24, ""}}, K{3, NativeFieldType::Integer, false}, true},
        {"integers 1, 3, 24, 4", {{1, ""}, {3, ""}, {24, ""}, {4, ""}}, K{3, NativeFieldType::Integer, false}, false},
        {"integers descending", {{24, ""}, {4, ""}, {4, ""}, {1, ""}}, K{3, NativeFieldType::Integer, true}, true},
        {"a float that is no number first", {{0, ""}, {-5, ""}, {3, ""}}, K{2, NativeFieldType::Float, false}, true},
        {"texts 1, 24, 3, 4", {{1, "1"}, {2, "24"}, {3, "3"}, {4, "4"}}, K{1, NativeFieldType::Text, false}, true},
        {"texts 1, 3, 4, 24", {{1, "1"}, {2, "3"}, {3, "4"}, {4, "24"}}, K{1, NativeFieldType::Text, false}, false},
        {"texts without regard to case",
         {{1, "Ёлка"}, {2, "ёлка"}, {3, "ЯБЛОКО"}, {4, "ёж"}},
         K{1, NativeFieldType::Text, false},
         false},
        {"е, Я, ё", {{1, "ель"}, {2, "Яблоко"}, {3, "Ёж"}}, K{1, NativeFieldType::Text, false}, true},
        {"texts descending", {{1, "Я"}, {2, "я"}, {3, "Б"}}, K{1, NativeFieldType::Text, true}, true},
        {"one row", {{7, "x"}}, K{1, NativeFieldType::Text, true}, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = rowsOf(c.values);
        std::vector<const TVTGridDataClass *> pointers;
        for (const auto &row : rows)
            pointers.push_back(row.get());
        EXPECT_EQ(GridRowsInOrder(pointers, c.key), c.inOrder);
        // The same answer as a sort that keeps every row in place.
        const std::vector<int> order = GridSortOrder(pointers, {c.key});
        // The sort is stable, so rows already in order come back as positions 0, 1, 2 and so on.
        // An ascending list of positions therefore means that no row moved.
        EXPECT_EQ(std::is_sorted(order.begin(), order.end()), c.inOrder);
    }
}
