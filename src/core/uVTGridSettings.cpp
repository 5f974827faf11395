// Grid settings keys.
#include "core/uVTGridSettings.h"

#include "core/uSettingsKeys.h"
// Builds the strings that grid settings are stored under, and replaces a saved column width
// outside 1 to 10000 with the default given.
QString GridConfigPath(const QString &GridName, int ViewId)
{
    QString path = QLatin1String(Settings::TablesPrefix.Text) + GridName + u'/';
    if (ViewId != -1)
        path += QStringLiteral("view") + QString::number(ViewId) + u'/';
    return path;
}

QString GridColumnKey(const QString &FieldName)
{
    return FieldName.toLower();
}

int SavedGridWidth(int Saved, int Default)
{
    return Saved >= 1 && Saved <= 10000 ? Saved : Default;
}
