// Stack machine of the calculation language: the value type with its conversions and operations, instructions,
// the machine that runs them and the rounding function behind ROUND.
#pragma once

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <variant>
#include <vector>

// One value of a calculation: empty, integer, real, text or Boolean. Operations follow the usual variant rules:
// texts meet numbers as numbers, "+" of two texts joins them, comparisons give Booleans.
class TCalcValue
{
public:
    enum class TKind { Empty, Integer, Real, Text, Boolean };

    TCalcValue() = default;
    TCalcValue(int value) : FData(std::int64_t(value)) {}
    TCalcValue(std::int64_t value) : FData(value) {}
    TCalcValue(double value) : FData(value) {}
    TCalcValue(bool value) : FData(value) {}
    TCalcValue(const QString &value) : FData(value) {}
    TCalcValue(const char *value) : FData(QString::fromUtf8(value)) {}

    TKind Kind() const { return TKind(FData.index()); }
    bool IsEmpty() const { return Kind() == TKind::Empty; }

    // Conversions; a text that is no number raises EConvertError.
    double AsFloat() const;
    std::int64_t AsInteger() const;
    // Booleans read "True"/"False", reals the general number form with "." as separator, empty an empty text.
    QString AsString() const;

    bool operator==(const TCalcValue &other) const { return FData == other.FData; }

private:
    std::variant<std::monostate, std::int64_t, double, QString, bool> FData;
};

// The operations of the machine's two-operand instructions (left op right).
TCalcValue CalcAdd(const TCalcValue &left, const TCalcValue &right);
TCalcValue CalcSub(const TCalcValue &left, const TCalcValue &right);
TCalcValue CalcMul(const TCalcValue &left, const TCalcValue &right);
TCalcValue CalcDiv(const TCalcValue &left, const TCalcValue &right);
TCalcValue CalcAnd(const TCalcValue &left, const TCalcValue &right);
TCalcValue CalcOr(const TCalcValue &left, const TCalcValue &right);
// Three-way comparison: below 0 when left < right, 0 when equal, above 0 when left > right.
int CalcCompare(const TCalcValue &left, const TCalcValue &right);

// The characters that the texts made by one evaluation may take in all: texts joined by "+", and in a template the
// field values it inserts and the results of its calculations. Spend raises once they would go beyond the limit, so
// that no program or template, however short, can take all memory (a field written back and read again grows
// fourfold with each "RESULT = @F + @F + @F + @F").
class TTextBudget
{
public:
    static constexpr qsizetype DefaultLimit = qsizetype(4) << 20;

    explicit TTextBudget(qsizetype Limit = DefaultLimit) : FLeft(Limit) {}
    // Takes Characters from what is left; raises Exception when not that many are left.
    void Spend(qsizetype Characters);

private:
    qsizetype FLeft;
};

// Instruction codes, in the order of their names in CommandNames.
enum TOpcode : int {
    opHalt,
    opPush,
    opPop,
    opAdd,
    opSub,
    opMul,
    opDiv,
    opAnd,
    opOr,
    opEqual,
    opNotEqual,
    opLess,
    opGreater,
    opLessEqual,
    opGreaterEqual,
    opJmp,
    opJz,
    opCall
};
extern const std::array<const char *, 18> CommandNames;

// One instruction: the operand of PUSH, the target index of JMP and JZ.
struct TCommand {
    int Opcode = opHalt;
    TCalcValue Value;
};

// A compiled program; instructions are addressed by index from 0.
using TCode = std::vector<TCommand>;

// The machine: runs a code list on a stack of a fixed number of cells.
class TTranslate
{
public:
    static constexpr int StackSize = 101;

    // The code to run (not owned); set before Run.
    const TCode *Code = nullptr;
    // What joined texts may take (not owned); without one, each run gets a budget of the default limit.
    TTextBudget *Budget = nullptr;

    // Runs the code from index 0 until HALT or past the last instruction; the stack stays for the caller to read.
    void Run();
    // Push raises EListError when every cell is in use, Pop when the stack is empty.
    void Push(const TCalcValue &value);
    TCalcValue Pop();
    int Depth() const { return FDepth; }
    const TCalcValue &Cell(int index) const;

private:
    std::array<TCalcValue, StackSize> FStack;
    int FDepth = 0;
};

// Rounds Value to Digits decimal places (negative: to tens, hundreds, ...): Mode 0 cuts toward zero, 1 rounds to
// the nearest with halves to even, 2 cuts and then adds one unit of the last kept place; any other mode gives 0.
// Digits outside -9..9 are taken as -9 or 9.
double RoundValue(int Digits, int Mode, double Value);
