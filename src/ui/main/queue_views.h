#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QStackedWidget;
class TPlanPanel;
class TPostController;
class TaskFilterBar;
class TaskListModel;
class TaskListView;

// Which view shows the queue: the list, the week or the month.
enum class TQueueView { List, Week, Month };

// The main window's middle: the filter, and under it the queue as the task list or as the
// calendar (the week or the month), whichever the user chose. It shows the controller's queue
// and keeps the selection on its post; what the rows and cards ask for goes to the window.
class TQueueViews : public QWidget {
    Q_OBJECT
public:
    TQueueViews(TPostController& controller, QWidget* parent);

    TaskListView* ListBoxItems = nullptr;  // the task list
    TaskListModel* ListModel() const { return model_; }
    TPlanPanel* Plan() const { return plan_; }
    TaskFilterBar* Filter() const { return filter_; }
    // The row beside the filter, where the switch between the views goes.
    QHBoxLayout* FilterRow() const { return filterRow_; }

    // Shows the queue anew (the calendar only while it shows).
    void Reload();
    void ReloadPlan();
    // The post with this key selected and, in the list, scrolled to.
    void ShowPost(const QString& key);
    void ShowView(TQueueView view);
    TQueueView View() const { return view_; }
    // The post selected in the view on screen; empty when none is. With `orFirst`, the list
    // selects its first post when none is selected.
    QString CurrentKey(bool orFirst = false) const;
    // The day the list's headers were named on ("Сегодня").
    QDate ListDay() const { return listDay_; }

private:
    void ShowCommunityChoice();

    TPostController& controller_;
    TaskFilterBar* filter_ = nullptr;
    QHBoxLayout* filterRow_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    TaskListModel* model_ = nullptr;
    TPlanPanel* plan_ = nullptr;
    TQueueView view_ = TQueueView::List;
    QDate listDay_;
};
