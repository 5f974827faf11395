// The freshen program: puts a waiting SQLite library in place and starts the client again.
#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("freshen"));
    return 0;
}
