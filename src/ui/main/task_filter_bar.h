#pragma once

#include "ui/common/task_list_rows.h"

#include <QWidget>

class QComboBox;
class QLineEdit;

// The line above the task list that narrows it: words to look for in the posts' text and
// community, and which publication state to show. Esc in the search field clears it, and a
// second Esc (or the down arrow) hands the focus back to the list.
class TaskFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit TaskFilterBar(QWidget* parent = nullptr);

    TTaskFilter Filter() const;
    // Puts the focus in the search field with its words selected (Ctrl+F).
    void FocusSearch();
    QLineEdit* SearchField() const { return search_; }
    QComboBox* StateChoice() const { return state_; }
    QComboBox* CommunityChoice() const { return community_; }
    // The communities to choose from: id and the words shown ("Кофейня на углу (123)"). The
    // one chosen stays chosen while it is among them.
    void SetCommunities(const QList<std::pair<QString, QString>>& communities);

signals:
    void filterChanged(const TTaskFilter& filter);
    void leaveRequested();  // the user is done with the filter: the list takes the focus

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* search_ = nullptr;
    QComboBox* state_ = nullptr;
    QComboBox* community_ = nullptr;
    QList<std::pair<QString, QString>> communities_;
};
