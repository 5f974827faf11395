// The catalog program: start-up of the desktop catalog and ordering client.
#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("catalog"));
    return 0;
}
