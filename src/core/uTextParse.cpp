// Small locale-independent text parsing: trimming and numbers with either decimal separator.
#include "core/uTextParse.h"

#include <QRegularExpression>
#include <charconv>

QString TrimControls(QStringView Text)
{
    qsizetype First = 0, Last = Text.size();
    while (First < Last && Text[First].unicode() <= ' ')
        ++First;
    while (Last > First && Text[Last - 1].unicode() <= ' ')
        --Last;
    return Text.mid(First, Last - First).toString();
}

double StrToFloatAnySeparator(const QString &Text)
{
    static const QRegularExpression Number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    QString Trimmed = TrimControls(Text);
    if (Trimmed.contains(QLatin1Char(','))) {
        if (Trimmed.contains(QLatin1Char('.')))
            return 0;
        Trimmed.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    if (!Number.match(Trimmed).hasMatch())
        return 0;
    const QByteArray Ascii = Trimmed.toLatin1(); // only ASCII passed the pattern
    const char *Begin = Ascii.constData() + (Ascii.startsWith('+') ? 1 : 0);
    const char *End = Ascii.constData() + Ascii.size();
    double Value = 0;
    const auto [Ptr, Error] = std::from_chars(Begin, End, Value);
    return Error == std::errc() && Ptr == End ? Value : 0;
}
