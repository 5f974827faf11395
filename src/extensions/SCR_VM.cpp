// Stack machine of the calculation language: value conversions and operations, the instruction loop and ROUND.
#include "extensions/SCR_VM.h"

#include "core/uFloatText.h"
#include "core/uTextParse.h"
#include "platform/uExceptions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

// Runs compiled instructions on a fixed stack: operands are popped, combined by the Calc
// functions, and the result is pushed back. ToNumber decides for arithmetic and comparison whether
// an operand counts as integer or real, and two text-like operands are joined or compared as texts
// instead. Joins made by the instruction loop are charged to a text budget before they happen. The
// stack is not cleared at either end of a run, so the caller can read results from it.
// CommandNames is indexed by opcode and must keep the order of TOpcode.
const std::array<const char *, 18> CommandNames = {"HALT", "PUSH", "POP", "ADD", "SUB", "MUL", "DIV", "AND", "OR",
                                                   "=",    "<>",   "<",   ">",   "<=",  ">=",  "JMP", "JZ",  "CALL"};

namespace
{

// A value seen as a number: an integer when it came from an integer, a Boolean or an empty value.
struct TNumber {
    bool IsInteger = true;
    std::int64_t Integer = 0;
    double Real = 0;

    // A double holds integers exactly only up to 2^53, so larger ones may lose their last digits
    // here.
    double AsReal() const { return IsInteger ? double(Integer) : Real; }
};

TNumber IntegerNumber(std::int64_t value)
{
    return {true, value, 0};
}

TNumber RealNumber(double value)
{
    return {false, 0, value};
}

// Texts are read with "," as separator when they hold a comma, else with ".".
double TextToFloat(const QString &text)
{
    double value = 0;
    if (!TryTextToFloat(text, NumberSeparatorOf(text), value))
        throw EConvertError(QStringLiteral("Значение \"%1\" не является числом").arg(text));
    return value;
}

TNumber ToNumber(const TCalcValue &value)
{
    switch (value.Kind()) {
    case TCalcValue::TKind::Empty:
        return IntegerNumber(0);
    case TCalcValue::TKind::Integer:
        return IntegerNumber(value.AsInteger());
    case TCalcValue::TKind::Boolean:
        // True counts as -1, so True + 1 gives the integer 0.
        return IntegerNumber(value.AsInteger());
    case TCalcValue::TKind::Real:
        return RealNumber(value.AsFloat());
    case TCalcValue::TKind::Text:
        // A text becomes a real even when it holds a whole number: "2" + 3 gives the real 5. A
        // text that is no number raises EConvertError.
        return RealNumber(TextToFloat(value.AsString()));
    }
    return IntegerNumber(0);
}

// An empty value counts as text here, so that it can be joined to or compared with a text without
// being read as a number.
bool IsTextLike(const TCalcValue &value)
{
    return value.Kind() == TCalcValue::TKind::Text || value.IsEmpty();
}

// Integer arithmetic while the result fits, real arithmetic otherwise.
template <typename IntegerOp, typename RealOp>
TCalcValue Arithmetic(const TCalcValue &left, const TCalcValue &right, IntegerOp integerOp, RealOp realOp)
{
    const TNumber a = ToNumber(left);
    const TNumber b = ToNumber(right);
    if (a.IsInteger && b.IsInteger) {
        std::int64_t result = 0;
        // The integer operations return true on overflow. The result is then computed anew in
        // reals from the original operands: 9223372036854775807 + 1 gives a real of about 9.22e18.
        if (!integerOp(a.Integer, b.Integer, &result))
            return TCalcValue(result);
    }
    return TCalcValue(realOp(a.AsReal(), b.AsReal()));
}

// Two Booleans give a Boolean. Any other pair is combined bit by bit as integers: 6 AND 3 gives 2,
// and True AND 6 gives 6, because True is -1 with all bits set.
template <typename Op> TCalcValue Logical(const TCalcValue &left, const TCalcValue &right, Op op)
{
    if (left.Kind() == TCalcValue::TKind::Boolean && right.Kind() == TCalcValue::TKind::Boolean)
        return TCalcValue(bool(op(std::int64_t(left.AsInteger() != 0), std::int64_t(right.AsInteger() != 0))));
    return TCalcValue(op(left.AsInteger(), right.AsInteger()));
}

template <typename T> int Sign(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

void RaiseListIndex(int index)
{
    throw EListError(QStringLiteral("Индекс списка вне допустимого диапазона (%1)").arg(index));
}

} // namespace

void TTextBudget::Spend(qsizetype Characters)
{
    // Spending exactly what is left is allowed. A refused request leaves the budget unchanged.
    if (Characters > FLeft)
        throw Exception(QStringLiteral("Текст шаблона или расчета слишком велик"));
    FLeft -= Characters;
}

double TCalcValue::AsFloat() const
{
    switch (Kind()) {
    case TKind::Real:
        return std::get<double>(FData);
    case TKind::Text:
        return TextToFloat(std::get<QString>(FData));
    default:
        return double(AsInteger());
    }
}

std::int64_t TCalcValue::AsInteger() const
{
    switch (Kind()) {
    case TKind::Empty:
        return 0;
    case TKind::Integer:
        return std::get<std::int64_t>(FData);
    case TKind::Boolean:
        return std::get<bool>(FData) ? -1 : 0;
    case TKind::Real:
    case TKind::Text: {
        // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
        // 4.
        const double rounded = std::nearbyint(AsFloat());
        // The bound lies just below 2^63, so the cast that follows cannot overflow. Written as a
        // negated "less than", the test also refuses NaN, for which every ordered comparison is
        // false.
        if (!(std::fabs(rounded) < 9.2e18))
            throw EConvertError(QStringLiteral("Значение %1 не является целым числом").arg(AsString()));
        return std::int64_t(rounded);
    }
    }
    return 0;
}

QString TCalcValue::AsString() const
{
    switch (Kind()) {
    case TKind::Empty:
        return QString();
    case TKind::Integer:
        return QString::number(std::get<std::int64_t>(FData));
    case TKind::Real:
        return FloatToStrDot(std::get<double>(FData));
    case TKind::Text:
        return std::get<QString>(FData);
    case TKind::Boolean:
        return std::get<bool>(FData) ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString();
}

TCalcValue CalcAdd(const TCalcValue &left, const TCalcValue &right)
{
    // "2" + "3" gives "23", while "2" + 3 is added as numbers. Empty + "a" gives "a", but two
    // empty values go on to the arithmetic and give the integer 0.
    if (IsTextLike(left) && IsTextLike(right) && !(left.IsEmpty() && right.IsEmpty()))
        return TCalcValue(left.AsString() + right.AsString());
    return Arithmetic(
        left, right, [](std::int64_t a, std::int64_t b, std::int64_t *r) { return __builtin_add_overflow(a, b, r); },
        [](double a, double b) { return a + b; });
}

TCalcValue CalcSub(const TCalcValue &left, const TCalcValue &right)
{
    return Arithmetic(
        left, right, [](std::int64_t a, std::int64_t b, std::int64_t *r) { return __builtin_sub_overflow(a, b, r); },
        [](double a, double b) { return a - b; });
}

TCalcValue CalcMul(const TCalcValue &left, const TCalcValue &right)
{
    return Arithmetic(
        left, right, [](std::int64_t a, std::int64_t b, std::int64_t *r) { return __builtin_mul_overflow(a, b, r); },
        [](double a, double b) { return a * b; });
}

TCalcValue CalcDiv(const TCalcValue &left, const TCalcValue &right)
{
    // Division gives a real even for two integers: 6 / 2 is the real 3. Both operands are
    // converted before the zero test, so a dividend that is no number raises its own error even
    // when the divisor is 0.
    const double divisor = ToNumber(right).AsReal();
    const double dividend = ToNumber(left).AsReal();
    if (divisor == 0)
        throw Exception(QStringLiteral("Деление на ноль"));
    return TCalcValue(dividend / divisor);
}

TCalcValue CalcAnd(const TCalcValue &left, const TCalcValue &right)
{
    return Logical(left, right, [](std::int64_t a, std::int64_t b) { return a & b; });
}

TCalcValue CalcOr(const TCalcValue &left, const TCalcValue &right)
{
    return Logical(left, right, [](std::int64_t a, std::int64_t b) { return a | b; });
}

int CalcCompare(const TCalcValue &left, const TCalcValue &right)
{
    // Two texts compare by character code with case, so "10" is less than "9". A text against a
    // number compares as a number, so "10" is greater than 9. An empty value equals both an empty
    // text and 0.
    if (IsTextLike(left) && IsTextLike(right))
        return Sign(QString::compare(left.AsString(), right.AsString(), Qt::CaseSensitive), 0);
    const TNumber a = ToNumber(left);
    const TNumber b = ToNumber(right);
    if (a.IsInteger && b.IsInteger)
        return Sign(a.Integer, b.Integer);
    return Sign(a.AsReal(), b.AsReal());
}

void TTranslate::Push(const TCalcValue &value)
{
    if (FDepth >= StackSize)
        RaiseListIndex(FDepth);
    FStack[size_t(FDepth)] = value;
    ++FDepth;
}

TCalcValue TTranslate::Pop()
{
    if (FDepth <= 0)
        RaiseListIndex(FDepth - 1);
    // Only the depth changes: the cell keeps its old value until a later Push overwrites it.
    --FDepth;
    return FStack[size_t(FDepth)];
}

const TCalcValue &TTranslate::Cell(int index) const
{
    // The check is against the size of the stack, not its depth, so a cell above the top can be
    // read too. It holds the value last stored there, or an empty one.
    if (index < 0 || index >= StackSize)
        RaiseListIndex(index);
    return FStack[size_t(index)];
}

void TTranslate::Run()
{
    if (!Code)
        return;
    // Lives for this run only. A budget given by the caller keeps what earlier runs have spent.
    TTextBudget ownBudget;
    TTextBudget &budget = Budget ? *Budget : ownBudget;
    size_t i = 0;
    while (i < Code->size()) {
        const TCommand &command = (*Code)[i];
        // Advanced before the instruction runs, so a jump just overwrites it. A target at or past
        // the end of the code ends the loop.
        ++i;
        auto binary = [this](auto op) {
            // The right operand was pushed last and so comes off first. Swapping the two pops
            // would turn 7 - 2 into 2 - 7.
            const TCalcValue right = Pop();
            const TCalcValue left = Pop();
            Push(op(left, right));
        };
        auto compare = [&](auto test) {
            binary([&](const auto &l, const auto &r) { return TCalcValue(test(CalcCompare(l, r))); });
        };
        auto jumpTarget = [&]() {
            const std::int64_t target = command.Value.AsInteger();
            if (target < 0)
                RaiseListIndex(int(target));
            return size_t(target);
        };
        switch (command.Opcode) {
        case opHalt:
            return;
        case opPush:
            Push(command.Value);
            break;
        case opAdd:
            binary([&budget](const TCalcValue &left, const TCalcValue &right) {
                // Charged before the join, so a text beyond the limit is refused before it is
                // built. The cost is the length of the result: "ab" + "cde" takes 5.
                if (IsTextLike(left) && IsTextLike(right))
                    budget.Spend(left.AsString().size() + right.AsString().size());
                return CalcAdd(left, right);
            });
            break;
        case opSub:
            binary(CalcSub);
            break;
        case opMul:
            binary(CalcMul);
            break;
        case opDiv:
            binary(CalcDiv);
            break;
        case opAnd:
            binary(CalcAnd);
            break;
        case opOr:
            binary(CalcOr);
            break;
        case opEqual:
            compare([](int c) { return c == 0; });
            break;
        case opNotEqual:
            compare([](int c) { return c != 0; });
            break;
        case opLess:
            compare([](int c) { return c < 0; });
            break;
        case opGreater:
            compare([](int c) { return c > 0; });
            break;
        case opLessEqual:
            compare([](int c) { return c <= 0; });
            break;
        case opGreaterEqual:
            compare([](int c) { return c >= 0; });
            break;
        case opJmp:
            i = jumpTarget();
            break;
        case opJz:
            // The condition is popped whether or not the jump is taken. False, 0 and an empty
            // value jump, and a text that is no number raises.
            if (CalcCompare(Pop(), TCalcValue(0)) == 0)
                i = jumpTarget();
            break;
        case opCall:
            // The arguments must be pushed as value, digits, mode, and then the name, so they come
            // off in reverse. The name must match exactly, case included.
            if (Pop() == TCalcValue(QStringLiteral("ROUND"))) {
                const TCalcValue mode = Pop();
                const TCalcValue digits = Pop();
                const TCalcValue value = Pop();
                // Clamped while still 64 bits wide, since narrowing a huge number to int could
                // turn it into a valid one. The limits -1 and 3 lie just outside the known modes,
                // so a bad mode still gives 0.
                Push(TCalcValue(RoundValue(int(std::clamp<std::int64_t>(digits.AsInteger(), -9, 9)),
                                           int(std::clamp<std::int64_t>(mode.AsInteger(), -1, 3)), value.AsFloat())));
            }
            break;
        default:
            break;
        }
    }
}

double RoundValue(int Digits, int Mode, double Value)
{
    Digits = std::clamp(Digits, -9, 9);
    // At most 10^9, which fits into 32 bits.
    std::int32_t scale = 1;
    for (int k = 0; k < std::abs(Digits); ++k)
        scale *= 10;
    const long double c = scale;
    const long double value = Value;
    // The scale stays a whole power of ten in both directions. Digits 2 cuts 1.239 through 123.9
    // and 123 to 1.23. Digits -2 in mode 1 takes 1250 through 12.5 and 12 to 1200.
    auto apply = [&](auto cut) -> long double { return Digits >= 0 ? cut(value * c) / c : cut(value / c) * c; };
    auto truncate = [](long double x) { return std::trunc(x); };
    switch (Mode) {
    case 0:
        return double(apply(truncate));
    case 1:
        return double(apply([](long double x) { return std::nearbyint(x); }));
    case 2:
        // The unit is added even when nothing was cut, and upward for negative values too: with
        // Digits 0, 1.5 gives 2, 3 gives 4 and -1.5 gives 0. With Digits -1, 123 gives 130.
        return double(apply(truncate) + (Digits >= 0 ? 1.0L / c : c));
    default:
        return 0;
    }
}
