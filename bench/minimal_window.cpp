// The floor for the idle footprint: a Qt Widgets program with one empty main window.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal Qt window"));
    window.resize(514, 491);
    window.show();
    return QApplication::exec();
}
