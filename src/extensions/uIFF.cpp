// Product text templates: the command scanner and its states, templates taken apart once per thread and text,
// field references with formats, conditions, calculations, picture file names and the number pattern formatting of
// field values.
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
#include <memory>
#include <optional>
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

// The text that remains to be scanned: the template from a position on, and above it the inserted field values
// that are scanned again from their second character, so that commands inside a value are interpreted too. Values
// that keep expanding (a value that refers to its own field) must not grow the text without end: scanning inserted
// values stops once RescanBudget characters of them have been scanned, and from then on inserted values, and what
// is left of the ones being scanned, are taken as they stand.
class TPendingText
{
public:
    static constexpr qsizetype RescanBudget = 256 * 1024;

    TPendingText(const QString &text, qsizetype from) { FStack.push_back({text, from}); }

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
        if (!NeedsScan(value)) {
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

    static bool NeedsScan(const QString &value) { return value.indexOf(u'[', 1) >= 0; }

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

// A number pattern taken apart once: the positive section, and the negative and zero sections when given.
struct TNumberPattern {
    TPattern Positive;
    std::optional<TPattern> Negative;
    std::optional<TPattern> Zero;
};

TNumberPattern CompileNumberPattern(const QString &pattern)
{
    const QStringList sections = SplitSections(pattern);
    TNumberPattern compiled;
    compiled.Positive = ParsePattern(sections[0]);
    if (sections.size() >= 2 && !sections[1].isEmpty())
        compiled.Negative = ParsePattern(sections[1]);
    if (sections.size() >= 3 && !sections[2].isEmpty())
        compiled.Zero = ParsePattern(sections[2]);
    return compiled;
}

QString FormatNumber(const TNumberPattern &pattern, double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == 0 && pattern.Zero)
        return FormatSection(*pattern.Zero, value, false);
    if (value < 0 && pattern.Negative)
        return FormatSection(*pattern.Negative, value, false);
    return FormatSection(pattern.Positive, value, true);
}

// --- templates taken apart ---

// A field reference («[text before@NAME:format]») taken apart once: its name, its format and what the name means.
struct TReference {
    // False when the command names no field («[]», «[FNAME]», «[@]»): it yields an empty text.
    bool Valid = false;
    QString Name;
    QString Format;
    // A format "f..." with a number pattern after the "f".
    bool NumberFormat = false;
    TNumberPattern Pattern;
    // The names served before variables and fields (by their upper-case form).
    bool IsValue = false;
    bool IsPicture = false;
    bool IsCellWidth = false;
    bool IsCellHeight = false;
    bool IsCursName = false;
    // A picture reference's index: its format as an integer, 1 when it is none.
    int PictureIndex = 1;
    // The field in the row and in the data set, and the picture list and number fields of the row.
    TTemplateField RowField;
    TTemplateField DataSetField;
    TTemplateField ImagesField;
    TTemplateField PictureField;
    TTemplateField NumberField;
};

std::shared_ptr<const TReference> ParseReference(const QString &command)
{
    auto reference = std::make_shared<TReference>();
    QString name = command;
    const qsizetype at = name.indexOf(u'@');
    const bool prefixRemoved = at > 0;
    if (prefixRemoved)
        name.remove(0, at);
    const qsizetype colon = name.indexOf(u':');
    if (colon > 0) {
        reference->Format = name.mid(colon + 1);
        name.truncate(colon);
        if (prefixRemoved) {
            name.replace(u'*', u'_');
            name.replace(u'/', u'_');
        }
    }
    if (name.size() < 2 || name[0] != u'@')
        return reference;
    name.remove(0, 1);
    reference->Valid = true;
    reference->Name = name;
    const QString &format = reference->Format;
    reference->NumberFormat = format.size() > 1 && (format[0] == u'f' || format[0] == u'F');
    if (reference->NumberFormat)
        reference->Pattern = CompileNumberPattern(format.mid(1));
    const QString upper = name.toUpper();
    reference->IsValue = upper == u"VALUE";
    reference->IsPicture = upper.startsWith(u"PICTURE");
    reference->IsCellWidth = upper == u"CELLWIDTH";
    reference->IsCellHeight = upper == u"CELLHEIGHT";
    reference->IsCursName = upper == u"FCURSNAME";
    if (reference->IsPicture) {
        bool ok = false;
        const int index = format.toInt(&ok);
        reference->PictureIndex = ok ? index : 1;
        reference->ImagesField = TTemplateField(QStringLiteral("fimages"));
        reference->PictureField = TTemplateField(QStringLiteral("FPICTURE"));
        reference->NumberField = TTemplateField(QStringLiteral("FNUMBER"));
    }
    reference->RowField = TTemplateField(name);
    reference->DataSetField = TTemplateField(name);
    return reference;
}

// One bracketed command: its kind, the text of a "Store:" command and the reference of a field command.
struct TTemplateCommand {
    TCommandKind Kind = TCommandKind::Field;
    QString StoreText;
    std::shared_ptr<const TReference> Reference;
};

TTemplateCommand ParseCommand(const QString &text)
{
    TTemplateCommand command;
    command.Kind = Classify(text);
    if (command.Kind == TCommandKind::Store)
        command.StoreText = text.mid(StorePrefix.size());
    else if (command.Kind == TCommandKind::Field)
        command.Reference = ParseReference(text);
    return command;
}

// The calculation runner of one "ExpEnd" of a template kept from row to row, so that an expression is compiled
// once, and the script lines last given to it.
struct TCalcSlot {
    QStringList Lines;
    TScriptExec Exec;
};

// A template taken apart: the texts between its commands and the commands. Its commands are where the scanner
// finds them as long as no inserted value holds a "[" after its first character; such a value hands the rest of
// the template, from the position after its command, to the scanner.
struct TCompiledTemplate {
    struct TItem {
        bool IsCommand = false;
        QString Text;
        TTemplateCommand Command;
        // The template position after the item.
        qsizetype End = 0;
        std::unique_ptr<TCalcSlot> Calc;
    };

    QString Source;
    std::vector<TItem> Items;
    // The length of the last text made, for the room reserved for the next one.
    qsizetype LastSize = 0;
    // Set while an evaluation uses the object.
    bool Busy = false;
};

std::shared_ptr<TCompiledTemplate> CompileTemplate(const QString &text)
{
    auto compiled = std::make_shared<TCompiledTemplate>();
    compiled->Source = text;
    qsizetype segment = 0;
    qsizetype open = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'[') {
            open = i;
        } else if (text[i] == u']' && open >= 0) {
            if (open > segment)
                compiled->Items.push_back({false, text.mid(segment, open - segment), {}, open, nullptr});
            TCompiledTemplate::TItem item{true, QString(), ParseCommand(text.mid(open + 1, i - open - 1)), i + 1,
                                          nullptr};
            if (item.Command.Kind == TCommandKind::ExpEnd)
                item.Calc = std::make_unique<TCalcSlot>();
            compiled->Items.push_back(std::move(item));
            segment = i + 1;
            open = -1;
        }
    }
    if (segment < text.size())
        compiled->Items.push_back({false, text.mid(segment), {}, text.size(), nullptr});
    return compiled;
}

// Templates of at most this length are kept, up to this many per thread (the oldest goes first).
constexpr qsizetype KeptTemplateLength = 64 * 1024;
constexpr std::size_t KeptTemplates = 32;

// The taken-apart form of a template text: the one kept by this thread when it is not in use, else a new one.
std::shared_ptr<TCompiledTemplate> CompiledTemplate(const QString &text)
{
    thread_local std::vector<std::shared_ptr<TCompiledTemplate>> kept;
    bool inUse = false;
    for (const auto &compiled : kept) {
        if (compiled->Source == text) {
            if (!compiled->Busy)
                return compiled;
            inUse = true;
        }
    }
    std::shared_ptr<TCompiledTemplate> compiled = CompileTemplate(text);
    if (!inUse && text.size() <= KeptTemplateLength) {
        if (kept.size() >= KeptTemplates)
            kept.erase(kept.begin());
        kept.push_back(compiled);
    }
    return compiled;
}

// The evaluation state of one template.
struct TParserInfo {
    TParserState State = TParserState::Normal;
    TCommandKind Condition = TCommandKind::Field;
    // The target field of a calculation (none when its reference names no field).
    std::shared_ptr<const TReference> Target;
    QString Value;
    QString Store1;
    QString Store2;
    qsizetype SkipStart = 0;
    qsizetype ExpressionStart = 0;
};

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

} // namespace

// One evaluation of a TIFFParse's Result: the taken-apart template walked through, handing over to the scanner
// when an inserted value holds commands.
class TTemplateEvaluation
{
public:
    explicit TTemplateEvaluation(TIFFParse &Parse) : P(Parse) {}

    QString Run();

private:
    // Processes one command in the current state; true with Value set when Value is to be inserted at the scan
    // position. Calc is the runner kept for an "ExpEnd" (none: a new one).
    bool Process(const TTemplateCommand &Command, TCalcSlot *Calc, QString &Value);
    // Scans what Pending holds, character by character.
    void Scan(TPendingText &Pending);
    QString ReferenceValue(const TReference &Reference) const;
    QString NamedValue(const TReference &Reference, bool &FormatKept) const;
    QString RunCalculation(const QString &Expression, TCalcSlot *Calc);

    TIFFParse &P;
    // The text scanned so far, with commands already removed and values inserted; recorded positions (skip and
    // expression starts) point into it.
    QString FOutput;
    TParserInfo FInfo;
};

QString TTemplateEvaluation::Run()
{
    const std::shared_ptr<TCompiledTemplate> compiled = CompiledTemplate(P.Result);
    compiled->Busy = true;
    struct TRelease {
        TCompiledTemplate &Compiled;
        ~TRelease() { Compiled.Busy = false; }
    } release{*compiled};
    FOutput.reserve(std::max(compiled->LastSize, compiled->Source.size()) + 16);
    QString value;
    for (TCompiledTemplate::TItem &item : compiled->Items) {
        if (!item.IsCommand) {
            FOutput += item.Text;
            continue;
        }
        if (!Process(item.Command, item.Calc.get(), value))
            continue;
        if (!TPendingText::NeedsScan(value)) {
            FOutput += value;
            continue;
        }
        // The value holds commands of its own: it and the rest of the template are scanned.
        TPendingText pending(compiled->Source, item.End);
        pending.Insert(value, FOutput);
        Scan(pending);
        break;
    }
    if (FInfo.State == TParserState::Skip)
        FOutput.truncate(FInfo.SkipStart);
    compiled->LastSize = FOutput.size();
    return FOutput;
}

void TTemplateEvaluation::Scan(TPendingText &Pending)
{
    qsizetype open = -1;
    QChar ch;
    QString value;
    while (Pending.Next(ch)) {
        if (ch == u'[')
            open = FOutput.size();
        if (ch != u']' || open < 0) {
            FOutput += ch;
            continue;
        }
        const QString text = FOutput.mid(open + 1);
        FOutput.truncate(open);
        open = -1;
        if (Process(ParseCommand(text), nullptr, value))
            Pending.Insert(value, FOutput);
    }
}

bool TTemplateEvaluation::Process(const TTemplateCommand &Command, TCalcSlot *Calc, QString &Value)
{
    const TCommandKind kind = Command.Kind;
    if (FInfo.State != TParserState::Skip && StartsConstruction(kind)) {
        FInfo = TParserInfo();
        FInfo.State = TParserState::WaitField;
        FInfo.Condition = kind;
        return false;
    }
    switch (FInfo.State) {
    case TParserState::Normal:
        if (kind == TCommandKind::Field) {
            Value = ReferenceValue(*Command.Reference);
            P.FBudget.Spend(Value.size());
            return true;
        }
        break;
    case TParserState::WaitField:
        if (kind != TCommandKind::Field) {
            FInfo.State = TParserState::Normal;
        } else if (FInfo.Condition == TCommandKind::Calc) {
            // A calculation tests no value: of its target only a picture reference, whose look-up may fail, is
            // resolved.
            if (Command.Reference->IsPicture)
                FInfo.Value = ReferenceValue(*Command.Reference);
            if (Command.Reference->Valid)
                FInfo.Target = Command.Reference;
            FInfo.State = TParserState::WaitExpressionStart;
        } else {
            FInfo.Value = ReferenceValue(*Command.Reference);
            FInfo.State = FInfo.Condition == TCommandKind::IfBetween ? TParserState::WaitLow : TParserState::WaitValue;
        }
        break;
    case TParserState::WaitLow:
    case TParserState::WaitValue:
        if (kind != TCommandKind::Store) {
            FInfo.State = TParserState::Normal;
        } else if (FInfo.State == TParserState::WaitLow) {
            FInfo.Store1 = Command.StoreText;
            FInfo.State = TParserState::WaitValue;
        } else {
            FInfo.Store2 = Command.StoreText;
            FInfo.State = TParserState::WaitBegin;
        }
        break;
    case TParserState::WaitBegin:
        if (kind == TCommandKind::Begin && !ConditionHolds(FInfo)) {
            FInfo.State = TParserState::Skip;
            FInfo.SkipStart = FOutput.size();
        } else {
            FInfo.State = TParserState::Normal;
        }
        break;
    case TParserState::Skip:
        if (kind == TCommandKind::End) {
            FOutput.truncate(FInfo.SkipStart);
            FInfo.State = TParserState::Normal;
        }
        break;
    case TParserState::WaitExpressionStart:
        FInfo.ExpressionStart = FOutput.size();
        FInfo.State = TParserState::Expression;
        break;
    case TParserState::Expression:
        if (kind == TCommandKind::ExpEnd) {
            const QString expression = FOutput.mid(FInfo.ExpressionStart);
            FOutput.truncate(FInfo.ExpressionStart);
            FOutput += RunCalculation(expression, Calc);
            FInfo.State = TParserState::Normal;
        }
        break;
    }
    return false;
}

QString TTemplateEvaluation::ReferenceValue(const TReference &Reference) const
{
    if (!Reference.Valid)
        return QString();
    bool formatKept = true;
    QString value = NamedValue(Reference, formatKept);
    if (formatKept && Reference.NumberFormat) {
        double number = 0;
        if (!TryTextToFloat(value, u'.', number))
            number = 0;
        value = FormatNumber(Reference.Pattern, number);
    }
    return value;
}

QString TTemplateEvaluation::NamedValue(const TReference &Reference, bool &FormatKept) const
{
    if (Reference.IsValue)
        return P.ValueText;
    const TTemplateRow *row = P.Row;
    if (Reference.IsPicture && row) {
        FormatKept = false;
        const QString list =
            Reference.ImagesField.In(*row) ? Reference.ImagesField.Text(*row) : Reference.PictureField.Text(*row);
        QString value;
        if (!list.trimmed().isEmpty())
            value = GetPictureFileName(Reference.NumberField.Text(*row), Reference.PictureIndex, list, true, true);
        if (value.isEmpty() && !Defaults().NoPictureFile.isEmpty() && QFileInfo(Defaults().NoPictureFile).isFile())
            value = Defaults().NoPictureFile;
        return value;
    }
    if (Reference.IsCellWidth && P.Column)
        return QString::number(P.Column->Width());
    if (Reference.IsCellHeight && P.Grid)
        return QString::number(P.Grid->DefaultRowHeight() - 2);
    if (Reference.IsCursName && row)
        return Reference.RowField.In(*row) ? Reference.RowField.Text(*row) : Defaults().CurrencyName;
    QVariant variable;
    if (!P.Variables.empty() && P.GetVariable(Reference.Name, variable))
        return TemplateValueText(variable);
    if (row && Reference.RowField.In(*row))
        return Reference.RowField.Text(*row);
    if (P.DataSet && Reference.DataSetField.In(*P.DataSet))
        return Reference.DataSetField.Text(*P.DataSet);
    return QString();
}

QString TTemplateEvaluation::RunCalculation(const QString &Expression, TCalcSlot *Calc)
{
    TCalcSlot own;
    TCalcSlot &slot = Calc ? *Calc : own;
    if (slot.Lines.size() != 1 || slot.Lines.front() != Expression)
        slot.Lines = QStringList{Expression};
    TScriptExec &exec = slot.Exec;
    exec.Row = P.Row;
    exec.Budget = &P.FBudget;
    exec.SetScriptSource(slot.Lines);
    const QString text = exec.Run().AsString();
    P.FBudget.Spend(text.size());
    if (P.Row && FInfo.Target)
        FInfo.Target->RowField.SetText(*P.Row, text);
    return text;
}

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
    return FormatNumber(CompileNumberPattern(Pattern), Value);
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
    FBudget = TTextBudget();
    Result = TTemplateEvaluation(*this).Run();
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
    if (Lines == FScriptSource)
        return;
    QString text = Lines.join(u'\n');
    if (text != FSourceText) {
        FScriptSource = Lines;
        FSourceText = std::move(text);
    }
}

TCalcValue TScriptExec::Run()
{
    FLexAn.Row = Row;
    FLexAn.Budget = Budget;
    FLexAn.Source = FSourceText;
    return FLexAn.Execute();
}
