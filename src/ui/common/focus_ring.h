#pragma once

#include <QPointer>
#include <QWidget>

// A ring in the palette's highlight colour around whichever control of a window has the
// keyboard focus. Styles mark the focus faintly on some controls and not at all on others (a
// text area, a list, a tool button): with the ring the user always sees where keys go. It
// takes neither clicks nor drops, and covers nothing of the control. A child of the window.
class TFocusRing : public QWidget {
    Q_OBJECT
public:
    static TFocusRing* Attach(QWidget* window);

    // The control the ring stands around; null while it is hidden.
    QWidget* Target() const { return isVisible() ? target_.data() : nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TFocusRing(QWidget* window);
    void Follow(QWidget* focused);
    void Place();

    QPointer<QWidget> target_;
};
