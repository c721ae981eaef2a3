#pragma once

#include <QObject>
#include <QString>

class QWidget;
class TPostController;

// The question about posts whose time passed long ago while the program could not publish
// them: at once, spread over new times, or left in the queue. The controller holds them until
// it is answered.
class TMissedQuestion : public QObject {
    Q_OBJECT
public:
    TMissedQuestion(TPostController& controller, QWidget* window);

    // Asks about the posts that still wait for an answer (nothing when none do, or while the
    // question is open already). A question the end of the program closed is not an answer.
    void Ask();
    // The program is ending: a question it closes is not an answer.
    void Terminate() { terminating_ = true; }
    // The tray's notice of posts waiting for the question.
    static QString NoticeText(int count);
    static const QString Caption;

signals:
    void statusShown(const QString& text, int milliseconds);

private:
    TPostController& controller_;
    QWidget* window_;
    bool open_ = false;
    bool terminating_ = false;
};
