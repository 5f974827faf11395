// Product text templates: the command scanner and its states, field references with formats, conditions,
// calculations, picture file names and the number pattern formatting of field values.
#include "extensions/uIFF.h"

#include "core/FilesUpdatePro.h"
#include "core/uFloatText.h"
#include "core/uTextParse.h"
#include "platform/uPlatform.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTime>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace
{

struct TTemplateDefaults {
    QString NoPictureFile;
    QString CurrencyName;
    QString PictureExtension;
    QString PictureFolder;
};

TTemplateDefaults &Defaults()
{
    static TTemplateDefaults defaults;
    return defaults;
}

// The text that remains to be scanned: the template, and above it the inserted field values that are scanned
// again from their second character, so that commands inside a value are interpreted too. Values that keep
// expanding (a value that refers to its own field) must not grow the text without end: scanning inserted values
// stops once RescanBudget characters of them have been scanned, and from then on inserted values, and what is
// left of the ones being scanned, are taken as they stand.
class TPendingText
{
public:
    static constexpr qsizetype RescanBudget = 256 * 1024;

    explicit TPendingText(const QString &text) { FStack.push_back({text, 0}); }

    bool Next(QChar &ch)
    {
        while (!FStack.empty()) {
            auto &[text, index] = FStack.back();
            if (index < text.size()) {
                ch = text[index++];
                return true;
            }
            FStack.pop_back();
        }
        return false;
    }

    // Inserts a field value at the scan position: its first character is passed over, the rest is scanned next.
    void Insert(const QString &value, QString &output)
    {
        // Only a "[" after the first character can start a command inside the value.
        if (value.indexOf(u'[', 1) < 0) {
            output += value;
            return;
        }
        if (!FBudgetSpent && FRescanned + value.size() <= RescanBudget) {
            FRescanned += value.size();
            output += value[0];
            FStack.push_back({value, 1});
            return;
        }
        FBudgetSpent = true;
        output += value;
        while (FStack.size() > 1) {
            output += FStack.back().first.mid(FStack.back().second);
            FStack.pop_back();
        }
    }

private:
    std::vector<std::pair<QString, qsizetype>> FStack;
    qsizetype FRescanned = 0;
    bool FBudgetSpent = false;
};

enum class TCommandKind {
    Begin,
    End,
    IfEqual,
    IfNotEqual,
    IfGreater,
    IfLess,
    IfBetween,
    IfContaining,
    IfNotContaining,
    Calc,
    ExpEnd,
    Store,
    Field
};

enum class TParserState { Normal, WaitField, WaitLow, WaitValue, WaitBegin, Skip, WaitExpressionStart, Expression };

// The evaluation state of one template.
struct TParserInfo {
    TParserState State = TParserState::Normal;
    TCommandKind Condition = TCommandKind::Field;
    QString TargetField;
    QString Value;
    QString Store1;
    QString Store2;
    qsizetype SkipStart = 0;
    qsizetype ExpressionStart = 0;
};

const QString StorePrefix = QStringLiteral("Store:");

TCommandKind Classify(const QString &command)
{
    static const std::pair<QString, TCommandKind> names[] = {
        {QStringLiteral("Begin"), TCommandKind::Begin},
        {QStringLiteral("End"), TCommandKind::End},
        {QStringLiteral("If Equal"), TCommandKind::IfEqual},
        {QStringLiteral("If Not Equal"), TCommandKind::IfNotEqual},
        {QStringLiteral("If Greater"), TCommandKind::IfGreater},
        {QStringLiteral("If Less"), TCommandKind::IfLess},
        {QStringLiteral("If Between"), TCommandKind::IfBetween},
        {QStringLiteral("If Containing"), TCommandKind::IfContaining},
        {QStringLiteral("If Not Containing"), TCommandKind::IfNotContaining},
        {QStringLiteral("Calc"), TCommandKind::Calc},
        {QStringLiteral("ExpEnd"), TCommandKind::ExpEnd}};
    for (const auto &[name, kind] : names)
        if (QString::compare(command, name, Qt::CaseInsensitive) == 0)
            return kind;
    if (QString::compare(command.left(StorePrefix.size()), StorePrefix, Qt::CaseInsensitive) == 0)
        return TCommandKind::Store;
    return TCommandKind::Field;
}

bool StartsConstruction(TCommandKind kind)
{
    return kind >= TCommandKind::IfEqual && kind <= TCommandKind::Calc;
}

bool ConditionHolds(const TParserInfo &info)
{
    const QString &value = info.Value;
    switch (info.Condition) {
    case TCommandKind::IfEqual:
        return value == info.Store2;
    case TCommandKind::IfNotEqual:
        return value != info.Store2;
    case TCommandKind::IfGreater:
        return TemplateTextToFloat(value) > TemplateTextToFloat(info.Store2);
    case TCommandKind::IfLess:
        return TemplateTextToFloat(value) < TemplateTextToFloat(info.Store2);
    case TCommandKind::IfBetween: {
        const double number = TemplateTextToFloat(value);
        return TemplateTextToFloat(info.Store1) <= number && number <= TemplateTextToFloat(info.Store2);
    }
    case TCommandKind::IfContaining:
        return value.toUpper().contains(info.Store2.toUpper());
    case TCommandKind::IfNotContaining:
        return !value.toUpper().contains(info.Store2.toUpper());
    default:
        return false;
    }
}

// --- number patterns ---

struct TPattern {
    QString Prefix;
    QString Suffix;
    int IntegerPlaceholders = 0;
    int FirstIntegerZero = -1;
    int FractionPlaceholders = 0;
    int FractionZeros = 0;
    bool Thousands = false;
};

QStringList SplitSections(const QString &pattern)
{
    QStringList sections{QString()};
    QChar quote;
    for (const QChar ch : pattern) {
        if (quote.isNull() && (ch == u'"' || ch == u'\''))
            quote = ch;
        else if (ch == quote)
            quote = QChar();
        else if (quote.isNull() && ch == u';' && sections.size() < 3) {
            sections.append(QString());
            continue;
        }
        sections.last() += ch;
    }
    return sections;
}

TPattern ParsePattern(const QString &section)
{
    TPattern pattern;
    bool afterPoint = false;
    bool seenPlaceholder = false;
    QChar quote;
    for (const QChar ch : section) {
        QString &literal = seenPlaceholder ? pattern.Suffix : pattern.Prefix;
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            else
                literal += ch;
        } else if (ch == u'"' || ch == u'\'') {
            quote = ch;
        } else if (ch == u'0' || ch == u'#') {
            seenPlaceholder = true;
            if (afterPoint) {
                ++pattern.FractionPlaceholders;
                if (ch == u'0')
                    pattern.FractionZeros = pattern.FractionPlaceholders;
            } else {
                if (ch == u'0' && pattern.FirstIntegerZero < 0)
                    pattern.FirstIntegerZero = pattern.IntegerPlaceholders;
                ++pattern.IntegerPlaceholders;
            }
        } else if (ch == u'.' && !afterPoint) {
            afterPoint = true;
        } else if (ch == u',') {
            pattern.Thousands = true;
        } else {
            literal += ch;
        }
    }
    return pattern;
}

// Adds one to the last digit of a decimal digit string; true when the carry runs out of the string.
bool Increment(std::string &digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    return true;
}

// The integer and fraction digits of a non-negative value rounded half away from zero to fractionDigits places
// (the value read with 17 significant digits first, so that 0.125 rounds up as its decimal text suggests).
void DecimalDigits(double value, int fractionDigits, std::string &integer, std::string &fraction)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 16).ptr;
    const std::string text(buffer, end);
    const size_t e = text.find('e');
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    const int point = std::stoi(text.substr(e + 1)) + 1;
    if (point <= 0) {
        integer.clear();
        fraction = std::string(size_t(-point), '0') + digits;
    } else if (size_t(point) >= digits.size()) {
        integer = digits + std::string(size_t(point) - digits.size(), '0');
        fraction.clear();
    } else {
        integer = digits.substr(0, size_t(point));
        fraction = digits.substr(size_t(point));
    }
    if (fraction.size() > size_t(fractionDigits)) {
        const bool roundUp = fraction[size_t(fractionDigits)] >= '5';
        fraction.resize(size_t(fractionDigits));
        if (roundUp && Increment(fraction) && Increment(integer))
            integer.insert(integer.begin(), '1');
    }
    fraction.resize(size_t(fractionDigits), '0');
}

QString FormatSection(const TPattern &pattern, double value, bool withSign)
{
    std::string integer;
    std::string fraction;
    DecimalDigits(std::fabs(value), pattern.FractionPlaceholders, integer, fraction);
    while (fraction.size() > size_t(pattern.FractionZeros) && fraction.back() == '0')
        fraction.pop_back();
    const size_t firstDigit = integer.find_first_not_of('0');
    integer.erase(0, firstDigit == std::string::npos ? integer.size() : firstDigit);
    const int minimumInteger =
        pattern.FirstIntegerZero < 0 ? 0 : pattern.IntegerPlaceholders - pattern.FirstIntegerZero;
    if (integer.size() < size_t(minimumInteger))
        integer.insert(0, size_t(minimumInteger) - integer.size(), '0');
    if (pattern.Thousands)
        for (qsizetype i = qsizetype(integer.size()) - 3; i > 0; i -= 3)
            integer.insert(size_t(i), 1, ' ');
    const bool nonZero = (integer + fraction).find_first_of("123456789") != std::string::npos;
    QString number = QString::fromLatin1(integer);
    if (!fraction.empty())
        number += u'.' + QString::fromLatin1(fraction);
    const QString sign = withSign && value < 0 && nonZero ? QStringLiteral("-") : QString();
    return sign + pattern.Prefix + number + pattern.Suffix;
}

} // namespace

void SetTemplateDefaults(const QString &NoPictureFile, const QString &CurrencyName, const QString &PictureExtension,
                         const QString &PictureFolder)
{
    Defaults() = {NoPictureFile, CurrencyName, PictureExtension, PictureFolder};
}

QString GetPictureFileName(const QString &Number, int Index, const QString &PictureList, bool ExistingOnly,
                           bool FullPath)
{
    const QString &folder = Defaults().PictureFolder;
    const QString name =
        ProductPictureName(Number, Index, PictureList, folder, Defaults().PictureExtension, ExistingOnly);
    return FullPath && !name.isEmpty() ? PathJoin(folder, name) : name;
}

double TemplateTextToFloat(const QString &Text)
{
    return StrToFloatAnySeparator(Text);
}

QString FormatFloatPattern(const QString &Pattern, double Value)
{
    if (!std::isfinite(Value))
        return QString();
    const QStringList sections = SplitSections(Pattern);
    if (Value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return FormatSection(ParsePattern(sections[2]), Value, false);
    if (Value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return FormatSection(ParsePattern(sections[1]), Value, false);
    return FormatSection(ParsePattern(sections[0]), Value, true);
}

TIFFParse::TIFFParse(const TTemplateRow *DataSet, bool Flag, const QString &ValueText, TTemplateRow *Row,
                     const TTemplateColumn *Column, const TTemplateGrid *Grid, const QString &Template)
    : Template(Template), DataSet(DataSet), Result(Template), Row(Row), Grid(Grid), Column(Column),
      ValueText(ValueText), Flag(Flag)
{
}

void TIFFParse::SetVariable(const QString &Name, const QVariant &Value)
{
    for (TVariable &variable : Variables) {
        if (QString::compare(variable.Name, Name, Qt::CaseInsensitive) == 0) {
            variable.Value = Value;
            return;
        }
    }
    Variables.push_back({Name, Value});
}

bool TIFFParse::GetVariable(const QString &Name, QVariant &Value) const
{
    for (const TVariable &variable : Variables) {
        if (QString::compare(variable.Name, Name, Qt::CaseInsensitive) == 0) {
            Value = variable.Value;
            return true;
        }
    }
    return false;
}

void TIFFParse::Evaluate()
{
    // The text scanned so far, with commands already removed and values inserted; recorded positions ("[", skip and
    // expression starts) point into it. The text still to scan is a stack: the template at the bottom and, above
    // it, inserted values that are being scanned again (the innermost on top).
    FBudget = TTextBudget();
    QString output;
    output.reserve(Result.size());
    TPendingText pending(Result);
    TParserInfo info;
    qsizetype open = -1;
    QChar ch;
    while (pending.Next(ch)) {
        if (ch == u'[')
            open = output.size();
        if (ch != u']' || open < 0) {
            output += ch;
            continue;
        }
        const QString command = output.mid(open + 1);
        output.truncate(open);
        open = -1;

        const TCommandKind kind = Classify(command);
        if (info.State != TParserState::Skip && StartsConstruction(kind)) {
            info = TParserInfo();
            info.State = TParserState::WaitField;
            info.Condition = kind;
            continue;
        }
        switch (info.State) {
        case TParserState::Normal:
            if (kind == TCommandKind::Field) {
                const QString value = FieldReference(command, nullptr);
                FBudget.Spend(value.size());
                pending.Insert(value, output);
            }
            break;
        case TParserState::WaitField:
            if (kind != TCommandKind::Field) {
                info.State = TParserState::Normal;
            } else if (info.Condition == TCommandKind::Calc) {
                info.Value = FieldReference(command, &info.TargetField);
                info.State = TParserState::WaitExpressionStart;
            } else {
                info.Value = FieldReference(command, nullptr);
                info.State =
                    info.Condition == TCommandKind::IfBetween ? TParserState::WaitLow : TParserState::WaitValue;
            }
            break;
        case TParserState::WaitLow:
        case TParserState::WaitValue:
            if (kind != TCommandKind::Store) {
                info.State = TParserState::Normal;
            } else if (info.State == TParserState::WaitLow) {
                info.Store1 = command.mid(StorePrefix.size());
                info.State = TParserState::WaitValue;
            } else {
                info.Store2 = command.mid(StorePrefix.size());
                info.State = TParserState::WaitBegin;
            }
            break;
        case TParserState::WaitBegin:
            if (kind == TCommandKind::Begin && !ConditionHolds(info)) {
                info.State = TParserState::Skip;
                info.SkipStart = output.size();
            } else {
                info.State = TParserState::Normal;
            }
            break;
        case TParserState::Skip:
            if (kind == TCommandKind::End) {
                output.truncate(info.SkipStart);
                info.State = TParserState::Normal;
            }
            break;
        case TParserState::WaitExpressionStart:
            info.ExpressionStart = output.size();
            info.State = TParserState::Expression;
            break;
        case TParserState::Expression:
            if (kind == TCommandKind::ExpEnd) {
                const QString expression = output.mid(info.ExpressionStart);
                output.truncate(info.ExpressionStart);
                output += RunCalculation(expression, info.TargetField);
                info.State = TParserState::Normal;
            }
            break;
        }
    }
    if (info.State == TParserState::Skip)
        output.truncate(info.SkipStart);
    Result = output;
}

QString TIFFParse::FieldReference(const QString &Command, QString *FieldName) const
{
    QString name = Command;
    const qsizetype at = name.indexOf(u'@');
    const bool prefixRemoved = at > 0;
    if (prefixRemoved)
        name.remove(0, at);
    QString format;
    const qsizetype colon = name.indexOf(u':');
    if (colon > 0) {
        format = name.mid(colon + 1);
        name.truncate(colon);
        if (prefixRemoved) {
            name.replace(u'*', u'_');
            name.replace(u'/', u'_');
        }
    }
    if (name.size() < 2 || name[0] != u'@')
        return QString();
    name.remove(0, 1);
    if (FieldName)
        *FieldName = name;

    QString value = NamedValue(name, format);
    if (format.size() > 1 && (format[0] == u'f' || format[0] == u'F')) {
        double number = 0;
        if (!TryTextToFloat(value, u'.', number))
            number = 0;
        value = FormatFloatPattern(format.mid(1), number);
    }
    return value;
}

QString TIFFParse::NamedValue(const QString &Name, QString &Format) const
{
    const QString upper = Name.toUpper();
    if (upper == u"VALUE")
        return ValueText;
    if (upper.startsWith(u"PICTURE") && Row) {
        bool ok = false;
        int index = Format.toInt(&ok);
        if (!ok)
            index = 1;
        Format.clear();
        const QString list = Row->FieldText(Row->HasField(QStringLiteral("fimages")) ? QStringLiteral("fimages")
                                                                                     : QStringLiteral("FPICTURE"));
        QString value;
        if (!list.trimmed().isEmpty())
            value = GetPictureFileName(Row->FieldText(QStringLiteral("FNUMBER")), index, list, true, true);
        if (value.isEmpty() && !Defaults().NoPictureFile.isEmpty() && QFileInfo(Defaults().NoPictureFile).isFile())
            value = Defaults().NoPictureFile;
        return value;
    }
    if (upper == u"CELLWIDTH" && Column)
        return QString::number(Column->Width());
    if (upper == u"CELLHEIGHT" && Grid)
        return QString::number(Grid->DefaultRowHeight() - 2);
    if (upper == u"FCURSNAME" && Row)
        return Row->HasField(Name) ? Row->FieldText(Name) : Defaults().CurrencyName;
    QVariant variable;
    if (GetVariable(Name, variable))
        return TemplateValueText(variable);
    if (Row && Row->HasField(Name))
        return Row->FieldText(Name);
    if (DataSet && DataSet->HasField(Name))
        return DataSet->FieldText(Name);
    return QString();
}

QString TIFFParse::RunCalculation(const QString &Expression, const QString &TargetField)
{
    TScriptExec exec;
    exec.Row = Row;
    exec.Budget = &FBudget;
    exec.SetScriptSource(QStringList{Expression});
    const QString text = exec.Run().AsString();
    FBudget.Spend(text.size());
    if (Row && Row->HasField(TargetField))
        Row->SetFieldText(TargetField, text);
    return text;
}

QString EvaluateTemplate(const TTemplateRow *DataSet, const QString &Template, const TTemplateGrid *Grid, bool Flag,
                         const QString &ValueText, TTemplateRow *Row, const TTemplateColumn *Column)
{
    if (Template.isEmpty())
        return QString();
    TIFFParse parse(DataSet, Flag, ValueText, Row, Column, Grid, Template);
    parse.Evaluate();
    return parse.Result;
}

void TScriptExec::SetScriptSource(const QStringList &Lines)
{
    if (Lines.join(u'\n') != FScriptSource.join(u'\n'))
        FScriptSource = Lines;
}

TCalcValue TScriptExec::Run()
{
    FLexAn.Row = Row;
    FLexAn.Budget = Budget;
    FLexAn.Source = FScriptSource.join(u'\n');
    return FLexAn.Execute();
}
