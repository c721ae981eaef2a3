#pragma once

#include "controller/command_outcomes.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>

#include <functional>

class QWidget;
class TPostController;
struct TMyVKItems;

// The window's commands on posts and on the queue's files: each asks what it must ask (over
// `window`), calls the controller, and says in the status bar what came of it. Nothing here
// changes a post itself.
class TPostCommands : public QObject {
    Q_OBJECT
public:
    TPostCommands(TPostController& controller, QWidget* window);

    // The row actions: publish now and publish again after asking, delete after asking. Each
    // is refused while that post is being published (the status bar says why).
    void PublishNow(const QString& key);
    void PublishAgain(const QString& key);
    // "Опубликовать ещё раз" at a time chosen in the editor.
    void PublishAgainAt(const QString& key);
    void MoveToTomorrow(const QString& key);
    void DeleteAfterQuestion(const QString& key);
    void UndoDelete();
    void OpenInVK(const QString& key);
    void EditPost(const QString& key);
    // The editor on a copy of the post at the next proposed time (Ctrl+D).
    void DuplicatePost(const QString& key);
    // The editor for a new post, starting at `when`.
    void AddPostWithEditor(const QDateTime& when);
    // The calendar's commands: a post to another day or time, a step to the community's
    // previous (-1) or next (1) slot, the editor for a new post at a chosen time.
    void MovePost(const QString& key, QDate day, QTime time);
    void StepToSlot(const QString& key, int direction);
    void AddPostAt(QDate day, QTime time);
    // "Расписание публикаций" over `parent`; `selected` comes first.
    void EditPostingSchedules(QWidget* parent, const QString& selected);

    // The queue's files.
    void SaveCommand();
    void SaveAs();
    void LoadFile();
    // "Настройки", and what a change of OPT_VKPostponed asks.
    void EditSettings(const QString& selected);

signals:
    void statusShown(const QString& text, int milliseconds);
    // The post with this key is to be shown selected.
    void postShown(const QString& key);
    // The posting slots changed: the calendar shows them anew.
    void plansChanged();

private:
    // Refuses a command on a post something runs on; true when refused.
    bool RefuseWhileBusy(const QString& key, const QString& what);
    void Say(const QString& text, int milliseconds) { emit statusShown(text, milliseconds); }
    // The question of a delete, answered: 0 nothing, 1 from the list only, 2 with VK's copy.
    int AskHowToDelete(const TMyVKItems& item);
    // Runs a queue file command; its error goes to a message box. True when it succeeded.
    bool ReportFileError(const std::function<void()>& command);

    TPostController& controller_;
    QWidget* window_;
};
