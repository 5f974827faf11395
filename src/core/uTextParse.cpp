// Small locale-independent text parsing: trimming and numbers with either decimal separator.
#include "core/uTextParse.h"

#include <charconv>
#include <string>

namespace
{

// Trimming and number reading work on views and share this one test, so both agree on what counts
// as a blank. StrToFloatAnySeparator picks the separator and passes it to TryTextToFloat, which
// checks the syntax itself and leaves only the conversion to std::from_chars. SameTextAscii and
// SplitDelimitedText stand apart and keep no state either.
bool IsTrimmed(QChar C, TTrimSet Set)
{
    return C.unicode() <= ' ' || (Set == TTrimSet::UnicodeSpaces && C.isSpace());
}

} // namespace

QString TrimControls(QStringView Text, TTrimSet Set)
{
    qsizetype First = 0, Last = Text.size();
    while (First < Last && IsTrimmed(Text[First], Set))
        ++First;
    // The bound is First, not 0, so a text of blanks alone ends with First equal to Last and gives
    // an empty result.
    while (Last > First && IsTrimmed(Text[Last - 1], Set))
        --Last;
    return Text.mid(First, Last - First).toString();
}

QChar NumberSeparatorOf(QStringView Text)
{
    return Text.contains(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char('.');
}

bool TryTextToFloat(QStringView Text, QChar Separator, double &Value)
{
    qsizetype First = 0, Last = Text.size();
    while (First < Last && IsTrimmed(Text[First], TTrimSet::Controls))
        ++First;
    while (Last > First && IsTrimmed(Text[Last - 1], TTrimSet::Controls))
        --Last;
    const QStringView Number = Text.mid(First, Last - First);
    if (Separator != QLatin1Char('.') && Number.contains(QLatin1Char('.')))
        return false;
    // The number is checked while its ASCII form (with "." as separator and no "+") is written for std::from_chars.
    char Small[64];
    std::string Large;
    char *Ascii = Small;
    // Each character read writes at most one character, so the length of Number is enough room. Up
    // to 63 characters fit in Small; longer texts use Large.
    if (Number.size() >= qsizetype(sizeof Small)) {
        Large.resize(std::size_t(Number.size()));
        Ascii = Large.data();
    }
    char *Out = Ascii;
    qsizetype I = 0;
    const qsizetype Size = Number.size();
    auto Digits = [&] {
        const qsizetype Start = I;
        while (I < Size && Number[I] >= QLatin1Char('0') && Number[I] <= QLatin1Char('9'))
            *Out++ = char(Number[I++].unicode());
        return I - Start;
    };
    auto Sign = [&] {
        if (I < Size && (Number[I] == QLatin1Char('+') || Number[I] == QLatin1Char('-'))) {
            // std::from_chars takes a leading minus but refuses a leading plus, so a plus is
            // passed over without being written.
            if (Number[I] == QLatin1Char('-'))
                *Out++ = '-';
            ++I;
        }
    };
    Sign();
    qsizetype Count = Digits();
    if (I < Size && Number[I] == Separator) {
        *Out++ = '.';
        ++I;
        Count += Digits();
    }
    // Digits on one side of the separator are enough: "5." and ".5" pass, while "." and "-" stop
    // here.
    if (Count == 0)
        return false;
    if (I < Size && (Number[I] == QLatin1Char('e') || Number[I] == QLatin1Char('E'))) {
        *Out++ = 'e';
        ++I;
        Sign();
        // An exponent mark without digits, as in "1e", makes the whole text invalid instead of
        // being read as 1.
        if (Digits() == 0)
            return false;
    }
    // Whatever is left over, such as the second separator in "1.2.3" or a blank inside the number,
    // rejects the text.
    if (I != Size)
        return false;
    double Result = 0;
    const auto [Ptr, Error] = std::from_chars(Ascii, Out, Result);
    if (Error != std::errc() || Ptr != Out)
        return false;
    Value = Result;
    return true;
}

double StrToFloatAnySeparator(const QString &Text)
{
    // A result of 0 can mean either the number 0 or an unreadable text; TryTextToFloat tells the
    // two apart.
    double Value = 0;
    return TryTextToFloat(Text, NumberSeparatorOf(Text), Value) ? Value : 0;
}

bool SameTextAscii(QStringView A, QStringView B)
{
    if (A.size() != B.size())
        return false;
    auto Lower = [](QChar C) { return (C >= u'A' && C <= u'Z') ? QChar(C.unicode() + 32) : C; };
    for (qsizetype i = 0; i < A.size(); ++i)
        if (Lower(A[i]) != Lower(B[i]))
            return false;
    return true;
}

// With "," and a double quote, the text a,"b,c" d gives the three entries a, b,c and d: the blank
// after the closing quote separates just as the comma does.
QStringList SplitDelimitedText(const QString &Text, QChar Delimiter, QChar Quote)
{
    QStringList Entries;
    const qsizetype Size = Text.size();
    qsizetype I = 0;
    bool NotFirst = false;
    while (I < Size) {
        // Only one delimiter is consumed per entry, so "a,,b" gives a, an empty entry and b.
        // Before the first entry none is consumed, so ",a" starts with an empty entry.
        if (NotFirst && Text[I] == Delimiter)
            ++I;
        while (I < Size && Text[I].unicode() <= ' ')
            ++I;
        if (I < Size && Text[I] == Quote) {
            QString Entry;
            qsizetype J = I + 1;
            for (; J < Size; ++J) {
                if (Text[J] == Quote) {
                    if (J + 1 < Size && Text[J + 1] == Quote)
                        ++J; // a doubled quote stands for one
                    else
                        break;
                }
                Entry += Text[J];
            }
            Entries << Entry;
            I = J + 1; // past the closing quote (or the end of an unterminated entry)
        } else if (I < Size) {
            qsizetype J = I;
            while (J < Size && Text[J].unicode() > ' ' && Text[J] != Delimiter)
                ++J;
            Entries << Text.mid(I, J - I);
            I = J;
        } else if (NotFirst) {
            // A delimiter at the very end, as in "a,", still opens an entry, which is empty. A
            // text of blanks alone gives no entries.
            Entries << QString();
        }
        while (I < Size && Text[I].unicode() <= ' ')
            ++I;
        NotFirst = true;
    }
    return Entries;
}
