// Cell scripts of the grid evaluated as product text templates, with failures kept inside the cell.
#include "extensions/uVTGridTemplates.h"

#include "controls/uVTGrid.h"
#include "extensions/uIFF.h"
#include "platform/uPlatform.h"

#include <QMutex>
#include <QSet>

namespace
{

// Notes the failure of a template once per template text and message.
void LogTemplateFailure(const QString &Script, const QString &Message)
{
    static QMutex mutex;
    static QSet<QString> logged;
    const QString key = Script + QLatin1Char('\n') + Message;
    {
        QMutexLocker lock(&mutex);
        if (logged.contains(key))
            return;
        logged.insert(key);
    }
    DebugOutput(QStringLiteral("Шаблон ячейки \"%1\" не выполнен: %2").arg(Script, Message));
}

QString EvaluateCellTemplate(TVTGrid &Grid, TVTGridDataClass &Row, TVTGridColumn &Column, const QString &Script,
                             const QString &Value)
{
    try {
        return EvaluateTemplate(nullptr, Script, &Grid, false, Value, &Row, &Column);
    } catch (const std::exception &error) {
        LogTemplateFailure(Script, QString::fromUtf8(error.what()));
    } catch (...) {
        LogTemplateFailure(Script, QStringLiteral("неизвестная ошибка"));
    }
    return Value;
}

} // namespace

void InstallGridCellTemplates()
{
    TVTGrid::SetCellScript(EvaluateCellTemplate);
}
