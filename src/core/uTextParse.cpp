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
