// The freshen program: puts a waiting SQLite library in place and starts the client again.
#include "platform/uApplication.h"

int main(int argc, char **argv)
{
    TCatalogApplication app(argc, argv);
    TCatalogApplication::setApplicationName(QStringLiteral("freshen"));
    return 0;
}
