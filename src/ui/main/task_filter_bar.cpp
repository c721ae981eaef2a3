#include "ui/main/task_filter_bar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

TaskFilterBar::TaskFilterBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FilterBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(6);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("FilterEdit"));
    search_->setPlaceholderText(QStringLiteral("Поиск по тексту и сообществу (Ctrl+F)"));
    search_->setClearButtonEnabled(true);
    search_->setMinimumWidth(160);
    search_->installEventFilter(this);
    layout->addWidget(search_, 1);

    auto* label = new QLabel(QStringLiteral("&Показать:"), this);
    state_ = new QComboBox(this);
    state_->setObjectName(QStringLiteral("StateFilter"));
    state_->addItem(QStringLiteral("все записи"), int(TStateFilter::All));
    state_->addItem(QStringLiteral("ожидающие"), int(TStateFilter::Pending));
    state_->addItem(QStringLiteral("с ошибками"), int(TStateFilter::Failed));
    state_->addItem(QStringLiteral("опубликованные"), int(TStateFilter::Published));
    state_->installEventFilter(this);
    label->setBuddy(state_);
    layout->addWidget(label);
    layout->addWidget(state_);
    // Its first line, "все сообщества", says what the box is; long names are cut in the
    // closed box and shown whole in its list, so the search keeps its room.
    community_ = new QComboBox(this);
    community_->setObjectName(QStringLiteral("CommunityFilter"));
    community_->setToolTip(QStringLiteral("Показать записи одного сообщества"));
    community_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    community_->setMinimumContentsLength(12);
    community_->view()->setMinimumWidth(320);
    community_->addItem(QStringLiteral("все сообщества"), QString());
    community_->installEventFilter(this);
    layout->addWidget(community_);
    setTabOrder(state_, community_);

    connect(search_, &QLineEdit::textChanged, this, [this] { emit filterChanged(Filter()); });
    connect(state_, &QComboBox::currentIndexChanged, this,
            [this] { emit filterChanged(Filter()); });
    connect(community_, &QComboBox::currentIndexChanged, this,
            [this] { emit filterChanged(Filter()); });
}

TTaskFilter TaskFilterBar::Filter() const {
    return {search_->text(), TStateFilter(state_->currentData().toInt()),
            community_->currentData().toString()};
}

void TaskFilterBar::SetCommunities(const QList<std::pair<QString, QString>>& communities) {
    if (communities == communities_) return;
    communities_ = communities;
    const QString chosen = community_->currentData().toString();
    {
        const QSignalBlocker quiet(community_);
        while (community_->count() > 1) community_->removeItem(1);
        for (const auto& [id, label] : communities) community_->addItem(label, id);
        const int index = community_->findData(chosen);
        community_->setCurrentIndex(index < 0 ? 0 : index);
    }
    // A chosen community gone from the list: every community shows again.
    if (community_->currentData().toString() != chosen) emit filterChanged(Filter());
}

void TaskFilterBar::FocusSearch() {
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->selectAll();
}

bool TaskFilterBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == search_ && key == Qt::Key_Escape && !search_->text().isEmpty()) {
            search_->clear();
            return true;
        }
        if (key == Qt::Key_Escape || (watched == search_ && key == Qt::Key_Down)) {
            emit leaveRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
