// Small locale-independent text parsing: trimming and numbers with either decimal separator.
#include "core/uTextParse.h"

#include <QRegularExpression>
#include <charconv>

namespace
{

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
    static const QRegularExpression Number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    QString Trimmed = TrimControls(Text);
    if (Separator != QLatin1Char('.')) {
        if (Trimmed.contains(QLatin1Char('.')))
            return false;
        Trimmed.replace(Separator, QLatin1Char('.'));
    }
    if (!Number.match(Trimmed).hasMatch())
        return false;
    const QByteArray Ascii = Trimmed.toLatin1(); // only ASCII passed the pattern
    const char *Begin = Ascii.constData() + (Ascii.startsWith('+') ? 1 : 0);
    const char *End = Ascii.constData() + Ascii.size();
    double Result = 0;
    const auto [Ptr, Error] = std::from_chars(Begin, End, Result);
    if (Error != std::errc() || Ptr != End)
        return false;
    Value = Result;
    return true;
}

double StrToFloatAnySeparator(const QString &Text)
{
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

QStringList SplitDelimitedText(const QString &Text, QChar Delimiter, QChar Quote)
{
    QStringList Entries;
    const qsizetype Size = Text.size();
    qsizetype I = 0;
    bool NotFirst = false;
    while (I < Size) {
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
            Entries << QString();
        }
        while (I < Size && Text[I].unicode() <= ' ')
            ++I;
        NotFirst = true;
    }
    return Entries;
}
