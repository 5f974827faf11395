// Pick-list entries, lookups and the matching of typed words.
#include "controls/upicklist.h"

// Matching compares upper case with upper case: each entry's copy is renewed here with its text,
// and PickListSearchWords prepares the typed words that PickListItemMatches looks for in that
// copy.
void TPickListItem::SetDisplayText(const QString &Value)
{
    FDisplayText = Value;
    FDisplayTextUpper = Value.toUpper();
}

QString TPickListItem::DisplayName() const
{
    return FDisplayText.isEmpty() ? QStringLiteral("TPickListItem") : FDisplayText;
}

TPickListItem &TPickList::Add()
{
    // Each entry is its own heap object, so the returned reference survives growth of the vector
    // and ends with Clear.
    return *FItems.emplace_back(std::make_unique<TPickListItem>());
}

TPickListItem &TPickList::Add(const QString &StoreValue, const QString &DisplayText, const QString &PickListText)
{
    TPickListItem &item = Add();
    item.SetStoreValue(StoreValue);
    item.SetDisplayText(DisplayText);
    item.SetPickListText(PickListText);
    return item;
}

int TPickList::IndexOf(const QString &Text, TPickListLookup Mode) const
{
    for (int i = 0; i < Count(); ++i) {
        const TPickListItem &item = Items(i);
        // All three getters return references, so no string is copied per entry.
        const QString &value = Mode == TPickListLookup::StoreValue    ? item.StoreValue()
                               : Mode == TPickListLookup::DisplayText ? item.DisplayText()
                                                                      : item.PickListText();
        if (value == Text)
            return i;
    }
    return -1;
}

QStringList PickListSearchWords(const QString &SearchText)
{
    // " red  Fox" gives "RED" and "FOX"; blanks alone give an empty list.
    return SearchText.toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool PickListItemMatches(const TPickListItem &Item, const QString &SearchText, const QStringList &Words,
                         bool SingleWord)
{
    if (SearchText.isEmpty())
        return true;
    if (SingleWord)
        return Item.DisplayTextUpper().startsWith(SearchText.toUpper());
    // Order and word boundaries do not matter: "FO" and "RED" both occur in "RED FOX". An empty
    // list passes.
    for (const QString &word : Words)
        if (!Item.DisplayTextUpper().contains(word))
            return false;
    return true;
}
