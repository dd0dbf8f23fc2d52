// The yardstick of the start benchmark: the least a Qt Widgets program does
// before its first window is on the screen.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Kestamo"));
    label.show();
    return QApplication::exec();
}
