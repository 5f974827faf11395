// The registry of resource strings (see uResourceStrings.h).
#include "core/uResourceStrings.h"

#include <QHash>
#include <mutex>
#include <shared_mutex>

namespace
{

// Holds all resource strings in one registry that their constructors fill. The index an item gets
// at registration finds its text in Texts, so Items and Texts grow together and are never
// reordered. Readers share the lock; registration and translation take it alone.
struct TRegistry {
    std::shared_mutex Lock;
    std::vector<const TResourceString *> Items;
    std::vector<QString> Texts; // current text per item
    QHash<QString, int> ByName; // lower-case name -> index
};

TRegistry &Registry()
{
    // Built on first use, so strings defined in other source files can register during static
    // initialization, whatever the order of those files.
    static TRegistry Instance;
    return Instance;
}

} // namespace

TResourceString::TResourceString(const char *Name, const char *Text)
    : FName(QString::fromUtf8(Name).toLower()), FOriginal(QString::fromUtf8(Text))
{
    TRegistry &R = Registry();
    std::unique_lock Lock(R.Lock);
    FIndex = int(R.Items.size());
    R.Items.push_back(this);
    R.Texts.push_back(FOriginal);
    // A repeated name makes the lookup find the later string; the earlier one still reads its own
    // text by index.
    R.ByName.insert(FName, FIndex);
}

QString TResourceString::Text() const
{
    TRegistry &R = Registry();
    std::shared_lock Lock(R.Lock);
    return R.Texts[std::size_t(FIndex)];
}

std::vector<const TResourceString *> AllResourceStrings()
{
    TRegistry &R = Registry();
    std::shared_lock Lock(R.Lock);
    return R.Items;
}

QString ResourceStringText(const QString &Name)
{
    TRegistry &R = Registry();
    std::shared_lock Lock(R.Lock);
    const auto Found = R.ByName.constFind(Name.toLower());
    return Found == R.ByName.cend() ? QString() : R.Texts[std::size_t(*Found)];
}

void TranslateResourceStrings(const std::function<QString(const QString &Name, const QString &Original)> &Translate)
{
    TRegistry &R = Registry();
    std::vector<QString> Texts;
    // Translate runs with no lock held, so it may read resource strings itself without deadlock.
    for (const TResourceString *Item : AllResourceStrings()) {
        const QString Text = Translate(Item->Name(), Item->Original());
        Texts.push_back(Text.isEmpty() ? Item->Original() : Text);
    }
    std::unique_lock Lock(R.Lock);
    // A string registered while Translate ran lies beyond the end of the new texts and keeps its
    // original text.
    for (std::size_t I = 0; I < Texts.size() && I < R.Texts.size(); ++I)
        R.Texts[I] = Texts[I];
}

void ResetResourceStrings()
{
    TranslateResourceStrings([](const QString &, const QString &Original) { return Original; });
}
