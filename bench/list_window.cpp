// A second floor for the footprint: the least a window must do to show a queue of posts. One
// main window of the same size as the bare one, a list view over ten thousand short lines of
// text held in memory (a date, a time and about thirty characters, as footprint.sh's posts)
// and a line in the status bar. No file is read and nothing else is built, so whatever a
// program that shows its posts costs beyond this window is its own.

#include <QApplication>
#include <QListView>
#include <QMainWindow>
#include <QStatusBar>
#include <QStringList>
#include <QStringListModel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QStringList lines;
    lines.reserve(rows);
    const QString head = QStringLiteral("01.01.2031 09:00  Анонс встречи клуба номер ");
    for (int i = 0; i < rows; ++i) lines.push_back(head + QString::number(i));
    QStringListModel model(lines);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("List Qt window"));
    auto* view = new QListView(&window);
    view->setUniformItemSizes(true);
    view->setModel(&model);
    window.setCentralWidget(view);
    window.statusBar()->showMessage(QStringLiteral("Заданий: %1").arg(rows));
    window.resize(514, 491);
    window.show();
    return QApplication::exec();
}
