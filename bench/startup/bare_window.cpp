// The yardstick for start-up: a bare Qt window that shows one label.

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Pelmor"));
    label.show();
    return app.exec();
}
