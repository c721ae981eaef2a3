#pragma once

#include <QWidget>

class QHBoxLayout;

// The main window's row of command buttons under the menu, drawn as the style draws a toolbar
// at the top of a window. It never moves, floats or overflows, so it is a plain panel rather
// than a QToolBar: a QToolBar also makes an overflow button whose icon would be the first of
// the style's icons to be looked up, which loads the icon theme before the window shows.
class ToolPanel : public QWidget {
    Q_OBJECT
public:
    explicit ToolPanel(QWidget* parent = nullptr);

    void AddWidget(QWidget* widget);
    void AddStretch();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_;
};
