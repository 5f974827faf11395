// Report expressions: tokenizer, recursive-descent compiler into a tree, and the evaluation of the tree with the
// value rules of reports.
#include "extensions/reportexpr.h"

#include "core/uResourceStrings.h"
#include "extensions/reportobjects.h"
#include "extensions/reportvalue.h"
#include "extensions/uIFF.h"
#include "extensions/ufrxMarloFunc.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

const TResourceString stoodeep("reportexpr.stoodeep", "скобки и вызовы функций вложены глубже %1 уровней");

// Brackets and function calls nested deeper than this are refused.
constexpr int MaxNesting = 100;

// The kind of quote decides: single quotes give a Text, double quotes a QuotedName, which the
// parser accepts only as a field name after a dot.
enum class TTok { End, Number, Text, QuotedName, Name, Op, LParen, RParen, Comma, Dot };

// Text holds the characters as written, or the content without its quotes. Value is filled for
// numbers and quoted tokens only.
struct TToken {
    TTok Kind = TTok::End;
    QString Text;
    QVariant Value;
    int Pos = 0; // from 0
};

// Positions count from 0 inside the code and from 1 in messages, so Pos 4 is shown as 5.
[[noreturn]] void Fail(const QString &What, int Pos)
{
    throw EReportError(QStringLiteral("%1 (позиция %2)").arg(What).arg(Pos + 1));
}

bool IsNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

// The "#" may continue a name but not start one: "Page#" is one name, while "#Page" is refused as
// an invalid character.
bool IsNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#';
}

// Splits the whole text before parsing starts. The list always ends with one End token, and the
// parser relies on it when it looks at the current or the next token without checking the size.
std::vector<TToken> Tokenize(const QString &Text)
{
    std::vector<TToken> tokens;
    int i = 0;
    const int n = int(Text.size());
    while (true) {
        while (i < n && Text[i].isSpace())
            ++i;
        TToken token;
        token.Pos = i;
        if (i >= n) {
            tokens.push_back(token);
            return tokens;
        }
        const QChar c = Text[i];
        if (c.isDigit()) {
            int j = i;
            bool real = false;
            while (j < n && Text[j].isDigit())
                ++j;
            // The dot belongs to the number only when a digit follows it: "1.5" is one token, "1."
            // is a number and a Dot.
            if (j + 1 < n && Text[j] == u'.' && Text[j + 1].isDigit()) {
                real = true;
                ++j;
                while (j < n && Text[j].isDigit())
                    ++j;
            }
            // Looks ahead with k and moves j only when digits follow: "2e3" is the real number
            // 2000, while "2e" ends the number after 2 and leaves "e" as a name.
            if (j < n && (Text[j] == u'e' || Text[j] == u'E')) {
                int k = j + 1;
                if (k < n && (Text[k] == u'+' || Text[k] == u'-'))
                    ++k;
                if (k < n && Text[k].isDigit()) {
                    real = true;
                    j = k;
                    while (j < n && Text[j].isDigit())
                        ++j;
                }
            }
            token.Kind = TTok::Number;
            token.Text = Text.mid(i, j - i);
            bool ok = false;
            // Whole numbers stay integers so that arithmetic on them is exact.
            if (!real) {
                const qint64 whole = token.Text.toLongLong(&ok);
                if (ok)
                    token.Value = whole;
            }
            // Reached by real numbers and by whole ones too large for 64 bits, such as
            // 9223372036854775808. The C locale makes the dot the decimal separator on every
            // system.
            if (!ok)
                token.Value = QLocale::c().toDouble(token.Text);
            i = j;
        } else if (c == u'\'' || c == u'"') {
            QString value;
            int j = i + 1;
            while (true) {
                if (j >= n)
                    Fail(c == u'\'' ? QStringLiteral("незакрытая строка") : QStringLiteral("незакрытое имя поля"), i);
                // A doubled quote stands for one quote character and does not end the token:
                // 'it''s' gives it's.
                if (Text[j] == c) {
                    if (j + 1 < n && Text[j + 1] == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                value += Text[j++];
            }
            token.Kind = c == u'\'' ? TTok::Text : TTok::QuotedName;
            token.Text = value;
            token.Value = value;
            i = j + 1;
        } else if (IsNameStart(c)) {
            int j = i + 1;
            while (j < n && IsNamePart(Text[j]))
                ++j;
            token.Kind = TTok::Name;
            token.Text = Text.mid(i, j - i);
            i = j;
        } else {
            // Two-character operators are tried first, otherwise "<=" would fall apart into "<"
            // and "=".
            const QString two = Text.mid(i, 2);
            if (two == u"<>" || two == u"<=" || two == u">=") {
                token.Kind = TTok::Op;
                token.Text = two;
                i += 2;
            } else if (QStringView(u"+-*/=<>").contains(c)) {
                token.Kind = TTok::Op;
                token.Text = c;
                ++i;
            } else if (c == u'(' || c == u')' || c == u',' || c == u'.') {
                token.Kind = c == u'(' ? TTok::LParen : c == u')' ? TTok::RParen : c == u',' ? TTok::Comma : TTok::Dot;
                token.Text = c;
                ++i;
            } else
                Fail(QStringLiteral("недопустимый символ «%1»").arg(c), i);
        }
        tokens.push_back(token);
    }
}

enum class TBuiltin {
    None,
    Iif,
    FormatFloat,
    FormatDateTime,
    Round,
    Trim,
    UpperCase,
    LowerCase,
    Copy,
    Length,
    IntToStr,
    FloatToStr,
    Gradient
};

// Params is the exact number of arguments; Call refuses any other number, and EvaluateCall indexes
// its values on the strength of that.
struct TBuiltinInfo {
    const char *Name;
    TBuiltin Id;
    int Params;
};

// A new function needs a value in TBuiltin, a row here and a case in EvaluateCall.
// GeneralFunctions lists the names in this order.
const TBuiltinInfo Builtins[] = {
    {"IIF", TBuiltin::Iif, 3},
    {"FormatFloat", TBuiltin::FormatFloat, 2},
    {"FormatDateTime", TBuiltin::FormatDateTime, 2},
    {"Round", TBuiltin::Round, 1},
    {"Trim", TBuiltin::Trim, 1},
    {"UpperCase", TBuiltin::UpperCase, 1},
    {"LowerCase", TBuiltin::LowerCase, 1},
    {"Copy", TBuiltin::Copy, 3},
    {"Length", TBuiltin::Length, 1},
    {"IntToStr", TBuiltin::IntToStr, 1},
    {"FloatToStr", TBuiltin::FloatToStr, 1},
    {"Gradient", TBuiltin::Gradient, 3},
};

// Asked only after TFunctions::Find, so a report function takes precedence over a general one of
// the same name.
const TBuiltinInfo *FindBuiltin(const QString &Name)
{
    for (const TBuiltinInfo &info : Builtins)
        if (Name.compare(QLatin1String(info.Name), Qt::CaseInsensitive) == 0)
            return &info;
    return nullptr;
}

// Keywords are ordinary Name tokens and count as keywords only where the parser asks for one. A
// field called "and" can therefore still be read after a dot.
bool IsKeyword(const TToken &Token, const char *Word)
{
    return Token.Kind == TTok::Name && Token.Text.compare(QLatin1String(Word), Qt::CaseInsensitive) == 0;
}

bool IsPageName(const QString &Name)
{
    for (const char *page : {"Page", "Page#", "TotalPages", "TotalPages#"})
        if (Name.compare(QLatin1String(page), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Delphi date patterns: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss zzz, "mm" after an hour meaning minutes,
// text in quotes as it stands.
QString FormatDateTimePattern(const QString &Pattern, const QDateTime &Moment)
{
    // Month and day names are Russian whatever the system's locale is; months appear in their
    // standalone form, as in a calendar heading.
    static const QLocale russian(QLocale::Russian);
    QString out;
    // Set by an hour and cleared by the next run of other letters; separators and quoted text
    // leave it alone. For 3 July, 09:05, the pattern "hh:mm dd.mm" gives "09:05 03.07": the first
    // "mm" follows the hour, the second follows the day.
    bool afterHour = false;
    int i = 0;
    const int n = int(Pattern.size());
    while (i < n) {
        const QChar c = Pattern[i];
        if (c == u'\'' || c == u'"') {
            // A quote that is never closed takes the rest of the pattern as text.
            const int end = int(Pattern.indexOf(c, i + 1));
            out += Pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        // A run is one letter repeated without regard to case, so "DD" works like "dd".
        const QChar lower = c.toLower();
        int run = 1;
        while (i + run < n && Pattern[i + run].toLower() == lower)
            ++run;
        const QDate date = Moment.date();
        const QTime time = Moment.time();
        const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        switch (lower.unicode()) {
        case u'y':
            // One or two letters give the last two digits, 2007 as "07"; three or more give the
            // full year.
            out += run <= 2 ? two(date.year() % 100) : QString::number(date.year());
            break;
        case u'm':
            // Only "m" and "mm" can mean minutes; a longer run is a month name even directly after
            // an hour.
            if (afterHour && run <= 2) {
                out += run == 1 ? QString::number(time.minute()) : two(time.minute());
                afterHour = false;
            } else if (run == 1)
                out += QString::number(date.month());
            else if (run == 2)
                out += two(date.month());
            else
                out += russian.standaloneMonthName(date.month(), run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case u'd':
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += two(date.day());
            else
                out += russian.dayName(date.dayOfWeek(), run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case u'h':
            out += run == 1 ? QString::number(time.hour()) : two(time.hour());
            afterHour = true;
            // Moves on by itself and skips the end of the loop, which would clear afterHour again
            // at once.
            i += run;
            continue;
        case u'n':
            out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            break;
        case u's':
            out += run == 1 ? QString::number(time.second()) : two(time.second());
            break;
        case u'z':
            // Three or more letters pad with zeros, so 7 ms is "007"; fewer give "7".
            out += QStringLiteral("%1").arg(time.msec(), run >= 3 ? 3 : 1, 10, QLatin1Char('0'));
            break;
        default:
            out += QString(run, c);
            break;
        }
        if (lower.isLetter())
            afterHour = false;
        i += run;
    }
    return out;
}

bool IsNull(const QVariant &Value)
{
    return !Value.isValid() || Value.isNull();
}

// A null counts as a number here, so that a missing value next to a number is calculated with and
// not joined as text.
bool NumericPair(const QVariant &A, const QVariant &B)
{
    return (IsReportNumber(A) || IsNull(A)) && (IsReportNumber(B) || IsNull(B));
}

QVariant Arithmetic(const QString &Op, const QVariant &A, const QVariant &B)
{
    const bool integers = (IsReportInteger(A) || IsNull(A)) && (IsReportInteger(B) || IsNull(B));
    // Division gives a floating-point result even for two integers: 7 / 2 is 3.5. It therefore
    // comes before the integer branch; "div" is the integer division.
    if (Op == u"/") {
        const double divisor = ReportValueToFloat(B);
        if (divisor == 0)
            throw EReportError(QStringLiteral("деление на ноль"));
        return ReportValueToFloat(A) / divisor;
    }
    // Integers are calculated exactly as long as the result fits 64 bits. On overflow the code
    // falls through to floating point, so the largest integer plus 1 becomes an approximate large
    // number and does not wrap round to a negative one.
    if (integers) {
        const qint64 a = ReportValueToInteger(A);
        const qint64 b = ReportValueToInteger(B);
        qint64 r = 0;
        bool overflow = false;
        if (Op == u"+")
            overflow = __builtin_add_overflow(a, b, &r);
        else if (Op == u"-")
            overflow = __builtin_sub_overflow(a, b, &r);
        else
            overflow = __builtin_mul_overflow(a, b, &r);
        if (!overflow)
            return r;
    }
    const double a = ReportValueToFloat(A);
    const double b = ReportValueToFloat(B);
    return Op == u"+" ? a + b : Op == u"-" ? a - b : a * b;
}

// Accepts what QColor understands, such as "red" or "#ff0000", with spaces around it ignored;
// anything else raises an error, so a gradient is never built from an invalid colour.
QColor ColorOf(const QVariant &Value)
{
    const QString name = ReportValueToText(Value).trimmed();
    const QColor color = QColor::fromString(name);
    if (!color.isValid())
        throw EReportError(QStringLiteral("неизвестный цвет «%1»").arg(QuotedInMessage(name)));
    return color;
}

// Gradient(from, to, direction): the two colours and 'vertical' (downwards) or 'horizontal' (across).
TReportGradient MakeGradient(const QVariantList &Values)
{
    TReportGradient gradient{ColorOf(Values[0]), ColorOf(Values[1])};
    // Spaces and letter case do not matter, and "h" and "v" are accepted as short forms.
    const QString direction = ReportValueToText(Values[2]).trimmed().toLower();
    if (direction == u"horizontal" || direction == u"h")
        gradient.Vertical = false;
    else if (direction != u"vertical" && direction != u"v")
        throw EReportError(QStringLiteral("направление градиента «%1» не «vertical» и не «horizontal»")
                               .arg(QuotedInMessage(direction)));
    return gradient;
}

} // namespace

// One node type serves the whole tree, and Kind decides which fields are filled: Value for
// constants, DataSet and Name for fields, Ops with Args for unary nodes and chains, Op for
// comparisons, Builtin or Special for calls. Evaluation leaves the tree unchanged; everything that
// varies comes from the scope, so one compiled tree can be evaluated for row after row.
class TReportExpressionNode
{
public:
    // ekUnary applies its Ops to Args[0] from the last to the first (so "- not x" holds {"-", "not"}); ekChain
    // folds its Args from left to right, Ops[i] joining the value so far and Args[i + 1]. Long runs of signs and of
    // operators of one level thus make one node, and the tree stays as shallow as the brackets and calls are deep.
    enum TKind { ekConstant, ekField, ekName, ekUnary, ekBinary, ekChain, ekCall };

    TKind Kind = ekConstant;
    QVariant Value;
    QString DataSet;
    QString Name; // upper-case field name, or the name as written
    QString Op;   // lower case for keywords
    std::vector<QString> Ops;
    TBuiltin Builtin = TBuiltin::None;
    // Set for report functions and null for general ones. It points to the entry TFunctions::Find
    // returned and is not freed here.
    const TReportFunctionInfo *Special = nullptr;
    std::vector<std::unique_ptr<TReportExpressionNode>> Args;

    QVariant Evaluate(TReportScope &Scope) const
    {
        switch (Kind) {
        case ekConstant:
            return Value;
        case ekField:
            return Scope.FieldValue(DataSet, Name);
        case ekName: {
            QVariant value;
            // A false result means that the name is unknown, which is an error; a known name with
            // a null value is returned as it is.
            if (!Scope.NamedValue(Name, value))
                throw EReportError(QStringLiteral("неизвестное имя «%1»").arg(QuotedInMessage(Name)));
            return value;
        }
        case ekUnary: {
            QVariant operand = Args[0]->Evaluate(Scope);
            for (auto op = Ops.rbegin(); op != Ops.rend(); ++op)
                operand = ApplyUnary(*op, operand);
            return operand;
        }
        case ekBinary:
            // The parser makes binary nodes for comparisons only; the other operators with two
            // operands become chains.
            return ApplyBinary(Op, Args[0]->Evaluate(Scope), [&] { return Args[1]->Evaluate(Scope); });
        case ekChain:
            return EvaluateChain(Scope);
        case ekCall:
            return EvaluateCall(Scope);
        }
        return QVariant();
    }

    // Looks into every argument, also into the branch of IIF that would not be chosen, because the
    // answer is needed before anything is evaluated.
    bool UsesPage() const
    {
        if (Kind == ekName && IsPageName(Name))
            return true;
        for (const auto &arg : Args)
            if (arg->UsesPage())
                return true;
        return false;
    }

    // Calls Visit once for each field reference, so a data set used twice is reported twice.
    void ForEachDataSet(const std::function<void(const QString &)> &Visit) const
    {
        if (Kind == ekField)
            Visit(DataSet);
        for (const auto &arg : Args)
            arg->ForEachDataSet(Visit);
    }

private:
    // Folds the chain from left to right. Once the value so far is a text, a run of "+" appends each operand's text
    // to it in place, so that joining many texts takes time in proportion to the result.
    QVariant EvaluateChain(TReportScope &Scope) const
    {
        QVariant value = Args[0]->Evaluate(Scope);
        size_t i = 0;
        while (i < Ops.size()) {
            // The order decides the result: 'a' + 1 + 2 joins to "a12", while 1 + 2 + 'a' adds
            // first and gives "3a". A null text is left to ApplyBinary, where null + null stays
            // null.
            if (Ops[i] == u"+" && IsReportText(value) && !IsNull(value)) {
                QString text = value.toString();
                // QString shares its data between copies. Letting go of the value leaves text as
                // its only holder here, so appending does not first copy what has been joined so
                // far.
                value = QVariant();
                for (; i < Ops.size() && Ops[i] == u"+"; ++i)
                    text += ReportValueToText(Args[i + 1]->Evaluate(Scope));
                value = std::move(text);
                continue;
            }
            // The right operand is passed as a function. In "a and b and c" with a false, the loop
            // still passes both links, but neither b nor c is evaluated.
            value = ApplyBinary(Ops[i], value, [&] { return Args[i + 1]->Evaluate(Scope); });
            ++i;
        }
        return value;
    }

    static QVariant ApplyUnary(const QString &Op, const QVariant &operand)
    {
        if (Op == u"not")
            return !ReportValueToBool(operand);
        // A plus sign leaves a number and its type alone and converts anything else to floating
        // point.
        if (Op == u"+")
            return IsReportNumber(operand) ? operand : QVariant(ReportValueToFloat(operand));
        // The smallest 64-bit integer has no positive counterpart, so it is negated as a
        // floating-point number.
        if (IsReportInteger(operand) && operand.toLongLong() != std::numeric_limits<qint64>::min())
            return -operand.toLongLong();
        return -ReportValueToFloat(operand);
    }

    // The left operand's value a and the right operand, evaluated only when the operator needs it ("and", "or").
    template <typename TRight> static QVariant ApplyBinary(const QString &Op, const QVariant &a, TRight Right)
    {
        // "and" and "or" give a Boolean, not one of their operands. Errors in the right operand do
        // not arise when the left one settles the result.
        if (Op == u"and") {
            if (!ReportValueToBool(a))
                return false;
            return ReportValueToBool(Right());
        }
        if (Op == u"or") {
            if (ReportValueToBool(a))
                return true;
            return ReportValueToBool(Right());
        }
        const QVariant b = Right();
        if (Op == u"xor")
            return ReportValueToBool(a) != ReportValueToBool(b);
        if (Op == u"+") {
            // Two nulls stay null, so a sum of missing values does not turn into a zero or an
            // empty text.
            if (IsNull(a) && IsNull(b))
                return QVariant();
            // Everything that is not a pair of numbers or nulls is joined as text: 5 + 'x' gives
            // "5x".
            if (NumericPair(a, b))
                return Arithmetic(Op, a, b);
            return ReportValueToText(a) + ReportValueToText(b);
        }
        if (Op == u"-" || Op == u"*" || Op == u"/")
            return Arithmetic(Op, a, b);
        if (Op == u"div" || Op == u"mod") {
            // Both operands are converted to integers first. The quotient is cut towards zero and
            // the remainder takes the sign of the left operand: -7 div 2 is -3 and -7 mod 2 is -1.
            const qint64 x = ReportValueToInteger(a);
            const qint64 y = ReportValueToInteger(b);
            if (y == 0)
                throw EReportError(QStringLiteral("деление на ноль"));
            // This quotient is one more than the largest 64-bit integer, and C++ leaves such a
            // division undefined. It is returned as a floating-point number; the remainder is 0.
            if (y == -1 && x == std::numeric_limits<qint64>::min())
                return Op == u"div" ? QVariant(-static_cast<double>(x)) : QVariant(qint64(0));
            return Op == u"div" ? x / y : x % y;
        }
        // All six comparisons read the sign of one result; the last return stands for ">=", the
        // only operator left.
        const int order = CompareReportValues(a, b);
        if (Op == u"=")
            return order == 0;
        if (Op == u"<>")
            return order != 0;
        if (Op == u"<")
            return order < 0;
        if (Op == u">")
            return order > 0;
        if (Op == u"<=")
            return order <= 0;
        return order >= 0;
    }

    QVariant EvaluateCall(TReportScope &Scope) const
    {
        // Handled before the arguments are evaluated, so that only the chosen branch runs: IIF(x =
        // 0, 0, 10 / x) does not divide by zero.
        if (Builtin == TBuiltin::Iif)
            return ReportValueToBool(Args[0]->Evaluate(Scope)) ? Args[1]->Evaluate(Scope) : Args[2]->Evaluate(Scope);
        QVariantList values;
        for (int i = 0; i < int(Args.size()); ++i) {
            // This argument is a variable the function may write to. The parser has made sure it
            // is a plain name, and a variable not set yet is passed as an empty text where it
            // would otherwise be an unknown name.
            if (Special && i == Special->VarParam) {
                QVariant current;
                values << (Scope.NamedValue(Args[i]->Name, current) ? current : QVariant(QString()));
            } else
                values << Args[i]->Evaluate(Scope);
        }
        if (Special) {
            // Kept because CallMethod may change the list in place. The variable is written back
            // only when its value differs, so a call that leaves the argument alone does not
            // create the variable.
            const QVariant before = Special->VarParam >= 0 ? values[Special->VarParam] : QVariant();
            const QVariant result = Scope.Functions().CallMethod(Special->Name, values);
            if (Special->VarParam >= 0 && values[Special->VarParam] != before)
                Scope.SetVariable(Args[Special->VarParam]->Name, values[Special->VarParam]);
            return result;
        }
        switch (Builtin) {
        case TBuiltin::FormatFloat:
            return FormatFloatPattern(ReportValueToText(values[0]), ReportValueToFloat(values[1]));
        case TBuiltin::FormatDateTime:
            return FormatDateTimePattern(ReportValueToText(values[0]), ReportValueToDateTime(values[1]));
        case TBuiltin::Round: {
            // In the usual rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5
            // gives 4.
            const double rounded = std::nearbyint(ReportValueToFloat(values[0]));
            // Below this bound the value fits a 64-bit integer; larger ones, infinities and NaN
            // stay floating point, as converting them would be undefined.
            return std::fabs(rounded) < 9e18 ? QVariant(qint64(rounded)) : QVariant(rounded);
        }
        case TBuiltin::Trim:
            return ReportValueToText(values[0]).trimmed();
        case TBuiltin::UpperCase:
            return ReportValueToText(values[0]).toUpper();
        case TBuiltin::LowerCase:
            return ReportValueToText(values[0]).toLower();
        case TBuiltin::Copy: {
            const QString text = ReportValueToText(values[0]);
            // Positions count from 1: Copy('report', 2, 3) gives "epo". A start below 1 counts as
            // 1, a negative count as 0, and a start behind the end gives an empty text.
            const qint64 from = std::max<qint64>(1, ReportValueToInteger(values[1]));
            const qint64 count = std::max<qint64>(0, ReportValueToInteger(values[2]));
            return from > text.size() ? QString() : text.mid(from - 1, std::min<qint64>(count, text.size()));
        }
        // Counts UTF-16 units, so a character outside the basic plane counts as two; Copy uses the
        // same units.
        case TBuiltin::Length:
            return qint64(ReportValueToText(values[0]).size());
        case TBuiltin::IntToStr:
            return QString::number(ReportValueToInteger(values[0]));
        case TBuiltin::FloatToStr:
            return ReportValueToText(ReportValueToFloat(values[0]));
        case TBuiltin::Gradient:
            return QVariant::fromValue(MakeGradient(values));
        default:
            return QVariant();
        }
    }
};

namespace
{

using TNodePtr = std::unique_ptr<TReportExpressionNode>;

// Each method reads one level of precedence and calls the next tighter one for its operands:
// Disjunction, Conjunction, Negation, Comparison, Sum, Product, Sign, Operand. Thus "2 + 3 * 4"
// becomes a chain of "+" whose second argument is a chain of "*". A parser reads one text once; an
// error leaves it by exception.
class TParser
{
public:
    explicit TParser(const QString &Text) : FTokens(Tokenize(Text)) {}

    TNodePtr ParseAll()
    {
        // Also the case for a text of spaces only.
        if (Peek().Kind == TTok::End)
            Fail(QStringLiteral("пустое выражение"), 0);
        TNodePtr root = Disjunction();
        // Catches what no level could use, such as the second number in "1 2" or the second "=" in
        // "a = b = c".
        if (Peek().Kind != TTok::End)
            Fail(QStringLiteral("лишний текст «%1»").arg(QuotedInMessage(Peek().Text)), Peek().Pos);
        return root;
    }

private:
    // The index stays within the list because the End token is never consumed: each method steps
    // only over a token whose kind it has checked.
    const TToken &Peek() const { return FTokens[FIndex]; }
    TToken Take() { return FTokens[FIndex++]; }
    bool TakeOp(const char *Op)
    {
        if (Peek().Kind == TTok::Op && Peek().Text == QLatin1String(Op)) {
            ++FIndex;
            return true;
        }
        return false;
    }
    bool TakeKeyword(const char *Word)
    {
        if (IsKeyword(Peek(), Word)) {
            ++FIndex;
            return true;
        }
        return false;
    }
    void Expect(TTok Kind, const char *What)
    {
        if (Peek().Kind != Kind)
            Fail(QStringLiteral("ожидалось «%1»").arg(QLatin1String(What)), Peek().Pos);
        ++FIndex;
    }

    static TNodePtr MakeBinary(const QString &Op, TNodePtr A, TNodePtr B)
    {
        auto node = std::make_unique<TReportExpressionNode>();
        node->Kind = TReportExpressionNode::ekBinary;
        node->Op = Op;
        node->Args.push_back(std::move(A));
        node->Args.push_back(std::move(B));
        return node;
    }

    // The next of Ops (symbols or keywords) when it follows; nullptr otherwise.
    const char *TakeAny(std::initializer_list<const char *> Ops)
    {
        // Words and symbols are told apart by their first character. The order of the symbols does
        // not matter, since the tokenizer has already made "<=" one token.
        for (const char *op : Ops)
            if (QChar::fromLatin1(op[0]).isLetter() ? TakeKeyword(op) : TakeOp(op))
                return op;
        return nullptr;
    }

    // One level of operators that apply left to right; Next reads the operands (the next tighter level). A run of
    // them becomes one chain node, however long.
    TNodePtr Level(std::initializer_list<const char *> Ops, TNodePtr (TParser::*Next)())
    {
        TNodePtr first = (this->*Next)();
        const char *op = TakeAny(Ops);
        // Without an operator the operand is handed up as it is, so a lone value passes through
        // all levels without gaining a node.
        if (!op)
            return first;
        auto chain = std::make_unique<TReportExpressionNode>();
        chain->Kind = TReportExpressionNode::ekChain;
        chain->Args.push_back(std::move(first));
        // "10 - 4 - 3" gives Args 10, 4, 3 and Ops "-", "-", evaluated as (10 - 4) - 3 = 3. There
        // is always one argument more than there are operators.
        for (; op; op = TakeAny(Ops)) {
            chain->Ops.push_back(QString::fromLatin1(op));
            chain->Args.push_back((this->*Next)());
        }
        return chain;
    }

    // Every bracket and every function argument comes through here: its depth is bounded, so that neither the
    // compiler nor the evaluation and the freeing of the tree can run out of stack.
    TNodePtr Disjunction()
    {
        if (FDepth >= MaxNesting)
            Fail(stoodeep.Text().arg(MaxNesting), Peek().Pos);
        ++FDepth;
        // "or" and "xor" share one level and apply from left to right.
        TNodePtr node = Level({"or", "xor"}, &TParser::Conjunction);
        --FDepth;
        return node;
    }
    TNodePtr Conjunction() { return Level({"and"}, &TParser::Negation); }

    // A run of prefix operators (Words, or symbols) before Next: one node, however long.
    TNodePtr Prefixed(std::initializer_list<const char *> Words, TNodePtr (TParser::*Next)())
    {
        // The operators are kept in reading order; a loop collects them, so a long run of signs
        // costs no stack.
        std::vector<QString> ops;
        while (const char *op = TakeAny(Words))
            ops.push_back(QString::fromLatin1(op));
        TNodePtr operand = (this->*Next)();
        if (ops.empty())
            return operand;
        auto node = std::make_unique<TReportExpressionNode>();
        node->Kind = TReportExpressionNode::ekUnary;
        node->Ops = std::move(ops);
        node->Args.push_back(std::move(operand));
        return node;
    }

    // "not" binds more loosely than the comparisons, so "not a = b" means not (a = b).
    TNodePtr Negation() { return Prefixed({"not"}, &TParser::Comparison); }

    // Takes at most one comparison; "(a = b) = c" needs its brackets.
    TNodePtr Comparison()
    {
        TNodePtr left = Sum();
        if (const char *op = TakeAny({"=", "<>", "<=", ">=", "<", ">"}))
            return MakeBinary(QString::fromLatin1(op), std::move(left), Sum());
        return left;
    }

    TNodePtr Sum() { return Level({"+", "-"}, &TParser::Product); }
    TNodePtr Product() { return Level({"*", "/", "div", "mod"}, &TParser::Sign); }

    // A sign binds tighter than "*", so "2 * -3" needs no brackets.
    TNodePtr Sign() { return Prefixed({"-", "+"}, &TParser::Operand); }

    TNodePtr Operand()
    {
        const TToken token = Peek();
        auto node = std::make_unique<TReportExpressionNode>();
        switch (token.Kind) {
        case TTok::Number:
        case TTok::Text:
            ++FIndex;
            // Kind is left at its default, ekConstant.
            node->Value = token.Value;
            return node;
        // Brackets start again at the loosest level and leave no node of their own.
        case TTok::LParen: {
            ++FIndex;
            TNodePtr inner = Disjunction();
            Expect(TTok::RParen, ")");
            return inner;
        }
        case TTok::Op:
            // Where a value is expected, "<" opens a reference in angle brackets, such as <Name>;
            // the "less than" sign is taken by Comparison, which looks for it only after a
            // complete operand.
            if (token.Text == u"<") {
                ++FIndex;
                TNodePtr reference = Reference();
                if (!TakeOp(">"))
                    Fail(QStringLiteral("ожидалось «>»"), Peek().Pos);
                return reference;
            }
            break;
        case TTok::Name:
            // Tested before names, so a plain true or false is always the constant; in angle
            // brackets it is read as a name.
            if (IsKeyword(token, "true") || IsKeyword(token, "false")) {
                ++FIndex;
                node->Value = IsKeyword(token, "true");
                return node;
            }
            // A name is never the last token, as End follows it, so looking one token ahead stays
            // within the list.
            if (FTokens[FIndex + 1].Kind == TTok::LParen)
                return Call();
            return Reference();
        default:
            break;
        }
        Fail(token.Kind == TTok::End ? QStringLiteral("выражение оборвано")
                                     : QStringLiteral("ожидалось значение, а не «%1»").arg(QuotedInMessage(token.Text)),
             token.Pos);
    }

    // Reads a name, or a data set and a field joined by a dot. The field may stand in double
    // quotes, which allows characters that a plain name cannot have, such as spaces. Whether the
    // data set or name exists is not checked here.
    TNodePtr Reference()
    {
        if (Peek().Kind != TTok::Name)
            Fail(QStringLiteral("ожидалось имя"), Peek().Pos);
        const TToken name = Take();
        auto node = std::make_unique<TReportExpressionNode>();
        if (Peek().Kind == TTok::Dot) {
            ++FIndex;
            const TToken field = Peek();
            if (field.Kind != TTok::QuotedName && field.Kind != TTok::Name)
                Fail(QStringLiteral("ожидалось имя поля"), field.Pos);
            ++FIndex;
            if (field.Text.isEmpty())
                Fail(QStringLiteral("пустое имя поля"), field.Pos);
            node->Kind = TReportExpressionNode::ekField;
            node->DataSet = name.Text;
            // Fields are looked up in upper case, while the data set keeps its spelling for
            // messages.
            node->Name = field.Text.toUpper();
            return node;
        }
        node->Kind = TReportExpressionNode::ekName;
        node->Name = name.Text;
        return node;
    }

    // Called only when the next token is an opening bracket, which is therefore skipped without a
    // check.
    TNodePtr Call()
    {
        const TToken name = Take();
        ++FIndex; // "("
        auto node = std::make_unique<TReportExpressionNode>();
        node->Kind = TReportExpressionNode::ekCall;
        node->Name = name.Text;
        int expected = 0;
        if (const TReportFunctionInfo *special = TFunctions::Find(name.Text)) {
            node->Special = special;
            expected = special->ParamCount;
        } else if (const TBuiltinInfo *builtin = FindBuiltin(name.Text)) {
            node->Builtin = builtin->Id;
            expected = builtin->Params;
        } else
            Fail(QStringLiteral("неизвестная функция «%1»").arg(QuotedInMessage(name.Text)), name.Pos);
        // An immediate closing bracket means a call without arguments.
        if (Peek().Kind != TTok::RParen) {
            while (true) {
                const int argPos = Peek().Pos;
                node->Args.push_back(Disjunction());
                // The function's result for this parameter is stored under that name after the
                // call, which a constant or a field could not take. The argument just added has
                // the index size - 1.
                if (node->Special && int(node->Args.size()) - 1 == node->Special->VarParam &&
                    node->Args.back()->Kind != TReportExpressionNode::ekName)
                    Fail(QStringLiteral("параметр FileName функции %1 должен быть именем переменной").arg(name.Text),
                         argPos);
                if (Peek().Kind != TTok::Comma)
                    break;
                ++FIndex;
            }
        }
        Expect(TTok::RParen, ")");
        // Checked once here, so that evaluation can use the arguments by index without testing
        // their number.
        if (int(node->Args.size()) != expected)
            Fail(QStringLiteral("функция %1 ждёт параметров: %2, а дано: %3")
                     .arg(name.Text)
                     .arg(expected)
                     .arg(node->Args.size()),
                 name.Pos);
        return node;
    }

    std::vector<TToken> FTokens;
    int FIndex = 0;
    int FDepth = 0;
};

} // namespace

// An expression whose text does not compile is never constructed. The message quotes the whole
// text, and the position in it counts within that text.
TReportExpression::TReportExpression(const QString &Text) : FText(Text)
{
    try {
        FRoot = TParser(Text).ParseAll();
    } catch (const EReportError &error) {
        throw EReportError(QStringLiteral("Ошибка в выражении «%1»: %2").arg(QuotedInMessage(Text), error.Message()));
    }
}

// The node type is complete only in this file, so the members that destroy or move the tree are
// defined here. An expression that has been moved from has no tree and must not be evaluated.
TReportExpression::~TReportExpression() = default;
TReportExpression::TReportExpression(TReportExpression &&) noexcept = default;
TReportExpression &TReportExpression::operator=(TReportExpression &&) noexcept = default;

QVariant TReportExpression::Evaluate(TReportScope &Scope) const
{
    // Catches the wider Exception, so that errors raised by called functions or data sets also
    // arrive as EReportError, the type the report engine catches to add the template line.
    try {
        return FRoot->Evaluate(Scope);
    } catch (const Exception &error) {
        throw EReportError(QStringLiteral("Ошибка в выражении «%1»: %2").arg(QuotedInMessage(FText), error.Message()));
    }
}

bool TReportExpression::UsesPage() const
{
    return FRoot->UsesPage();
}

// True only when the whole expression is a single field, with or without brackets round it;
// otherwise both output parameters stay untouched.
bool TReportExpression::FieldReference(QString &DataSet, QString &UpperField) const
{
    if (FRoot->Kind != TReportExpressionNode::ekField)
        return false;
    DataSet = FRoot->DataSet;
    UpperField = FRoot->Name;
    return true;
}

void TReportExpression::ForEachDataSet(const std::function<void(const QString &)> &Visit) const
{
    FRoot->ForEachDataSet(Visit);
}

// The spellings "Page#" and "TotalPages#" are understood as page names too but are not listed.
QStringList TReportExpression::SystemNames()
{
    return {QStringLiteral("Date"), QStringLiteral("Time"),       QStringLiteral("Now"),
            QStringLiteral("Page"), QStringLiteral("TotalPages"), QStringLiteral("Line")};
}

QStringList TReportExpression::GeneralFunctions()
{
    QStringList names;
    for (const TBuiltinInfo &info : Builtins)
        names << QString::fromLatin1(info.Name);
    return names;
}
