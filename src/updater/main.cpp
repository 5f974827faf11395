// The freshen program: puts a waiting SQLite library in place and starts the client again.
#include "controls/uApplication.h"
#include "platform/uPlatform.h"
#include "updater/uFreshenWindow.h"

#include <QFileInfo>

int main(int argc, char **argv)
{
    TCatalogApplication app(argc, argv);
    TCatalogApplication::setApplicationName(QStringLiteral("freshen"));
    TCatalogApplication::setApplicationDisplayName(QStringLiteral("Обновление исполняемых файлов каталога"));

    const QString folder = TCatalogApplication::applicationDirPath();
    if (!QFileInfo::exists(PathJoin(folder, SqliteNewFileName())))
        return 0;

    const QStringList arguments = TCatalogApplication::arguments().mid(1);
    TfMain window(folder, RestartOption(arguments), arguments);
    window.show();
    app.exec();
    return 0;
}
