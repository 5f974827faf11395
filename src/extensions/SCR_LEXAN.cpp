// Compiler of the calculation language: statements, expressions with one flat precedence level for "+ - & | = <> <
// > <= >=" and a tighter one for "* /", unary minus, numbers, strings, "@" fields, variables and ROUND.
#include "extensions/SCR_LEXAN.h"

#include "core/uTextParse.h"
#include "extensions/uIFF.h"
#include "platform/uExceptions.h"

namespace
{

// Bracket and minus nesting deeper than this is refused instead of exhausting the call stack.
constexpr int MaxNesting = 200;

const QString ClosingBracketError = QStringLiteral("Ожидалась закрывающая скобка \")\"");

// Gives -1 for a token that is no operator of the flat level, which ends the loop in Expression;
// names and codes must keep the same order.
int OperatorOpcode(const TToken &token)
{
    if (token.Kind == tkBinaryOp) {
        if (token.Text == u"+")
            return opAdd;
        if (token.Text == u"-")
            return opSub;
    } else if (token.Kind == tkLogicalOp) {
        static const QString names[] = {QStringLiteral("&"),  QStringLiteral("|"), QStringLiteral("="),
                                        QStringLiteral("<>"), QStringLiteral("<"), QStringLiteral(">"),
                                        QStringLiteral("<="), QStringLiteral(">=")};
        static const int codes[] = {opAnd, opOr, opEqual, opNotEqual, opLess, opGreater, opLessEqual, opGreaterEqual};
        for (size_t i = 0; i < std::size(names); ++i)
            if (token.Text == names[i])
                return codes[i];
    }
    return -1;
}

// Brackets and minus are recognised by the first character of a token's text; quoted strings are literals.
bool StartsWith(const TToken &token, QChar ch)
{
    return token.Kind != tkString && token.Text.startsWith(ch);
}

// Counts the nesting of one recursive step and refuses programs nested deeper than MaxNesting.
class TNestingGuard
{
public:
    explicit TNestingGuard(int &nesting) : FNesting(nesting)
    {
        if (++FNesting > MaxNesting) {
            // A constructor that throws gets no destructor call, so the count is taken back here.
            // Level 200 is still accepted, level 201 is refused.
            --FNesting;
            throw Exception(QStringLiteral("Программа расчета слишком глубоко вложена"));
        }
    }
    ~TNestingGuard() { --FNesting; }
    TNestingGuard(const TNestingGuard &) = delete;
    TNestingGuard &operator=(const TNestingGuard &) = delete;

private:
    int &FNesting;
};

} // namespace

// The names are in upper case because FindVariable raises the name it looks for: "rsmid" finds
// RSMID and gives 1.
TScriptLexAn::TScriptLexAn()
    : FVariables{{QStringLiteral("RSMIN"), TCalcValue(0)},
                 {QStringLiteral("RSMID"), TCalcValue(1)},
                 {QStringLiteral("RSMAX"), TCalcValue(2)}}
{
}

// Compiles only when the source has changed or the last compilation did not finish. Otherwise just
// the pushed field texts are renewed, since the row may be another one. An empty stack gives a
// default value.
TCalcValue TScriptLexAn::Execute()
{
    TTranslate machine;
    if (!FCompiled || Source != FCompiledSource)
        Compile();
    else
        for (const auto &[index, field] : FFieldPushes)
            Code[index].Value = TCalcValue(FieldText(field));
    machine.Code = &Code;
    machine.Budget = Budget;
    machine.Run();
    return machine.Depth() > 0 ? machine.Cell(0) : TCalcValue();
}

void TScriptLexAn::Compile()
{
    // Stays false when an exception leaves this method, so the next Execute compiles again instead
    // of running half a program.
    FCompiled = false;
    Code.clear();
    FFieldPushes.clear();
    FMessages.clear();
    FNesting = 0;
    TLexAnalyst lex(Source);
    FLex = &lex;
    // The tokenizer lives only as long as this compilation.
    struct TForget {
        TLexAnalyst *&Lex;
        // Also runs when a missing bracket or too deep nesting throws, so FLex does not keep
        // pointing at the destroyed tokenizer.
        ~TForget() { Lex = nullptr; }
    } forget{FLex};
    if (lex.NextToken().Kind == tkEnd)
        Report(QStringLiteral("Программа расчета незадана"));
    for (;;) {
        Statement();
        // A statement stops at the first token it does not use, and this steps over that token. An
        // unknown word is thus reported once and passed, which keeps the loop moving.
        if (lex.NextToken().Kind == tkEnd)
            break;
    }
    Emit(opHalt);
    FCompiledSource = Source;
    FCompiled = true;
}

// Messages are collected and compilation goes on, so one run can report several mistakes; only an
// open bracket and too deep nesting throw.
void TScriptLexAn::Report(const QString &message)
{
    FMessages.append(message);
}

void TScriptLexAn::Expect(const QString &text, int kind)
{
    QString message;
    if (!FLex->Expect(text, kind, message))
        Report(message);
}

// Returns the instruction's index, which callers keep to fill in jump targets and field texts
// later.
int TScriptLexAn::Emit(int opcode, const TCalcValue &value)
{
    Code.push_back({opcode, value});
    return int(Code.size()) - 1;
}

void TScriptLexAn::Next()
{
    FLex->NextToken();
}

void TScriptLexAn::Statement()
{
    const TToken &token = FLex->Current();
    if (FLex->CurrentIs(QStringLiteral("RESULT")))
        Assignment();
    else if (FLex->CurrentIs(QStringLiteral("IF")))
        Conditional();
    else if (token.Kind == tkEnd)
        Report(QStringLiteral("Неожиданный конец программы"));
    else
        Report(QStringLiteral("Неизвестный идентификатор \"") + token.Text + u'"');
}

// No store instruction is emitted: the value of the expression simply stays on the stack, where
// Execute picks it up.
void TScriptLexAn::Assignment()
{
    Next();
    if (!FLex->CurrentIs(QStringLiteral("=")))
        Report(QStringLiteral("Ожидался оператор присвоения \"=\""));
    Next();
    Expression();
}

// Both jumps are emitted without a target and filled in once it is known. For IF RSMID THEN
// RESULT=1 ELSE RESULT=2 the condition is at 0, the zero jump at 1, the first value at 2, the jump
// at 3 and the second value at 4; the targets become 4 and 5.
void TScriptLexAn::Conditional()
{
    TNestingGuard guard(FNesting);
    Next();
    Expression();
    Expect(QStringLiteral("THEN"), tkReserved);
    Next();
    const int jumpIfZero = Emit(opJz);
    Branch();
    const int jump = Emit(opJmp);
    Code[size_t(jumpIfZero)].Value = TCalcValue(jump + 1);
    if (FLex->CurrentIs(QStringLiteral("ELSE"))) {
        Next();
        Branch();
    }
    Code[size_t(jump)].Value = TCalcValue(int(Code.size()));
}

void TScriptLexAn::Branch()
{
    if (FLex->CurrentIs(QStringLiteral("IF")))
        Conditional();
    else
        Assignment();
}

// Operands come before their operator, and operators of this level apply from left to right: 1 + 2
// = 3 + 4 is computed as ((1 + 2) = 3) + 4.
void TScriptLexAn::Expression()
{
    Term();
    for (int opcode = OperatorOpcode(FLex->Current()); opcode >= 0; opcode = OperatorOpcode(FLex->Current())) {
        Next();
        Term();
        Emit(opcode);
    }
}

// Consumes "*" and "/" before Expression sees them, which makes them bind tighter: 1 + 2 * 3 emits
// 1, 2, 3, multiply, add.
void TScriptLexAn::Term()
{
    Factor();
    while (FLex->Current().Kind == tkBinaryOp && (FLex->Current().Text == u"*" || FLex->Current().Text == u"/")) {
        const int opcode = FLex->Current().Text == u"*" ? opMul : opDiv;
        Next();
        Factor();
        Emit(opcode);
    }
}

// Leaves the current token just behind the factor. Brackets and minus are tested before the token
// kind is looked at.
void TScriptLexAn::Factor()
{
    TNestingGuard guard(FNesting);
    const TToken token = FLex->Current();
    if (StartsWith(token, u'(')) {
        Next();
        Expression();
        // Unlike the reported mistakes, a missing bracket ends the compilation.
        if (!FLex->CurrentIs(QStringLiteral(")")))
            throw Exception(ClosingBracketError);
        Next();
        return;
    }
    if (StartsWith(token, u'-')) {
        Next();
        NegatedFactor();
        return;
    }
    switch (token.Kind) {
    case tkInteger:
    case tkReal: {
        double value = 0;
        TryTextToFloat(token.Text, u'.', value);
        Emit(opPush, TCalcValue(value));
        Next();
        return;
    }
    case tkString:
        Emit(opPush, TCalcValue(token.Text));
        Next();
        return;
    case tkIdentifier:
        Name();
        Next();
        return;
    case tkEnd:
        Report(QStringLiteral("Описание выражения вероятно незакончено"));
        [[fallthrough]];
    default:
        Report(QStringLiteral("Ожидалось числовое значение или идентификатор"));
    }
}

// A number is negated at once, so -2 is a single push. Brackets, names and a further minus become
// a subtraction from 0: --5 emits 0, -5, subtract and gives 5.
void TScriptLexAn::NegatedFactor()
{
    const TToken token = FLex->Current();
    const bool bracketOrMinus = StartsWith(token, u'(') || StartsWith(token, u'-');
    if (!bracketOrMinus && (token.Kind == tkInteger || token.Kind == tkReal)) {
        double value = 0;
        TryTextToFloat(token.Text, u'.', value);
        Emit(opPush, TCalcValue(-value));
        Next();
    } else if (!bracketOrMinus && token.Kind == tkString) {
        Emit(opPush, TCalcValue(token.Text));
        Next();
    } else if (!bracketOrMinus && token.Kind == tkIdentifier) {
        Emit(opPush, TCalcValue(QStringLiteral("0")));
        // An unknown variable pushes nothing, so there is nothing to subtract and the 0 stands in
        // for the value.
        if (Name())
            Emit(opSub);
        Next();
    } else {
        Emit(opPush, TCalcValue(QStringLiteral("0")));
        Factor();
        Emit(opSub);
    }
}

// Leaves the last token of the name or call current; the caller steps past it. False means that
// nothing was pushed.
bool TScriptLexAn::Name()
{
    const QString name = FLex->Current().Text;
    if (FLex->CurrentIs(QStringLiteral("ROUND"))) {
        RoundCall();
        return true;
    }
    if (name.startsWith(u'@')) {
        TTemplateField field(name.mid(1).trimmed());
        const int index = Emit(opPush, TCalcValue(FieldText(field)));
        // Execute uses this index to replace the text when the compiled program runs again for
        // another row. The field is moved only after its text was read above.
        FFieldPushes.emplace_back(std::size_t(index), std::move(field));
        return true;
    }
    TCalcValue value;
    if (FindVariable(name, value)) {
        Emit(opPush, value);
        return true;
    }
    Report(QStringLiteral("Переменная \"") + name + QStringLiteral("\" неопределена"));
    return false;
}

// Each pass takes one separator and the expression behind it, which makes three arguments. They
// are pushed in order, followed by the function's name for the call instruction.
void TScriptLexAn::RoundCall()
{
    static const QString separators[] = {QStringLiteral("("), QStringLiteral(","), QStringLiteral(",")};
    Next();
    for (const QString &separator : separators) {
        Expect(separator, tkSymbol);
        Next();
        if (FLex->Current().Kind == tkEnd)
            return;
        Expression();
    }
    Expect(QStringLiteral(")"), tkSymbol);
    Emit(opPush, TCalcValue(QStringLiteral("ROUND")));
    Emit(opCall);
}

bool TScriptLexAn::FindVariable(const QString &name, TCalcValue &value) const
{
    const QString upper = name.toUpper();
    for (const auto &[variable, variableValue] : FVariables) {
        if (variable == upper) {
            value = variableValue;
            return true;
        }
    }
    return false;
}

// Without a row every field reads as an empty text, so a program can be compiled before a row is
// set.
QString TScriptLexAn::FieldText(const TTemplateField &field) const
{
    return Row ? field.Text(*Row) : QString();
}
