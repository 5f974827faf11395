// Calculation language: programs with their results or errors, the compiler's code and reports, the stack machine
// and ROUND.
#include "support/TestRow.h"

#include "extensions/SCR_LEXAN.h"
#include "extensions/SCR_VM.h"
#include "extensions/uIFF.h"
#include "platform/uExceptions.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace
{

// Checks the calculation language from the outside in. Whole programs go through RunProgram, which
// sets the row and source on a TScriptExec, runs it and turns either outcome into one TRunOutcome
// that tables can compare. Compile stops one stage earlier and renders the instructions as text,
// so jump targets and reports can be checked without a run. The machine tests skip the compiler
// and hand TTranslate instruction lists built here, and the last two tests call the rounding and
// value functions directly. Field values come from a row that the caller owns and must keep alive
// during the run.
const QString ClosingBracket = QStringLiteral("Ожидалась закрывающая скобка \")\"");
// The stack's cells are numbered 0 to 100, so the first push that does not fit names index 101.
// Taking a value from an empty stack names index -1 instead.
const QString StackIndex101 = QStringLiteral("Индекс списка вне допустимого диапазона (101)");
const QString StackIndexMinus1 = QStringLiteral("Индекс списка вне допустимого диапазона (-1)");

struct TRunOutcome {
    QString Text;
    TCalcValue::TKind Kind = TCalcValue::TKind::Empty;
    QString Error;
    // Kept apart from Error so that an exception with an empty message still counts as a failure
    // and can be noticed.
    bool Failed = false;
};

// Uses a new TScriptExec per call, so nothing carries over between cases. Only Exception and its
// descendants become an outcome; anything else thrown escapes to the test framework. The row may
// be null.
TRunOutcome RunProgram(const QString &source, const TTemplateRow *row)
{
    TScriptExec exec;
    exec.Row = row;
    // The executor takes a list of lines. An empty source splits into one empty line, not into an
    // empty list.
    exec.SetScriptSource(source.split(u'\n'));
    try {
        const TCalcValue value = exec.Run();
        return {value.AsString(), value.Kind(), QString()};
    } catch (const Exception &e) {
        return {QString(), TCalcValue::TKind::Empty, e.Message(), true};
    }
}

// An empty Error means the program must succeed. When Error is set, Text must be "" and Kind must
// be Empty, because that is what RunProgram returns for a failure. Source and Text hold UTF-8.
struct TProgramCase {
    const char *Source;
    const char *Text;
    TCalcValue::TKind Kind;
    QString Error;
};

constexpr auto Empty = TCalcValue::TKind::Empty;
constexpr auto Real = TCalcValue::TKind::Real;
constexpr auto Integer = TCalcValue::TKind::Integer;
constexpr auto Text = TCalcValue::TKind::Text;
constexpr auto Boolean = TCalcValue::TKind::Boolean;

// Covers the ways a field can hold its value: a real, an integer, plain text, a number written as
// text with a decimal comma, and empty text.
TTestRow ProductRow()
{
    return TTestRow{{QStringLiteral("FPRICE"), 12.5},
                    {QStringLiteral("FQTY"), 15},
                    {QStringLiteral("FNAME"), QStringLiteral("Чайник")},
                    {QStringLiteral("FCOMMA"), QStringLiteral("2,5")},
                    {QStringLiteral("FEMPTY"), QString()}};
}

TEST(CalcProgram, ResultsAndErrors)
{
    // The kind column matters as much as the text. Number literals give Real, while OR and AND
    // work on bits and give Integer: in 1 OR 2 * 2 the product 4 comes first, then 1 OR 4 is 5.
    // Two fields under "+" join as text, so 12.5 and 15 give "12.515"; multiplying one of them by
    // 1 makes it a number and the sum becomes 27.5. An unknown name puts no value on the stack,
    // which is why X + 1 fails with index -1 while X alone gives an empty value.
    const TProgramCase cases[] = {
        // precedence: "*" and "/" bind tighter, the rest is one level applied left to right
        {"RESULT = 2 + 3 * 4", "14", Real, {}},
        {"RESULT = 10 - 2 - 3", "5", Real, {}},
        {"RESULT = 1 + 2 = 3", "True", Boolean, {}},
        {"RESULT = 2 * 3 + 4 * 5", "26", Real, {}},
        {"RESULT = 7 / 2", "3.5", Real, {}},
        {"RESULT = 8 / 2 / 2", "2", Real, {}},
        {"RESULT = 1 < 2 = 1 < 2", "True", Boolean, {}}, // ((1 < 2) = 1) < 2: True is -1
        {"RESULT = 1 OR 2 * 2", "5", Integer, {}},
        // unary minus applies to one factor
        {"RESULT = -(2 * 3)", "-6", Real, {}},
        {"RESULT = - -5", "5", Real, {}},
        {"RESULT = -ROUND(1.26, 1, rsMin)", "-1.2", Real, {}},
        {"RESULT = -2 * 3", "-6", Real, {}},
        {"RESULT = -'abc'", "abc", Text, {}},
        {"RESULT = -X", "0", Text, {}},
        {"RESULT = -@FPRICE", "-12.5", Real, {}},
        // strings, fields, variables
        {"RESULT = 'abc' + 'def'", "abcdef", Text, {}},
        {"RESULT = \"a\" + 'b\"", "ab", Text, {}},
        {"RESULT = '(x)'", "(x)", Text, {}},
        {"RESULT = '-'", "-", Text, {}},
        {"RESULT = @FNAME", "Чайник", Text, {}},
        {"RESULT = @fname + '!'", "Чайник!", Text, {}},
        {"RESULT = @FPRICE * 2", "25", Real, {}},
        {"RESULT = @FCOMMA * 2", "5", Real, {}},
        {"RESULT = @FQTY + 1", "16", Real, {}},
        {"RESULT = @FPRICE + @FQTY", "12.515", Text, {}},
        {"RESULT = @FPRICE + @FQTY * 1", "27.5", Real, {}},
        {"RESULT = @NOSUCHFIELD", "", Text, {}},
        {"RESULT = rsMin + RSMID + rsmax", "3", Integer, {}},
        {"RESULT = ROUND(@FPRICE * 1.2, 2, rsMid)", "15", Real, {}},
        // logic
        {"RESULT = 3 OR 4", "7", Integer, {}},
        {"RESULT = 6 and 3", "2", Integer, {}},
        {"RESULT = (1 = 1) & (2 > 3)", "False", Boolean, {}},
        {"RESULT = (1 = 1) | (2 > 3)", "True", Boolean, {}},
        {"RESULT = 'a' < 'b'", "True", Boolean, {}},
        {"RESULT = 'B' = 'b'", "False", Boolean, {}},
        {"RESULT = 2 <> 3", "True", Boolean, {}},
        {"RESULT = 2 >= 2", "True", Boolean, {}},
        {"RESULT = 3 <= 2", "False", Boolean, {}},
        // statements: the first assignment that ran gives the result
        {"IF @FQTY > 10 THEN RESULT = 1 ELSE RESULT = 2", "1", Real, {}},
        {"IF @FQTY > 20 THEN RESULT = 1 ELSE RESULT = 2", "2", Real, {}},
        {"IF @FQTY > 10 THEN RESULT = 1; RESULT = 0", "1", Real, {}},
        {"IF @FQTY > 20 THEN RESULT = 1; RESULT = 0", "0", Real, {}},
        {"IF 0 THEN RESULT = 1", "", Empty, {}},
        {"RESULT = 1 RESULT = 2", "1", Real, {}},
        {"RESULT = 1; RESULT = 2", "1", Real, {}},
        {"IF 1 THEN X = 5", "5", Real, {}},
        {"if 1 then if 0 then result = 1 else result = 2", "2", Real, {}},
        {"IF 0 THEN RESULT = 1 ELSE IF 1 THEN RESULT = 3", "3", Real, {}},
        {"RESULT = 1\nRESULT = 2", "1", Real, {}},
        // ROUND
        {"RESULT = round(2.5, 0, RSMAX)", "3", Real, {}},
        {"RESULT = ROUND(2.5; 0; rsMid)", "2", Real, {}},
        {"RESULT = ROUND(1234, -2, rsMin)", "1200", Real, {}},
        {"RESULT = ROUND(1.239, 2, 3)", "0", Real, {}},
        {"RESULT = ROUND(1.5, 0", "1.5", Real, {}},
        // malformed programs
        {"", "", Empty, {}},
        {";;;", "", Empty, {}},
        {"RESULT = X", "", Empty, {}},
        {"RESULT 5", "", Empty, {}},
        {"RESULT = 2 % 3", "2", Real, {}},
        {"RESULT = 1.5.2", "", Empty, StackIndexMinus1},
        {"RESULT = 'unfinished\nRESULT = 3", "3", Real, {}},
        {"RESULT = цена", "", Empty, {}},
        {"RESULT = (1 + 2", "", Empty, ClosingBracket},
        {"RESULT = ((1)", "", Empty, ClosingBracket},
        {"RESULT = X + 1", "", Empty, StackIndexMinus1},
        {"RESULT = 1 +", "", Empty, StackIndexMinus1},
        {"RESULT = 'abc' * 2", "", Empty, QStringLiteral("Значение \"abc\" не является числом")},
        {"RESULT = @FEMPTY > 1", "", Empty, QStringLiteral("Значение \"\" не является числом")},
        {"IF @FNAME THEN RESULT = 1", "", Empty, QStringLiteral("Значение \"Чайник\" не является числом")},
        {"RESULT = 1 / 0", "", Empty, QStringLiteral("Деление на ноль")},
        {"RESULT = 1 / (2 - 2)", "", Empty, QStringLiteral("Деление на ноль")},
    };
    const TTestRow row = ProductRow();
    for (const TProgramCase &c : cases) {
        // Names the program in each failure message, since all the cases share the same three
        // checks.
        SCOPED_TRACE(c.Source);
        const TRunOutcome outcome = RunProgram(QString::fromUtf8(c.Source), &row);
        EXPECT_EQ(outcome.Error, c.Error);
        EXPECT_EQ(outcome.Text, QString::fromUtf8(c.Text));
        EXPECT_EQ(outcome.Kind, c.Kind);
    }
}

// A null row is not an error in itself: the field reads as "". Joining 'x' to it gives "x", while
// comparing it with 1 needs a number and fails on the conversion.
TEST(CalcProgram, FieldsWithoutRowReadAsEmptyText)
{
    EXPECT_EQ(RunProgram(QStringLiteral("RESULT = @FNAME + 'x'"), nullptr).Text, QStringLiteral("x"));
    EXPECT_EQ(RunProgram(QStringLiteral("RESULT = @FPRICE > 1"), nullptr).Error,
              QStringLiteral("Значение \"\" не является числом"));
}

// The compiler writes field values into the code as constants, so running the same source for
// another row must pick up that row's values and not those of the previous run.
TEST(CalcProgram, ARunnerKeptFromRowToRowReadsEachRowsFields)
{
    TTestRow first{{QStringLiteral("FPRICE"), 12.5}, {QStringLiteral("FQTY"), 1}};
    TTestRow second{{QStringLiteral("FPRICE"), QStringLiteral("3,5")}, {QStringLiteral("FQTY"), 0}};
    // One executor serves every run in this test, unlike RunProgram, which makes a new one each
    // time.
    TScriptExec exec;
    auto run = [&exec](const QString &source, const TTemplateRow *row) {
        exec.Row = row;
        exec.SetScriptSource({source});
        return exec.Run().AsString();
    };
    // For the first row this is 12.5 * 2 + 1 + 12.5 = 38.5, for the second 3.5 * 2 + 0 + 3.5 =
    // 10.5. The lower-case @fprice must find the same field.
    const QString sum = QStringLiteral("RESULT = @FPRICE * 2 + @FQTY + @fprice");
    EXPECT_EQ(run(sum, &first), QStringLiteral("38.5"));
    EXPECT_EQ(run(sum, &second), QStringLiteral("10.5"));
    // The row keeps its address and only its content changes, so a result remembered by row
    // pointer would still say 38.5. The right answer is 1 * 2 + 1 + 1 = 4.
    first.Set(QStringLiteral("FPRICE"), 1);
    EXPECT_EQ(run(sum, &first), QStringLiteral("4"));
    EXPECT_EQ(run(QStringLiteral("RESULT = @FQTY"), &first), QStringLiteral("1"));
    // A program that does not compile fails on every run, and the next program runs again.
    const QString broken = QStringLiteral("RESULT = (@FQTY + 1");
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(run(broken, &first), Exception);
    EXPECT_EQ(run(QStringLiteral("RESULT = @FQTY + 1"), &second), QStringLiteral("1"));
}

TEST(CalcProgram, StackHoldsExactlyOneHundredAndOneValues)
{
    // Every "1+(" level leaves one value on the stack until the innermost sum is added.
    auto nested = [](int levels) {
        return QStringLiteral("RESULT = ") + QStringLiteral("1+(").repeated(levels) + QStringLiteral("1+1") +
               QStringLiteral(")").repeated(levels);
    };
    // 99 levels leave 99 ones, and the innermost 1+1 adds two more values, which fills all 101
    // cells. The sum is 99 + 2 = 101.
    EXPECT_EQ(RunProgram(nested(99), nullptr).Text, QStringLiteral("101"));
    // One more level needs a 102nd cell, so the push at index 101 fails.
    EXPECT_EQ(RunProgram(nested(100), nullptr).Error, StackIndex101);
}

TEST(CalcProgram, DeepNestingIsRefusedInsteadOfCrashing)
{
    const QString message = QStringLiteral("Программа расчета слишком глубоко вложена");
    // A value nests up to 200 factors deep, itself one of them: 199 brackets around a number are read. (Signs put a
    // value on the stack each, whose bound of 101 values comes first.)
    const auto brackets = [](int n) { return "RESULT = " + QString(n, u'(') + u'7' + QString(n, u')'); };
    EXPECT_EQ(RunProgram(brackets(199), nullptr).Text, QStringLiteral("7"));
    // With 200 brackets the number inside would be the 201st nested factor, one over the bound.
    EXPECT_EQ(RunProgram(brackets(200), nullptr).Error, message);
    // The brackets are never closed either, but the depth bound must stop the descent long before
    // the missing bracket could be reported.
    EXPECT_EQ(RunProgram(QStringLiteral("RESULT = ") + QStringLiteral("(").repeated(100000), nullptr).Error, message);
    EXPECT_EQ(RunProgram(QStringLiteral("RESULT = ") + QStringLiteral("-").repeated(100000) + u'1', nullptr).Error,
              message);
    // Statements nest through THEN without any brackets, so they need a depth bound of their own
    // kind; the message is the same.
    EXPECT_EQ(RunProgram(QStringLiteral("IF 1 THEN ").repeated(100000) + QStringLiteral("RESULT = 1"), nullptr).Error,
              message);
}

TEST(CalcProgram, JoinedTextsAreBounded)
{
    const TTestRow row{{QStringLiteral("FLONG"), QString(100000, u'x')}};
    // Three fields of 100000 characters join to 300000, which is still accepted.
    EXPECT_EQ(RunProgram(QStringLiteral("RESULT = @FLONG + @FLONG + @FLONG"), &row).Text.size(), 300000);
    // The first field and 90 repeats make 91 operands, or 9100000 characters, which is over the
    // limit. Each join is small in itself, so the bound has to apply to the growing result.
    const QString manyJoins = QStringLiteral("RESULT = @FLONG") + QStringLiteral(" + @FLONG").repeated(90);
    EXPECT_EQ(RunProgram(manyJoins, &row).Error, QStringLiteral("Текст шаблона или расчета слишком велик"));
}

// Any input ends with a value or with an error that says something, never with both and never without either.
TEST(CalcProgram, ArbitraryInputEndsWithAValueOrAMessage)
{
    // Collects the characters from 1 to 399 in order: control characters, ASCII and the first
    // letters beyond it.
    QString source;
    for (char16_t ch = 1; ch < 400; ++ch)
        source += QChar(ch);
    // The same characters are tried at the start of a program, where a value is expected, and
    // twice over.
    QStringList programs = {source, QStringLiteral("RESULT = ") + source, source + source};
    // Random programs of the language's own words and signs, so that many of them get past the first token.
    const QStringList words = {"RESULT", "=", "IF", "THEN", "ELSE", "END", "(",       ")",      "+",
                               "-",      "*", "/",  "1",    "2.5",  "'a'", "@FPRICE", "@FNAME", "ROUND",
                               ",",      ">", "<",  "AND",  "OR",   "NOT", "\n",      ";"};
    // The fixed seed makes each run build the same programs, so a failure can be repeated.
    QRandomGenerator random(20241217);
    for (int round = 0; round < 3000; ++round) {
        QStringList tokens = {QStringLiteral("RESULT"), QStringLiteral("=")};
        // The upper bound is exclusive, so 0 to 15 words follow. With 0 the program is just
        // "RESULT =".
        for (int i = random.bounded(0, 16); i > 0; --i)
            tokens << words[random.bounded(int(words.size()))];
        // The spaces keep neighbouring words apart; without them "1" and "2.5" would read as one
        // token.
        programs << tokens.join(u' ');
    }
    const TTestRow row = ProductRow();
    for (const QString &program : programs) {
        const TRunOutcome outcome = RunProgram(program, &row);
        if (!outcome.Failed) {
            EXPECT_TRUE(outcome.Error.isEmpty()) << program.toStdString();
            continue; // a value (an empty text is a value too)
        }
        EXPECT_TRUE(outcome.Text.isEmpty()) << program.toStdString();
        EXPECT_EQ(outcome.Kind, Empty) << program.toStdString();
        // Trimming makes a message of blanks alone count as no message.
        EXPECT_FALSE(outcome.Error.trimmed().isEmpty()) << program.toStdString();
    }
}

// Holds plain text copies, so the result can be used after the compiler is gone.
struct TCompiled {
    QStringList Code; // "NAME value" per instruction
    QStringList Messages;
};

TCompiled Compile(const QString &source, const TTemplateRow *row = nullptr)
{
    TScriptLexAn compiler;
    // Must be set before Compile, because field values are read while the code is being built.
    compiler.Row = row;
    compiler.Source = source;
    compiler.Compile();
    TCompiled compiled;
    // The opcode is the index into CommandNames, so the two must stay in the same order. Trimming
    // drops the space left behind by instructions without a value, such as HALT.
    for (const TCommand &command : compiler.Code)
        compiled.Code.append(
            (QString::fromLatin1(CommandNames[size_t(command.Opcode)]) + u' ' + command.Value.AsString()).trimmed());
    compiled.Messages = compiler.Messages();
    return compiled;
}

TEST(CalcCompiler, Code)
{
    const TTestRow row = ProductRow();
    const TCompiled compiled = Compile(QStringLiteral("IF @FQTY > 10 THEN RESULT = 1 ELSE RESULT = 2"), &row);
    // Jump operands are absolute instruction indexes counted from 0. JZ 6 goes to the ELSE branch
    // at "PUSH 2", and JMP 7 carries the THEN branch past it to HALT.
    EXPECT_EQ(compiled.Code, QStringList({"PUSH 15", "PUSH 10", ">", "JZ 6", "PUSH 1", "JMP 7", "PUSH 2", "HALT"}));
    EXPECT_TRUE(compiled.Messages.isEmpty());
    // Without ELSE the closing JMP is still emitted. It leads to the next instruction, so both
    // ways meet at HALT, index 4.
    EXPECT_EQ(Compile(QStringLiteral("IF 1 THEN RESULT = 1")).Code,
              QStringList({"PUSH 1", "JZ 4", "PUSH 1", "JMP 4", "HALT"}));
    // Minus before a known name subtracts it from the text "0"; before a number it negates the literal.
    EXPECT_EQ(Compile(QStringLiteral("RESULT = -@FQTY - -2"), &row).Code,
              QStringList({"PUSH 0", "PUSH 15", "SUB", "PUSH -2", "SUB", "HALT"}));
    // Arguments are pushed from left to right, with rsMax already replaced by 2, and the function
    // name goes on top for CALL. The call leaves its result on the stack as the left operand of
    // MUL.
    EXPECT_EQ(Compile(QStringLiteral("RESULT = ROUND(1, 2, rsMax) * 3")).Code,
              QStringList({"PUSH 1", "PUSH 2", "PUSH 2", "PUSH ROUND", "CALL", "PUSH 3", "MUL", "HALT"}));
}

TEST(CalcCompiler, ReportsDoNotStopCompilation)
{
    struct TCase {
        const char *Source;
        QStringList Messages;
    };
    // Messages are compared in order and in full. One slip can cause several: in "RESULT 5" the 5
    // stands where "=" was expected, so nothing is left for the value and the last two messages
    // match those of "RESULT =". Programs with reports can still run: the ROUND with semicolons
    // gives 2 and "2 % 3" gives 2 in the program table.
    const TCase cases[] = {
        {"", {QStringLiteral("Программа расчета незадана"), QStringLiteral("Неожиданный конец программы")}},
        {"RESULT = 1 RESULT = 2",
         {QStringLiteral("Неизвестный идентификатор \"=\""), QStringLiteral("Неизвестный идентификатор \"2\"")}},
        {"RESULT 5",
         {QStringLiteral("Ожидался оператор присвоения \"=\""),
          QStringLiteral("Описание выражения вероятно незакончено"),
          QStringLiteral("Ожидалось числовое значение или идентификатор")}},
        {"RESULT = X", {QStringLiteral("Переменная \"X\" неопределена")}},
        {"RESULT =",
         {QStringLiteral("Описание выражения вероятно незакончено"),
          QStringLiteral("Ожидалось числовое значение или идентификатор")}},
        {"RESULT = )", {QStringLiteral("Ожидалось числовое значение или идентификатор")}},
        {"IF 1 RESULT = 1",
         {QStringLiteral("Ожидалось Зарезервированное слово \"THEN\""),
          QStringLiteral("Ожидался оператор присвоения \"=\""),
          QStringLiteral("Описание выражения вероятно незакончено"),
          QStringLiteral("Ожидалось числовое значение или идентификатор")}},
        {"RESULT = ROUND(2.5; 0; rsMid)",
         {QStringLiteral("Ожидалось Символ \",\""), QStringLiteral("Ожидалось Символ \",\"")}},
        {"RESULT = 2 % 3", {QStringLiteral("Неизвестный идентификатор \"3\"")}},
        {"FOO", {QStringLiteral("Неизвестный идентификатор \"FOO\"")}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Source);
        EXPECT_EQ(Compile(QString::fromUtf8(c.Source)).Messages, c.Messages);
    }
}

TEST(CalcMachine, HaltJumpsAndStack)
{
    // The machine only points at the code, so each instruction list must outlive its run.
    TTranslate machine;
    TCode haltOnly{{opHalt, {}}};
    machine.Code = &haltOnly;
    machine.Run();
    EXPECT_EQ(machine.Depth(), 0);

    // A jump at or past the end ends the run; unknown opcodes and POP do nothing.
    TCode jumpOut{{opPush, TCalcValue(7)}, {opPop, {}}, {99, {}}, {opJmp, TCalcValue(10)}, {opPush, TCalcValue(8)}};
    machine.Code = &jumpOut;
    machine.Run();
    // Stops the test here if the stack is not as expected, since the next line reads cell 0. The
    // jump to 10 in a list of five instructions skips "push 8", so only the 7 remains.
    ASSERT_EQ(machine.Depth(), 1);
    EXPECT_EQ(machine.Cell(0).AsString(), QStringLiteral("7"));

    // JZ jumps on 0 and False only, and takes its value off the stack.
    for (const auto &[value, jumps] : {std::pair{TCalcValue(0), true}, std::pair{TCalcValue(false), true},
                                       std::pair{TCalcValue(QStringLiteral("0")), true},
                                       std::pair{TCalcValue(2.5), false}, std::pair{TCalcValue(true), false}}) {
        // A new machine per value, so that the depth counts only what this run left behind.
        TTranslate m;
        // A jump to 3 lands on HALT and skips the push of 1. The depth is then 0 after a jump and
        // 1 otherwise; if JZ left its value in place, it would be 1 and 2.
        TCode code{{opPush, value}, {opJz, TCalcValue(3)}, {opPush, TCalcValue(1)}, {opHalt, {}}};
        m.Code = &code;
        m.Run();
        EXPECT_EQ(m.Depth(), jumps ? 0 : 1);
    }

    TTranslate full;
    // Fills every cell, indexes 0 to 100, without an error.
    for (int i = 0; i < TTranslate::StackSize; ++i)
        full.Push(TCalcValue(i));
    try {
        full.Push(TCalcValue(0));
        // Reached only when the push does not throw.
        FAIL() << "the 102nd push must fail";
    } catch (const EListError &e) {
        EXPECT_EQ(e.Message(), StackIndex101);
    }
    TTranslate empty;
    EXPECT_THROW(empty.Pop(), EListError);
}

TEST(CalcMachine, RoundValue)
{
    struct TCase {
        double Value;
        int Digits;
        int Mode;
        double Expected;
    };
    // Mode 0 cuts towards zero, mode 1 takes the nearest value with halves going to the even
    // neighbour (2.5 gives 2, 3.5 gives 4), and mode 2 cuts and then adds one unit, so 5 gives 6
    // and -1.5 gives -1 + 1 = 0. Other modes give 0. Negative digits round to the left of the
    // point: 1234 with -2 is cut to 12 hundreds, or 1200. Binary fractions show through: 0.29 *
    // 100 is slightly under 29, so the cut gives 0.28.
    const TCase cases[] = {
        {2.5, 0, 1, 2},          {3.5, 0, 1, 4},      {-2.5, 0, 1, -2},   {1.239, 2, 0, 1.23}, {1234, -2, 0, 1200},
        {1250, -2, 1, 1200},     {1234, -2, 2, 1300}, {5, 0, 2, 6},       {1.5, 0, 2, 2},      {-1.5, 0, 2, 0},
        {1.26, 1, 0, 1.2},       {-1.26, 1, 0, -1.2}, {0.29, 2, 0, 0.28}, {1.005, 2, 1, 1},    {1250, -2, 2, 1300},
        {123.456, 2, 1, 123.46}, {12.5, 0, 1, 12},    {13.5, 0, 1, 14},   {7, 0, 3, 0},        {7, 0, -1, 0},
        {1.5, 20, 0, 1.5},       {123456, -20, 0, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Value << ", " << c.Digits << ", " << c.Mode);
        // The function takes digits, mode and value, while the table lists the value first. The
        // comparison allows a difference of a few last bits.
        EXPECT_DOUBLE_EQ(RoundValue(c.Digits, c.Mode, c.Value), c.Expected);
    }
}

TEST(CalcValue, ConversionsAndOperations)
{
    // The sum is 0.30000000000000004 as a double, so the text must be built with fewer digits than
    // the full precision.
    EXPECT_EQ(TCalcValue(0.1 + 0.2).AsString(), QStringLiteral("0.3"));
    EXPECT_EQ(TCalcValue(1e20).AsString(), QStringLiteral("1E20"));
    EXPECT_EQ(TCalcValue(true).AsString(), QStringLiteral("True"));
    EXPECT_EQ(TCalcValue().AsString(), QString());
    // Surrounding spaces are ignored and a comma serves as the decimal separator, but a comma and
    // a point together are refused below.
    EXPECT_EQ(TCalcValue(QStringLiteral(" 12,5 ")).AsFloat(), 12.5);
    EXPECT_EQ(TCalcValue(QStringLiteral("-3e2")).AsFloat(), -300);
    EXPECT_THROW(TCalcValue(QStringLiteral("1,234.5")).AsFloat(), EConvertError);
    EXPECT_THROW(TCalcValue(QStringLiteral("inf")).AsFloat(), EConvertError);
    // The largest double is about 1.8e308, so this must fail and not turn into infinity.
    EXPECT_THROW(TCalcValue(QStringLiteral("1e400")).AsFloat(), EConvertError);

    // One numeric operand is enough to make "+" a sum, even when the other is text. Only two texts
    // are joined.
    EXPECT_EQ(CalcAdd(TCalcValue(QStringLiteral("2")), TCalcValue(3)).AsString(), QStringLiteral("5"));
    EXPECT_EQ(CalcAdd(TCalcValue(), TCalcValue(QStringLiteral("x"))).AsString(), QStringLiteral("x"));
    // True counts as -1 in arithmetic, so the sum is 0.
    EXPECT_EQ(CalcAdd(TCalcValue(true), TCalcValue(1)).AsString(), QStringLiteral("0"));
    // 2^62 * 4 is 2^64, which does not fit a signed 64-bit integer, so the product moves to Real
    // instead of wrapping round.
    EXPECT_EQ(CalcMul(TCalcValue(std::int64_t(1) << 62), TCalcValue(4)).Kind(), TCalcValue::TKind::Real);
    EXPECT_EQ(CalcDiv(TCalcValue(6), TCalcValue(3)).Kind(), TCalcValue::TKind::Real);
    EXPECT_EQ(CalcCompare(TCalcValue(), TCalcValue(0)), 0);
    // A number on either side makes the comparison numeric, so 10 is above 9.5. Two texts are
    // compared by characters, and "10" comes before "9" because "1" is below "9".
    EXPECT_GT(CalcCompare(TCalcValue(QStringLiteral("10")), TCalcValue(9.5)), 0);
    EXPECT_LT(CalcCompare(TCalcValue(QStringLiteral("10")), TCalcValue(QStringLiteral("9"))), 0);
}

} // namespace
