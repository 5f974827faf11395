// Pack sizes and quantities of the add-to-cart dialog.
#include "core/uCartPack.h"

#include "core/uTextParse.h"

// Pack text is cut at slashes into trimmed entries that read as numbers, and these stay text until
// a quantity is tested against them. PackSize turns an entry into a divisor of at least 1, so the
// modulo in QuantityFitsPacks cannot divide by zero. Typed quantities are read separately, without
// regard to packs.
QStringList PackEntries(const QString &PackText)
{
    QStringList Entries;
    for (const QString &Part : PackText.split(QLatin1Char('/'))) {
        const QString Entry = Part.trimmed();
        double Value = 0;
        if (TryTextToFloat(Entry, NumberSeparatorOf(Entry), Value))
            Entries << Entry;
    }
    return Entries;
}

bool PacksOffered(const QStringList &Entries)
{
    return Entries.size() >= 2 || (Entries.size() == 1 && Entries.first() != QLatin1String("1"));
}

qint64 PackSize(const QString &Entry)
{
    bool Ok = false;
    const qint64 Size = Entry.trimmed().toLongLong(&Ok);
    return Ok && Size > 0 ? Size : 1;
}

bool QuantityFitsPacks(qint64 Quantity, const QStringList &Entries)
{
    if (Quantity < 0)
        return false;
    if (Quantity == 0 || Entries.isEmpty())
        return true;
    for (const QString &Entry : Entries)
        if (Quantity % PackSize(Entry) == 0)
            return true;
    return false;
}

std::optional<qint64> ReadQuantityText(const QString &Text, qint64 Max)
{
    const QString Trimmed = Text.trimmed();
    if (Trimmed.isEmpty() || Trimmed.size() > 19)
        return std::nullopt;
    // Checked by character because toLongLong alone would also accept a sign, as in "+5".
    for (QChar C : Trimmed)
        if (C < QLatin1Char('0') || C > QLatin1Char('9'))
            return std::nullopt;
    // Nineteen digits can still exceed qint64, so Ok has to be tested too.
    bool Ok = false;
    const qint64 Value = Trimmed.toLongLong(&Ok);
    if (!Ok || Value > Max)
        return std::nullopt;
    return Value;
}
