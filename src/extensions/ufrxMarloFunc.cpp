// The report function group "Специализированные": Russian number words, amounts and dates in words, text stripping,
// picture paths, file existence and the file dialogs.
#include "extensions/ufrxMarloFunc.h"

#include "core/FilesUpdatePro.h"
#include "extensions/reportvalue.h"
#include "platform/uExceptions.h"
#include "platform/uPlatform.h"

#include <QFileInfo>
#include <array>
#include <cmath>

namespace
{

using TWords = std::array<const char16_t *, 10>;

// In the word tables the index is the digit and index 0 is empty, so a zero digit adds nothing.
// Each word carries its own trailing space, so the parts can be joined without separators.
const TWords UnitsMasculine = {u"",      u"один ",  u"два ",  u"три ",    u"четыре ",
                               u"пять ", u"шесть ", u"семь ", u"восемь ", u"девять "};
// Differs from the masculine table only in one and two; it is needed for thousands, which are
// feminine in Russian.
const TWords UnitsFeminine = {u"",      u"одна ",  u"две ",  u"три ",    u"четыре ",
                              u"пять ", u"шесть ", u"семь ", u"восемь ", u"девять "};
// Indexed by the last digit, so 11 is at index 1. Ten itself is not here but in Tens, which is why
// index 0 is never read.
const TWords Teens = {u"",
                      u"одиннадцать ",
                      u"двенадцать ",
                      u"тринадцать ",
                      u"четырнадцать ",
                      u"пятнадцать ",
                      u"шестнадцать ",
                      u"семнадцать ",
                      u"восемнадцать ",
                      u"девятнадцать "};
const TWords Tens = {u"",           u"десять ",     u"двадцать ",  u"тридцать ",    u"сорок ",
                     u"пятьдесят ", u"шестьдесят ", u"семьдесят ", u"восемьдесят ", u"девяносто "};
const TWords Hundreds = {u"",         u"сто ",      u"двести ",  u"триста ",    u"четыреста ",
                         u"пятьсот ", u"шестьсот ", u"семьсот ", u"восемьсот ", u"девятьсот "};

// The unit word of a group by the group's last digit (index 0 also for 11 to 19).
TWords PowerWords(const char16_t *many, const char16_t *one, const char16_t *few)
{
    // Digit 1 takes the singular, 2 to 4 the few form, and 0 and 5 to 9 the many form: 21 тысяча,
    // 23 тысячи, 25 тысяч.
    return {many, one, few, few, few, many, many, many, many, many};
}

// One group of three digits: the value of its lowest digit, the word that follows it and the
// gender its units take.
struct TPower {
    qint64 Value;
    TWords Words;
    bool Feminine;
};

// Ordered from the largest group down, as IntegerToWords divides by each in turn and passes on the
// remainder. The last entry, for the units, has no words; GroupWords must not read them.
const std::array<TPower, 6> &Powers()
{
    static const std::array<TPower, 6> powers = {{
        {1000000000000000LL, PowerWords(u"квадриллионов ", u"квадриллион ", u"квадриллиона "), false},
        {1000000000000LL, PowerWords(u"триллионов ", u"триллион ", u"триллиона "), false},
        {1000000000LL, PowerWords(u"миллиардов ", u"миллиард ", u"миллиарда "), false},
        {1000000LL, PowerWords(u"миллионов ", u"миллион ", u"миллиона "), false},
        {1000LL, PowerWords(u"тысяч ", u"тысяча ", u"тысячи "), true},
        {1LL, TWords{}, false},
    }};
    return powers;
}

// Group must be 1 to 999, since its hundreds digit is used directly as a table index. For 112
// thousand the result is "сто двенадцать тысяч ".
QString GroupWords(int Group, const TPower &Power)
{
    const int hundreds = Group / 100;
    const int tens = Group % 100 / 10;
    const int units = Group % 10;
    QString text = QString::fromUtf16(Hundreds[hundreds]);
    // Only 11 to 19 have a word of their own; 10 has the units digit 0 and goes through Tens like
    // the other round tens.
    if (tens == 1 && units > 0)
        text += QString::fromUtf16(Teens[units]);
    else {
        text += QString::fromUtf16(Tens[tens]);
        text += QString::fromUtf16(Power.Feminine ? UnitsFeminine[units] : UnitsMasculine[units]);
    }
    // The units group has null word pointers, so this test also keeps them from being read.
    if (Power.Value > 1) {
        const int teen = Group % 100;
        // 11 to 19 take the many form whatever their last digit: 12 gives "тысяч", while 22 gives
        // "тысячи".
        text += QString::fromUtf16(Power.Words[teen >= 11 && teen <= 19 ? 0 : units]);
    }
    return text;
}

QString Capitalised(QString Text)
{
    // Guards the access to the first character, which an empty text does not have.
    if (!Text.isEmpty())
        Text[0] = Text[0].toUpper();
    return Text;
}

// The form of a counted word by the last two digits of the count: one, two to four, or many.
QString CountedWord(qint64 Count, const char *One, const char *Few, const char *Many)
{
    const qint64 last = Count % 10;
    // The tens digit is tested first, because 11 to 14 would otherwise match the last-digit tests
    // below: 11 копеек, but 21 копейка.
    if (Count % 100 / 10 == 1)
        return QString::fromUtf8(Many);
    if (last == 1)
        return QString::fromUtf8(One);
    if (last >= 2 && last <= 4)
        return QString::fromUtf8(Few);
    return QString::fromUtf8(Many);
}

// Drops the sign and the fraction, so both 5.7 and -5.7 give 5.
qint64 WholeRoubles(double Value)
{
    const double whole = std::trunc(std::fabs(Value));
    // Written as a negated "less than" so that NaN, for which every comparison is false, is
    // refused too. The bound also keeps the conversion to qint64 within range and agrees with the
    // one in IntegerToWords.
    if (!(whole < 1e18))
        throw EConvertError(QStringLiteral("Число %1 слишком велико для записи прописью").arg(Value, 0, 'g', 17));
    return static_cast<qint64>(whole);
}

QString Argument(const QVariantList &Params, int Index)
{
    // A missing argument reads as an empty text, so report calls with too few arguments do not
    // reach past the list.
    return Index < Params.size() ? ReportValueToText(Params[Index]) : QString();
}

QVariant ArgumentValue(const QVariantList &Params, int Index)
{
    // A missing argument becomes an invalid QVariant, which is left to the ReportValueTo functions
    // to convert.
    return Index < Params.size() ? Params[Index] : QVariant();
}

} // namespace

QString IntegerToWords(qint64 Value)
{
    // Zero needs its own answer, since the loop below skips empty groups and would return an empty
    // text.
    if (Value == 0)
        return QStringLiteral("Ноль ");
    // Below this bound the first group is at most 999, as GroupWords requires. The check also
    // comes before the negation, which would overflow for the smallest qint64.
    if (Value <= -1000000000000000000LL || Value >= 1000000000000000000LL)
        throw EConvertError(QStringLiteral("Число %1 слишком велико для записи прописью").arg(Value));
    qint64 rest = Value < 0 ? -Value : Value;
    QString text;
    for (const TPower &power : Powers()) {
        const qint64 group = rest / power.Value;
        // An empty group is left out together with its word: 1000005 becomes "один миллион пять ",
        // with no mention of thousands.
        if (group > 0)
            text += GroupWords(static_cast<int>(group), power);
        rest %= power.Value;
    }
    // The trailing space of the last word stays; CurrencyToText relies on it as a separator and
    // NumberToText trims it.
    return text;
}

QString CurrencyToText(double Value)
{
    qint64 roubles = WholeRoubles(Value);
    // Taken from the magnitude, so that a negative amount gives positive kopecks.
    const double fraction = std::fabs(Value) - std::trunc(std::fabs(Value));
    qint64 kopecks = static_cast<qint64>(std::nearbyint(fraction * 100));
    // Rounding can fill up a whole rouble: 2.999 gives 2 roubles and 100 kopecks, which become 3
    // and 0, so the text is "Три рубля 00 копеек". The carry has to happen before the words are
    // made, since it may change the form of the rouble word.
    if (kopecks >= 100) {
        roubles += 1;
        kopecks -= 100;
    }
    // Kopecks are written as two digits, padded with a zero: 21.05 gives "Двадцать один рубль 05
    // копеек". No space is added after the number words because they end with one.
    return Capitalised(IntegerToWords(roubles)) + CountedWord(roubles, "рубль", "рубля", "рублей") + u' ' +
           QStringLiteral("%1").arg(kopecks, 2, 10, QLatin1Char('0')) + u' ' +
           CountedWord(kopecks, "копейка", "копейки", "копеек");
}

QString NumberToText(double Value)
{
    // The fraction is cut off, not rounded: 21.9 gives "Двадцать один".
    return Capitalised(IntegerToWords(WholeRoubles(Value))).trimmed();
}

QString DateToText(const QDate &Value)
{
    // The names are in the genitive, as a date needs them, with January at index 0.
    static const char *const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                         "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    // Must come before the month lookup: an invalid date has month 0, which would index before the
    // start of the table.
    if (!Value.isValid())
        return QString();
    return QStringLiteral("%1 %2 %3 г.")
        .arg(Value.day())
        .arg(QString::fromUtf8(months[Value.month() - 1]))
        .arg(Value.year());
}

QString StripStr(const QString &Text)
{
    QString result;
    result.reserve(Text.size());
    for (const QChar ch : Text) {
        const char16_t code = ch.unicode();
        // Backspace, tab, line feed, form feed and carriage return each become one space, so a
        // line end of two characters gives two spaces. Other control characters below 32 are
        // dropped.
        if (code == 8 || code == 9 || code == 10 || code == 12 || code == 13)
            result += u' ';
        else if (code >= 32)
            result += ch;
    }
    return result;
}

QString GetProdPictureNameByIndex(const QString &Pictures, int Index, const QString &PictureFolder)
{
    // Index counts from 1, so 0 and negative values give an empty name, as does an index past the
    // end of the list.
    if (Pictures.trimmed().isEmpty() || Index < 1)
        return QString();
    const QStringList names = PictureListNames(Pictures, PictureFolder, false);
    if (Index > names.size())
        return QString();
    return PathJoin(PictureFolder, names[Index - 1]);
}

const std::vector<TReportFunctionInfo> &TFunctions::Functions()
{
    // Declared before the table because the table's entries are built from it.
    static const QString category = QStringLiteral("Специализированные");
    // The number after each description equals the number of parameters in the declaration. The
    // extra 4 of the two dialogs is the position, from 0, of their var parameter FileName, the
    // same one CallMethod writes back; keep these in step when a declaration changes.
    static const std::vector<TReportFunctionInfo> functions = {
        {QStringLiteral("CurrencyToText"), QStringLiteral("function CurrencyToText(Value: Double): String;"), category,
         QStringLiteral("Функция превращает числовое значение в сумму прописью (с руб. и коп.)"), 1},
        {QStringLiteral("NumberToText"), QStringLiteral("function NumberToText(Value: Double): String;"), category,
         QStringLiteral("Функция превращает числовое значение в число записанное прописью"), 1},
        {QStringLiteral("DateToText"), QStringLiteral("function DateToText(Value:TDateTime):String;"), category,
         QStringLiteral("Функция превращает дату \"01.01.2012\" в \"1 января 2012 г.\""), 1},
        {QStringLiteral("GetFIOPadegR"), QStringLiteral("function GetFIOPadegR(FIO:String):String;"), category,
         QStringLiteral("Склоняет полное ФИО в родительный падеж."), 1},
        {QStringLiteral("GetFIOShort"), QStringLiteral("function GetFIOShort(FIO:String):String;"), category,
         QStringLiteral("Преобразут полное ФИО в краткое (Иванов И. И.)"), 1},
        {QStringLiteral("GetAppointmentPadegR"), QStringLiteral("function GetAppointmentPadegR(Value:String):String;"),
         category, QStringLiteral("Склоняет должность в родительный падеж"), 1},
        {QStringLiteral("StripStr"), QStringLiteral("function StripStr(ws : string): string;"), category,
         QStringLiteral("Преобразует текст с параграфами в строку"), 1},
        {QStringLiteral("RichViewExToText"),
         QStringLiteral("function RichViewExToText(aFileName : String; aMaxLength : Integer) : String;"), category,
         QStringLiteral("Сохраняет описание товара в текст с сохранением параграфов"), 2},
        {QStringLiteral("GetProdPictureNameByIndex"),
         QStringLiteral("function GetProdPictureNameByIndex(aPictures : String; aIndex : Integer) : String;"), category,
         QStringLiteral("Функция возвращает строку с путем и именем файла картинки товара по заданному порядковому "
                        "индексу."),
         2},
        {QStringLiteral("FileExists"), QStringLiteral("function FileExists(const FileName: string): Boolean;"),
         category, QStringLiteral("Позвращает True если файл существует."), 1},
        {QStringLiteral("ExecAndWait"),
         QStringLiteral("function ExecAndWait(const FileName, Params: ShortString; const WinState: Word): boolean;"),
         category, QStringLiteral(" Запуск программы с ожиданием её выполнения"), 3},
        {QStringLiteral("GetIni"),
         QStringLiteral("function GetIni(const SectionName, ParamName, DefValue: String): String;"), category,
         QStringLiteral("Возвращает значение параметра пользовательских настроек"), 3},
        {QStringLiteral("SetIni"),
         QStringLiteral("procedure SetIni(const SectionName, ParamName: String; Value: String);"), category,
         QStringLiteral("Сохраняет значение параметра пользовательских настроек"), 3},
        {QStringLiteral("OpenDialogExecute"),
         QStringLiteral("function OpenDialogExecute(Title, Filter, InitialDir, DefaultExt : String; var FileName : "
                        "String) : Boolean;"),
         category, QStringLiteral("Вызов диалога открытия файла"), 5, 4},
        {QStringLiteral("SaveDialogExecute"),
         QStringLiteral("function SaveDialogExecute(Title, Filter, InitialDir, DefaultExt : String; var FileName : "
                        "String) : Boolean;"),
         category, QStringLiteral("Вызов диалога сохранения файла"), 5, 4},
        {QStringLiteral("GetProductsSQL"), QStringLiteral("function GetProductsSQL : String;"), category,
         QStringLiteral("Возвращает запрос на выборку товаров с учетом скидок клиента"), 0},
    };
    return functions;
}

// The pointer leads into the static table, so it stays valid while the program runs and must not
// be deleted. Null means that the name is unknown.
const TReportFunctionInfo *TFunctions::Find(const QString &Name)
{
    for (const TReportFunctionInfo &info : Functions())
        if (info.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return &info;
    return nullptr;
}

// Params is changed only by the file dialogs, which return the chosen name through it. Names are
// compared without regard to case, as in Find.
QVariant TFunctions::CallMethod(const QString &MethodName, QVariantList &Params) const
{
    // The answer for a name that matches no branch below.
    QVariant result = qint64(0);
    const auto is = [&](const char *name) { return MethodName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("CurrencyToText"))
        result = CurrencyToText(ReportValueToFloat(ArgumentValue(Params, 0)));
    else if (is("NumberToText"))
        result = NumberToText(ReportValueToFloat(ArgumentValue(Params, 0)));
    else if (is("DateToText"))
        result = DateToText(ReportValueToDateTime(ArgumentValue(Params, 0)).date());
    else if (is("GetFIOShort") || is("RichViewExToText"))
        result = QString();
    else if (is("StripStr"))
        result = StripStr(Argument(Params, 0));
    else if (is("GetProdPictureNameByIndex")) {
        // Read as 64 bits and checked before the narrowing to int, so a huge number cannot wrap
        // round to a valid index. Anything outside 1 to 99999 is passed as 0, which gives an empty
        // name.
        const qint64 index = ReportValueToInteger(ArgumentValue(Params, 1));
        result =
            GetProdPictureNameByIndex(Argument(Params, 0), index > 0 && index < 100000 ? int(index) : 0, PictureFolder);
    } else if (is("FileExists")) {
        const QString name = Argument(Params, 0);
        // An empty name is answered with false without asking the file system.
        result = !name.isEmpty() && QFileInfo::exists(name);
    } else if (is("OpenDialogExecute") || is("SaveDialogExecute")) {
        // The name passed in goes to the dialog as its starting value and comes back as the chosen
        // one.
        QString fileName = Argument(Params, 4);
        bool chosen = false;
        // Without a dialog provider the call behaves as if the user had cancelled: false, with the
        // argument unchanged.
        if (Dialogs) {
            if (is("OpenDialogExecute"))
                chosen = Dialogs->OpenFile(Argument(Params, 0), Argument(Params, 1), Argument(Params, 2),
                                           Argument(Params, 3), fileName);
            else
                chosen = Dialogs->SaveFile(Argument(Params, 0), Argument(Params, 1), Argument(Params, 2),
                                           Argument(Params, 3), fileName);
        }
        // The caller's variable is replaced only after a choice, and only if the fifth argument
        // was really passed.
        if (chosen && Params.size() > 4)
            Params[4] = fileName;
        result = chosen;
    }
    return result;
}
