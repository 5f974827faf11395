// The named resource store: one locked map from upper-cased type and name to the data.
#include "platform/uNamedResources.h"

#include <QHash>
#include <mutex>

namespace
{

struct TStore {
    std::mutex Lock;
    QHash<QString, QByteArray> Items;
};

TStore &Store()
{
    static TStore Instance;
    return Instance;
}

// ASCII letters only change case, so names with other letters compare as written.
QString Key(const QString &Name, const QString &Type)
{
    QString Text = Type + QLatin1Char('\n') + Name;
    for (QChar &C : Text)
        if (C.unicode() < 128)
            C = C.toUpper();
    return Text;
}

} // namespace

void RegisterNamedResource(const QString &Name, const QString &Type, const QByteArray &Data)
{
    TStore &S = Store();
    std::lock_guard Lock(S.Lock);
    S.Items.insert(Key(Name, Type), Data);
}

bool FindNamedResource(const QString &Name, const QString &Type, QByteArray &Data)
{
    TStore &S = Store();
    std::lock_guard Lock(S.Lock);
    const auto Found = S.Items.constFind(Key(Name, Type));
    if (Found == S.Items.constEnd())
        return false;
    Data = *Found;
    return true;
}

void ClearNamedResources()
{
    TStore &S = Store();
    std::lock_guard Lock(S.Lock);
    S.Items.clear();
}
