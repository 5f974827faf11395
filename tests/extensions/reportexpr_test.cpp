// Report expressions: operators and their precedence, fields, variables and system names, the general and the
// specialised functions, and the messages of expressions that do not compile or fail while running.
#include "support/AllocationCounter.h"
#include "support/ReportTestData.h"

#include "extensions/reportexpr.h"
#include "extensions/reportscope.h"
#include "extensions/reportvalue.h"

#include <gtest/gtest.h>

namespace
{

// FNames is built from FFunctions and is given a pointer to FOrder, so it is declared last:
// members are built in this order and destroyed in reverse.
class ReportExpression : public testing::Test
{
protected:
    ReportExpression()
        : FOrder(MakeDataSet(QStringLiteral("qOrder"), {QStringLiteral("order_number"), QStringLiteral("amount")},
                             {{QStringLiteral("A-17"), 1021.5}})),
          FNames({{QStringLiteral("company_name"), QStringLiteral("ООО «Ромашка»")},
                  {QStringLiteral("currency_decimal"), qint64(2)}},
                 QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), FFunctions)
    {
        // Opened before the tests read its fields; the single row serves all of them.
        FOrder->Open();
        FNames.AddDataSet(FOrder.get());
    }

    // Results are compared as report text, not as raw values, so the expected strings also fix how
    // numbers, dates and booleans are written.
    QString Text(const QString &Expression)
    {
        return ReportValueToText(TReportExpression(Expression).Evaluate(FNames));
    }

    // The message of the failure of compiling or running Expression; empty when it did not fail.
    QString Failure(const QString &Expression)
    {
        // Compiling and evaluating happen in one call, so a syntax error and a failure at run time
        // both end up in the returned message.
        return ReportFailure([&] { TReportExpression(Expression).Evaluate(FNames); });
    }

    TFunctions FFunctions;
    std::unique_ptr<TReportMemoryDataSet> FOrder;
    TReportNames FNames;
};

TEST_F(ReportExpression, ValuesAndOperators)
{
    // Some cases pin down less obvious rules. Plus joins when one side is text ('10' + 5 is 105),
    // while * turns the text into a number (50). mod takes the sign of the dividend. A decided
    // and/or skips its right side, so 1 / 0 there does not fail. or and xor share a level and go
    // left to right: (true or ...) xor true is False. An integer sum past 64 bits goes on as a
    // floating number.
    const std::pair<const char *, const char *> cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"10 - 2 - 3", "5"},
        {"7 / 2", "3.5"},
        {"7 div 2", "3"},
        {"-7 mod 3", "-1"},
        {"- - 4", "4"},
        {"0.1 + 0.2", "0.3"},
        {"'Итого: ' + 12.5", "Итого: 12.5"},
        {"'It''s'", "It's"},
        {"1 < 2 and 2 < 3", "True"},
        // the comparisons at equality and one step off it, for numbers and for texts
        {"2 <= 2", "True"},
        {"2 >= 2", "True"},
        {"2.01 <= 2", "False"},
        {"1.99 >= 2", "False"},
        {"2 < 2", "False"},
        {"2 > 2", "False"},
        {"2 <> 2", "False"},
        {"'abc' <= 'abc'", "True"},
        {"'abc' >= 'abd'", "False"},
        {"qOrder.\"amount\" >= 1021.5", "True"},
        {"qOrder.\"amount\" <= 1021.49", "False"},
        {"NOT (1 > 2) Or False", "True"},
        {"true xor true", "False"},
        {"false and 1 / 0 or true", "True"},
        {"true or 1 / 0 xor true", "False"},
        {"'abc' < 'abd'", "True"},
        {"2 = 2.0", "True"},
        {"'10' + 5", "105"},
        {"'10' * 5", "50"},
        {"9223372036854775807 + 1", "9.22337203685478E18"},
        {"<qOrder.\"order_number\">", "A-17"},
        {"qOrder.\"AMOUNT\" * 2", "2043"},
        {"qOrder.amount", "1021.5"},
        {"qOrder.\"missing\"", ""},
        {"qData.\"Company_Name\"", "ООО «Ромашка»"},
        {"COMPANY_NAME", "ООО «Ромашка»"},
        {"Date", "05.03.2024"},
        {"Time", "14:07:09"},
        {"Line#", "0"},
        {"IIF(currency_decimal = 2, 'два', 1 / 0)", "два"},
        {"FormatFloat('#,##0.00', 1234.5)", "1 234.50"},
        {"FormatDateTime('dd.mm.yyyy hh:nn', Now)", "05.03.2024 14:07"},
        {"FormatDateTime('d mmmm yyyy', '05.03.2024')", "5 март 2024"},
        {"Copy('абвгд', 2, 3)", "бвг"},
        {"Length(Trim('  аб  '))", "2"},
        {"UpperCase('ёж')", "ЁЖ"},
        {"Round(2.5) + Round(3.5)", "6"},
        {"IntToStr(7.9)", "7"},
        {"CurrencyToText(qOrder.\"amount\")", "Одна тысяча двадцать один рубль 50 копеек"},
        {"numbertotext(21)", "Двадцать один"},
        {"DateToText(Date)", "5 марта 2024 г."},
        {"GetIni('a', 'b', 'c')", "0"},
        {"ExecAndWait('/bin/sh', '-c touch /tmp/x', 0)", "0"},
    };
    // Further rules in the table: Round takes halves to the even neighbour (2 + 4 = 6), IIF
    // evaluates only the chosen branch, and a missing field of a known data set gives an empty
    // text, whereas an unknown data set is an error in the next test.
    for (const auto &[expression, expected] : cases)
        EXPECT_EQ(Text(QString::fromUtf8(expression)), QString::fromUtf8(expected)) << expression;
}

TEST_F(ReportExpression, FailuresNameTheExpressionAndWhatWentWrong)
{
    // Positions count from 1: "(1 + 2" has six characters, so the missing bracket is reported at
    // 7, just past the end.
    const std::pair<const char *, const char *> cases[] = {
        {"", "пустое выражение"},
        {"1 +", "выражение оборвано"},
        {"(1 + 2", "ожидалось «)» (позиция 7)"},
        {"1 2", "лишний текст «2»"},
        {"'abc", "незакрытая строка"},
        {"1 $ 2", "недопустимый символ «$»"},
        {"Foo(1)", "неизвестная функция «Foo»"},
        {"CurrencyToText(1, 2)", "ждёт параметров: 1, а дано: 2"},
        {"OpenDialogExecute('a', 'b', 'c', 'd', 'x')", "должен быть именем переменной"},
        {"qOrder.", "ожидалось имя поля"},
        {"<qOrder.\"a\"", "ожидалось «>»"},
        {"1 / 0", "деление на ноль"},
        {"5 mod 0", "деление на ноль"},
        {"Unknown + 1", "неизвестное имя «Unknown»"},
        {"qNothing.\"A\"", "нет набора данных «qNothing»"},
        {"'abc' * 2", "Значение «abc» не является числом"},
        {"DateToText('вчера')", "не является датой"},
        {"Page", "читается только в колонтитулах"},
    };
    for (const auto &[expression, expected] : cases) {
        const QString message = Failure(QString::fromUtf8(expression));
        // The prefix quotes the expression in full because these are short; long ones are cut,
        // which a later test checks.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Ошибка в выражении «%1»: ").arg(QString::fromUtf8(expression))))
            << expression << " -> " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(expected))) << expression << " -> " << message.toStdString();
    }
}

TEST_F(ReportExpression, LongRunsAreEvaluatedAndDeepNestingIsRefused)
{
    // One and 299999 additions make 300000. In the lines below, an even number of minus signs
    // cancels out and an odd one leaves -7, and an odd number of nots turns false into True, so a
    // lost or doubled operator would show.
    EXPECT_EQ(Text(QStringLiteral("1") + QStringLiteral("+1").repeated(299999)), QStringLiteral("300000"));
    EXPECT_EQ(Text(QStringLiteral("-").repeated(20000) + QStringLiteral("7")), QStringLiteral("7"));
    EXPECT_EQ(Text(QStringLiteral("- ").repeated(20001) + QStringLiteral("7")), QStringLiteral("-7"));
    EXPECT_EQ(Text(QStringLiteral("not ").repeated(10001) + QStringLiteral("false")), QStringLiteral("True"));
    EXPECT_EQ(Text(QStringLiteral("1 < 2") + QStringLiteral(" and 1 < 2").repeated(100000)), QStringLiteral("True"));
    // A long expression is walked without recursion too.
    const TReportExpression many(QStringLiteral("qOrder.amount") + QStringLiteral(" + qOrder.amount").repeated(99999));
    int visits = 0;
    many.ForEachDataSet([&](const QString &) { ++visits; });
    // Mentions are counted, not distinct data sets: the first qOrder.amount and its 99999 repeats
    // give 100000 calls for one data set.
    EXPECT_EQ(visits, 100000);
    EXPECT_FALSE(many.UsesPage());

    const auto nested = [](int Depth) {
        return QStringLiteral("(").repeated(Depth) + u'1' + QStringLiteral(")").repeated(Depth);
    };
    // 99 pairs of brackets are the deepest that pass; with 100 the expression is refused.
    EXPECT_EQ(Text(nested(99)), QStringLiteral("1"));
    // The 7000 brackets that are never closed must give the nesting message too, not one about a
    // missing bracket, so the limit has to act on the way down. Function calls count as levels
    // like brackets.
    const QString deep[] = {nested(100), nested(7000), QStringLiteral("(").repeated(7000),
                            QStringLiteral("Trim(").repeated(5000) + QStringLiteral("'a'") +
                                QStringLiteral(")").repeated(5000)};
    for (const QString &expression : deep)
        EXPECT_TRUE(Failure(expression).contains(QStringLiteral("скобки и вызовы функций вложены глубже 100 уровней")))
            << Failure(expression).left(200).toStdString();
}

TEST_F(ReportExpression, JoiningTextsTakesMemoryInProportionToTheResult)
{
#ifndef CATALOG_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the allocation counter is off under AddressSanitizer";
#endif
    // 20 000 texts joined by "+": copying what was joined so far at each step would ask for 400 MB.
    constexpr int count = 20000;
    // Both expressions are compiled before measuring, so that only Evaluate is counted. The second
    // one mixes in numbers, which must be turned into text on the way without copying the joined
    // part again.
    const TReportExpression letters(QStringLiteral("'a'") + QStringLiteral(" + 'b'").repeated(count - 1));
    const TReportExpression mixed(QStringLiteral("qOrder.\"order_number\"") +
                                  QStringLiteral(" + 1 + ';'").repeated(count / 2 - 1));
    QVariant a, b;
    const size_t lettersBytes = allocation::BytesAskedBy([&] { a = letters.Evaluate(FNames); });
    const size_t mixedBytes = allocation::BytesAskedBy([&] { b = mixed.Evaluate(FNames); });
    EXPECT_EQ(a.toString(), u'a' + QString(count - 1, u'b'));
    EXPECT_EQ(b.toString(), QStringLiteral("A-17") + QStringLiteral("1;").repeated(count / 2 - 1));
    // The bound is 40 * 20000 * 2 = 1.6 million bytes, forty times the size of the joined letters.
    // That leaves room for buffers that grow, but is far below what copying at each step takes.
    EXPECT_LT(lettersBytes, size_t(40) * count * sizeof(QChar));
    EXPECT_LT(mixedBytes, size_t(40) * count * sizeof(QChar));
    // Numbers still add up before they join a text.
    EXPECT_EQ(Text(QStringLiteral("1 + 2 + 'x' + 1 + 2")), QStringLiteral("3x12"));
}

TEST_F(ReportExpression, MessagesQuoteAtMostAFewHundredCharactersOfAHugeExpression)
{
    const QString huge(5000000, u'x');
    // The huge part is in turn a text, surplus input, a name, a function name, a value and an
    // unclosed argument, since each message quotes a different piece of the expression.
    const std::pair<QString, const char *> cases[] = {
        {u'\'' + huge + QStringLiteral("' +"), "выражение оборвано"},
        {QStringLiteral("1 '") + huge + u'\'', "лишний текст"},
        {huge + QStringLiteral(" + 1"), "неизвестное имя"},
        {u'F' + huge + QStringLiteral("(1)"), "неизвестная функция"},
        {u'\'' + huge + QStringLiteral("' * 2"), "не является числом"},
        {QStringLiteral("Trim(") + huge, "ожидалось «)»"},
    };
    for (const auto &[expression, said] : cases) {
        const QString message = Failure(expression);
        EXPECT_TRUE(message.contains(QString::fromUtf8(said))) << message.left(300).toStdString();
        // A message may quote both the expression and the offending piece, so the bound covers two
        // shortened quotes and the words around them.
        EXPECT_LT(message.size(), 700) << said;
        // A cut quote keeps MaxQuotedText - 1 characters and ends with the ellipsis, MaxQuotedText
        // in all.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Ошибка в выражении «") + expression.left(MaxQuotedText - 1) +
                                       QStringLiteral("…»")))
            << said;
    }
}

TEST_F(ReportExpression, PageNamesAndLinesAreReadWhenKnown)
{
    FNames.SetPage(2, 7);
    // With several line numbers set, Line reads the last one, 4. With none it is 0, as the table
    // of values above expects.
    FNames.Lines = {3, 4};
    EXPECT_EQ(Text(QStringLiteral("'Страница ' + Page + ' из ' + TotalPages#")), QStringLiteral("Страница 2 из 7"));
    EXPECT_EQ(Text(QStringLiteral("Line")), QStringLiteral("4"));
    // UsesPage looks at the names in the compiled expression without evaluating it: Page is found
    // inside a function call, and Pages, a different name, neither counts nor fails as unknown.
    EXPECT_TRUE(TReportExpression(QStringLiteral("IIF(Page > 1, 'a', 'b')")).UsesPage());
    EXPECT_FALSE(TReportExpression(QStringLiteral("Pages + 1")).UsesPage());
}

// Answers without opening a window: opening a file picks a fixed path, and saving returns false
// and leaves the name untouched.
class TChoosingDialogs : public TReportDialogs
{
public:
    bool OpenFile(const QString &, const QString &, const QString &, const QString &, QString &FileName) override
    {
        FileName = QStringLiteral("/home/user/prices.csv");
        return true;
    }
    bool SaveFile(const QString &, const QString &, const QString &, const QString &, QString &) override
    {
        return false;
    }
};

TEST_F(ReportExpression, DialogResultGoesIntoTheNamedVariable)
{
    TChoosingDialogs dialogs;
    // Set after FNames was built from FFunctions, and still expected to take effect. The dialogs
    // object is local, so it must live as long as expressions are evaluated with it.
    FFunctions.Dialogs = &dialogs;
    // The last argument is a bare name that has no value yet; it says where to store the path and
    // is not read.
    EXPECT_EQ(Text(QStringLiteral("OpenDialogExecute('Файл', 'CSV|*.csv', '', 'csv', ChosenFile)")),
              QStringLiteral("True"));
    // A separate expression finds the variable, so it was kept in FNames, and its name is matched
    // without regard to case.
    EXPECT_EQ(Text(QStringLiteral("chosenfile")), QStringLiteral("/home/user/prices.csv"));
}

} // namespace
