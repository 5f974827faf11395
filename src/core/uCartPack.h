// What the add-to-cart dialog computes without drawing: the pack sizes of a product's pack text, whether a quantity
// fits them, and the quantity the user typed read strictly (whole numbers only, within the spin range).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The entries of a pack text ("6/12") that read as numbers, in their order; other entries are dropped.
QStringList PackEntries(const QString &PackText);
// True when the pack panel is offered: two or more entries, or one entry other than "1".
bool PacksOffered(const QStringList &Entries);
// The size of a pack entry: the entry as a whole number, 1 when it is not one or not above 0.
qint64 PackSize(const QString &Entry);
// A quantity fits the packs when it is 0, or positive and either no pack exists or an exact multiple of at least one
// pack size. A negative quantity never fits.
bool QuantityFitsPacks(qint64 Quantity, const QStringList &Entries);

// The largest quantity a line may hold.
inline constexpr qint64 MaxLineQuantity = 2147483647;
// The quantity typed as Text: a whole number from 0 to Max (blanks around it allowed); nothing for an empty text,
// a fraction, a sign, letters or a number beyond Max.
std::optional<qint64> ReadQuantityText(const QString &Text, qint64 Max = MaxLineQuantity);
