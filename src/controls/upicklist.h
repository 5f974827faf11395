// The entries a pick-list edit offers: a value to store, a mini-HTML text to show and a further text for lookups;
// and the rules by which typed words choose and mark entries.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TPickListItem
{
public:
    const QString &StoreValue() const { return FStoreValue; }
    void SetStoreValue(const QString &Value) { FStoreValue = Value; }
    // What the row shows (may hold mini-HTML); an upper-cased copy is kept for matching.
    const QString &DisplayText() const { return FDisplayText; }
    void SetDisplayText(const QString &Value);
    const QString &DisplayTextUpper() const { return FDisplayTextUpper; }
    const QString &PickListText() const { return FPickListText; }
    void SetPickListText(const QString &Value) { FPickListText = Value; }
    // The display text, or the collection's default name "TPickListItem" when that is empty.
    QString DisplayName() const;

private:
    QString FStoreValue;
    QString FDisplayText;
    QString FDisplayTextUpper;
    QString FPickListText;
};

// What a lookup compares.
enum class TPickListLookup { StoreValue = 0, DisplayText = 1, PickListText = 2 };

// An owned collection of entries.
class TPickList
{
public:
    int Count() const { return int(FItems.size()); }
    TPickListItem &Items(int Index) const { return *FItems[std::size_t(Index)]; }
    TPickListItem &Add();
    // Appends an entry with these texts.
    TPickListItem &Add(const QString &StoreValue, const QString &DisplayText, const QString &PickListText = {});
    void Clear() { FItems.clear(); }
    // Index of the first entry whose chosen text equals Text (letter case counts); -1 when none.
    int IndexOf(const QString &Text, TPickListLookup Mode) const;

private:
    std::vector<std::unique_ptr<TPickListItem>> FItems;
};

// The typed search text split at blanks into upper-cased words.
QStringList PickListSearchWords(const QString &SearchText);
// Whether an entry is offered for a typed search: with SingleWord when its upper-cased display text begins with the
// upper-cased search text, otherwise when every search word occurs in it. An empty search offers every entry.
bool PickListItemMatches(const TPickListItem &Item, const QString &SearchText, const QStringList &Words,
                         bool SingleWord);
