#pragma once

#include <QWidget>

class QHBoxLayout;

// The main window's row of command buttons under the menu, drawn as the style draws a toolbar
// at the top of a window. It never moves, floats or overflows, so it is a plain panel rather
// than a QToolBar: nothing to build for an overflow button, a toolbar layout or the menu that
// offers to hide the toolbar, none of which the row has any use for.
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
