// The report function group: Russian words for numbers, amounts and dates, text stripping, picture paths and the
// call handler with its declared-only functions and file dialogs.
#include "extensions/reportvalue.h"
#include "extensions/ufrxMarloFunc.h"
#include "platform/uExceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// One amount with the words expected from CurrencyToText and from NumberToText. The two differ in
// more than the currency: the first rounds to whole kopecks, the second drops the fraction. So
// 1.999 gives two roubles in one and "Один" in the other. Both leave out a minus sign, as the last
// entry, -21.5, shows. The texts are UTF-8 and have to be converted before they are compared.
struct TWordsCase {
    double Value;
    const char *Currency;
    const char *Number;
};

// Known answers of Russian grammar: one/few/many forms, teens, feminine thousands, the carry of 100 kopecks.
const TWordsCase WordsCases[] = {
    {0, "Ноль рублей 00 копеек", "Ноль"},
    {1, "Один рубль 00 копеек", "Один"},
    {2, "Два рубля 00 копеек", "Два"},
    {5, "Пять рублей 00 копеек", "Пять"},
    {11, "Одиннадцать рублей 00 копеек", "Одиннадцать"},
    {21, "Двадцать один рубль 00 копеек", "Двадцать один"},
    {21.5, "Двадцать один рубль 50 копеек", "Двадцать один"},
    {12.01, "Двенадцать рублей 01 копейка", "Двенадцать"},
    {3.02, "Три рубля 02 копейки", "Три"},
    // four takes the few form, in roubles and in kopecks; 14 stays in the many form, 24 and 34 follow 4
    {4.04, "Четыре рубля 04 копейки", "Четыре"},
    {14.14, "Четырнадцать рублей 14 копеек", "Четырнадцать"},
    {24, "Двадцать четыре рубля 00 копеек", "Двадцать четыре"},
    {34.24, "Тридцать четыре рубля 24 копейки", "Тридцать четыре"},
    {104.34, "Сто четыре рубля 34 копейки", "Сто четыре"},
    {4000, "Четыре тысячи рублей 00 копеек", "Четыре тысячи"},
    {4000000, "Четыре миллиона рублей 00 копеек", "Четыре миллиона"},
    {5.05, "Пять рублей 05 копеек", "Пять"},
    {7.11, "Семь рублей 11 копеек", "Семь"},
    {0.21, "Ноль рублей 21 копейка", "Ноль"},
    {112, "Сто двенадцать рублей 00 копеек", "Сто двенадцать"},
    {113.9, "Сто тринадцать рублей 90 копеек", "Сто тринадцать"},
    {1000, "Одна тысяча рублей 00 копеек", "Одна тысяча"},
    {2000, "Две тысячи рублей 00 копеек", "Две тысячи"},
    {5000, "Пять тысяч рублей 00 копеек", "Пять тысяч"},
    {11000, "Одиннадцать тысяч рублей 00 копеек", "Одиннадцать тысяч"},
    {21001, "Двадцать одна тысяча один рубль 00 копеек", "Двадцать одна тысяча один"},
    {1000000, "Один миллион рублей 00 копеек", "Один миллион"},
    {2500000, "Два миллиона пятьсот тысяч рублей 00 копеек", "Два миллиона пятьсот тысяч"},
    {999999999,
     "Девятьсот девяносто девять миллионов девятьсот девяносто девять тысяч девятьсот девяносто девять "
     "рублей 00 копеек",
     "Девятьсот девяносто девять миллионов девятьсот девяносто девять тысяч девятьсот девяносто девять"},
    {2147483647,
     "Два миллиарда сто сорок семь миллионов четыреста восемьдесят три тысячи шестьсот сорок семь "
     "рублей 00 копеек",
     "Два миллиарда сто сорок семь миллионов четыреста восемьдесят три тысячи шестьсот сорок семь"},
    {1.999, "Два рубля 00 копеек", "Один"},
    {-21.5, "Двадцать один рубль 50 копеек", "Двадцать один"},
};

TEST(ReportWords, AmountsAndNumbersInWords)
{
    // The value is added to each check because the loop runs over the whole table, and a failure
    // would not show otherwise which amount it belongs to.
    for (const TWordsCase &c : WordsCases) {
        EXPECT_EQ(CurrencyToText(c.Value), QString::fromUtf8(c.Currency)) << c.Value;
        EXPECT_EQ(NumberToText(c.Value), QString::fromUtf8(c.Number)) << c.Value;
    }
}

TEST(ReportWords, IntegerWordsEndWithABlankAndLargePowersAreSpelled)
{
    // Zero comes with a capital letter but the other numbers in lower case, so the capital at the
    // start of a full amount is put on by the callers, CurrencyToText and NumberToText. They also
    // have to deal with the blank at the end.
    EXPECT_EQ(IntegerToWords(0), QStringLiteral("Ноль "));
    EXPECT_EQ(IntegerToWords(40), QStringLiteral("сорок "));
    EXPECT_EQ(IntegerToWords(3000000000000LL), QStringLiteral("три триллиона "));
    EXPECT_EQ(IntegerToWords(14000000000000000LL), QStringLiteral("четырнадцать квадриллионов "));
    // The largest named power is the quadrillion, 10 to the 15th, so groups of three digits reach
    // up to 999 quadrillion. This value, 10 to the 18th, still fits a 64-bit integer but has no
    // word, and it is refused instead of being spelled wrongly.
    EXPECT_THROW(IntegerToWords(1000000000000000000LL), EConvertError);
    // 1e30 does not fit a 64-bit integer, and C++ leaves such a conversion undefined, so the
    // amount has to be refused before it is converted.
    EXPECT_THROW(CurrencyToText(1e30), EConvertError);
}

TEST(ReportWords, DatesInWords)
{
    EXPECT_EQ(DateToText(QDate(2020, 3, 5)), QStringLiteral("5 марта 2020 г."));
    EXPECT_EQ(DateToText(QDate(2012, 1, 1)), QStringLiteral("1 января 2012 г."));
    EXPECT_EQ(DateToText(QDate(1999, 12, 31)), QStringLiteral("31 декабря 1999 г."));
    // An invalid date gives an empty text and no error, so a report with an empty date field still
    // prints.
    EXPECT_EQ(DateToText(QDate()), QString());
}

TEST(ReportWords, StripStrTurnsLineBreaksAndTabsIntoBlanksAndDropsOtherControls)
{
    // Every character is replaced on its own: the carriage return and the line feed give two
    // blanks, which are not merged into one.
    EXPECT_EQ(StripStr(QStringLiteral("первая\r\nвторая")), QStringLiteral("первая  вторая"));
    // Tab, form feed and also backspace become blanks, while the characters 0x01 and 0x1f vanish,
    // which leaves "de" joined. The literal is split before the "e" because that letter is a
    // hexadecimal digit and would otherwise be read as part of \x1f.
    EXPECT_EQ(StripStr(QString::fromUtf16(u"a\tb\fc\bd\x01\x1f"
                                          "e")),
              QStringLiteral("a b c de"));
}

TEST(ReportWords, PictureByIndexCountsMissingFilesAndDropsUnsafeNames)
{
    QTemporaryDir folder;
    // The list holds entries parted by semicolons, each a file name, a bar and a second field. The
    // middle name leads out of the folder, so it is dropped before counting: index 2 gives b.jpg,
    // and index 3 is already past the end and gives an empty text. The folder is empty, so a path
    // is returned without the file having to exist.
    const QString pictures = QStringLiteral("a.jpg|00000000000000000000000000000000;../x.jpg|"
                                            "00000000000000000000000000000000;b.jpg|00000000000000000000000000000000");
    EXPECT_EQ(GetProdPictureNameByIndex(pictures, 1, folder.path()), folder.filePath(QStringLiteral("a.jpg")));
    EXPECT_EQ(GetProdPictureNameByIndex(pictures, 2, folder.path()), folder.filePath(QStringLiteral("b.jpg")));
    EXPECT_EQ(GetProdPictureNameByIndex(pictures, 3, folder.path()), QString());
    EXPECT_EQ(GetProdPictureNameByIndex(QStringLiteral("  "), 1, folder.path()), QString());
}

// Stands in for the user: opening is always confirmed with a fixed name and saving is always
// cancelled. SaveFile leaves the file name alone, so a change seen after a cancelled call can only
// come from the call handler.
class TFakeDialogs : public TReportDialogs
{
public:
    bool OpenFile(const QString &Title, const QString &, const QString &, const QString &, QString &FileName) override
    {
        LastTitle = Title;
        FileName = QStringLiteral("/tmp/chosen.csv");
        return true;
    }
    bool SaveFile(const QString &, const QString &, const QString &, const QString &, QString &) override
    {
        return false;
    }
    QString LastTitle;
};

TEST(ReportFunctions, SixteenFunctionsRegisteredInOrderUnderOneCategory)
{
    // Taken by reference, because Find below is compared by address: it has to return a pointer
    // into this very table and not to a copy.
    const auto &functions = TFunctions::Functions();
    // Asserted, since front() and back() must not be called on an empty list.
    ASSERT_EQ(functions.size(), 16u);
    EXPECT_EQ(functions.front().Name, QStringLiteral("CurrencyToText"));
    EXPECT_EQ(functions.back().Name, QStringLiteral("GetProductsSQL"));
    for (const TReportFunctionInfo &info : functions) {
        EXPECT_EQ(info.Category, QStringLiteral("Специализированные"));
        EXPECT_TRUE(info.Declaration.contains(info.Name)) << info.Name.toStdString();
    }
    EXPECT_EQ(TFunctions::Find(QStringLiteral("currencytotext")), &functions.front());
    EXPECT_EQ(TFunctions::Find(QStringLiteral("Nothing")), nullptr);
}

TEST(ReportFunctions, CallHandlerByNameInAnyCase)
{
    TFunctions functions;
    // The parameters need a named variable, because CallMethod can write back into them, as the
    // file dialogs do.
    QVariantList params{21.5};
    EXPECT_EQ(functions.CallMethod(QStringLiteral("CURRENCYTOTEXT"), params).toString(),
              QStringLiteral("Двадцать один рубль 50 копеек"));
    // A date given as text is read with the day first, so 05.03 is the fifth of March.
    params = {QStringLiteral("05.03.2020")};
    EXPECT_EQ(functions.CallMethod(QStringLiteral("DateToText"), params).toString(), QStringLiteral("5 марта 2020 г."));
    params = {QStringLiteral("abc")};
    // The conversion error has to pass through the call handler unchanged, not turn into an empty
    // result.
    EXPECT_THROW(functions.CallMethod(QStringLiteral("NumberToText"), params), EConvertError);
}

TEST(ReportFunctions, DeclaredOnlyFunctionsGiveIntegerZeroAndDoNothing)
{
    TFunctions functions;
    for (const char *name :
         {"GetIni", "SetIni", "ExecAndWait", "GetFIOPadegR", "GetAppointmentPadegR", "GetProductsSQL"}) {
        // All six get the same parameters, whatever they declare, as the answer must not depend on
        // them.
        QVariantList params{QStringLiteral("/bin/touch"), QStringLiteral("/tmp/x"), 1};
        const QVariant result = functions.CallMethod(QString::fromLatin1(name), params);
        // The type is checked apart from the value, because toLongLong() also gives 0 for an empty
        // variant or for a text that is no number.
        EXPECT_TRUE(IsReportInteger(result)) << name;
        EXPECT_EQ(result.toLongLong(), 0) << name;
    }
    QVariantList params{QStringLiteral("Иванов Иван Иванович")};
    // This one answers with an empty text and not with 0, so an expression that prints it shows
    // nothing.
    EXPECT_EQ(functions.CallMethod(QStringLiteral("GetFIOShort"), params), QVariant(QString()));
}

TEST(ReportFunctions, FileDialogsFillTheFileNameOnlyWhenConfirmed)
{
    TFunctions functions;
    QVariantList params{QStringLiteral("Файл"), QStringLiteral("CSV|*.csv"), QString(), QStringLiteral("csv"),
                        QStringLiteral("start.csv")};
    // Until Dialogs is set there is nobody to ask, and the call answers as if the user had
    // cancelled.
    EXPECT_EQ(functions.CallMethod(QStringLiteral("OpenDialogExecute"), params), QVariant(false));
    TFakeDialogs dialogs;
    functions.Dialogs = &dialogs;
    EXPECT_EQ(functions.CallMethod(QStringLiteral("OpenDialogExecute"), params), QVariant(true));
    // The fifth parameter is both input and output: it goes in as the suggested name and comes
    // back as the chosen one.
    EXPECT_EQ(params[4].toString(), QStringLiteral("/tmp/chosen.csv"));
    EXPECT_EQ(dialogs.LastTitle, QStringLiteral("Файл"));
    // The confirmed call above has replaced the name, so it is set again before the cancelled one.
    params[4] = QStringLiteral("start.csv");
    EXPECT_EQ(functions.CallMethod(QStringLiteral("SaveDialogExecute"), params), QVariant(false));
    EXPECT_EQ(params[4].toString(), QStringLiteral("start.csv"));
}

TEST(ReportValues, NumbersDatesAndTexts)
{
    // A decimal comma and blanks around the number are accepted, but other text after it is an
    // error, as "12 шт" shows below.
    EXPECT_DOUBLE_EQ(ReportValueToFloat(QStringLiteral(" 12,5 ")), 12.5);
    EXPECT_DOUBLE_EQ(ReportValueToFloat(QVariant()), 0);
    EXPECT_THROW(ReportValueToFloat(QStringLiteral("12 шт")), EConvertError);
    // A number counts days from 30 December 1899, with the time of day as the fraction: 43895 is 5
    // March 2020 and .5 is noon.
    EXPECT_EQ(ReportValueToDateTime(43895.5), QDateTime(QDate(2020, 3, 5), QTime(12, 0)));
    EXPECT_EQ(ReportValueToDateTime(QStringLiteral("2020-03-05")).date(), QDate(2020, 3, 5));
    EXPECT_THROW(ReportValueToDateTime(QStringLiteral("вчера")), EConvertError);
    // In binary the sum is 0.30000000000000004; the text must not show that remainder.
    EXPECT_EQ(ReportValueToText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(ReportValueToText(QDate(2020, 3, 5)), QStringLiteral("05.03.2020"));
    EXPECT_EQ(ReportValueToText(true), QStringLiteral("True"));
}

} // namespace
