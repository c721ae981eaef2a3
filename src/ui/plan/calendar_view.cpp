#include "ui/plan/calendar_view.h"

#include "common/clock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

TCalendarView::TCalendarView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(false);
    period_ = skedlo::Now().date();
}

void TCalendarView::SetEntries(std::vector<TPlanEntry> entries) {
    const QString selected = SelectedKey();
    entries_ = std::move(entries);
    posts_ = PlanPostsOf(entries_);
    selected_ = -1;
    for (int i = 0; i < int(entries_.size()); ++i)
        if (!selected.isEmpty() && entries_[i].post.key == selected) selected_ = i;
    pressed_ = -1;
    dragging_ = false;
    Relayout();
    viewport()->update();
}

void TCalendarView::SetPeriod(QDate day) {
    if (!day.isValid()) return;
    period_ = day;
    // An empty place clicked in another week or month is no longer where Enter plans a post.
    if (focusDay_.isValid() &&
        (focusDay_ < FirstDay() || focusDay_ >= FirstDay().addDays(DayCount()))) {
        focusDay_ = QDate();
        focusTime_ = QTime();
    }
    Relayout();
    viewport()->update();
    emit periodChanged();
}

bool TCalendarView::SelectKey(const QString& key) {
    for (int i = 0; i < int(entries_.size()); ++i) {
        if (entries_[i].post.key != key) continue;
        Select(i);
        return true;
    }
    return false;
}

QString TCalendarView::SelectedKey() const {
    return selected_ >= 0 && selected_ < int(entries_.size()) ? entries_[selected_].post.key
                                                              : QString();
}

void TCalendarView::Select(int index) {
    if (index < 0 || index >= int(entries_.size())) return;
    selected_ = index;
    focusDay_ = QDate();
    focusTime_ = QTime();
    const QDate day = entries_[index].post.day;
    if (day < FirstDay() || day >= FirstDay().addDays(DayCount())) {
        SetPeriod(day);
    }
    RevealSelected();
    viewport()->update();
    emit selectionChanged(SelectedKey());
}

bool TCalendarView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
    // A card's tool tip: everything its few pixels cannot show.
    auto* help = static_cast<QHelpEvent*>(event);
    const THit hit = HitAt(help->pos());
    if (hit.entry < 0) {
        QToolTip::hideText();
        return true;
    }
    const TPlanEntry& entry = entries_[hit.entry];
    const TPlanCardText card = textOf_ ? textOf_(entry) : TPlanCardText();
    QString text = entry.post.time.toString(QStringLiteral("HH:mm")) + QStringLiteral(" · ") +
                   (card.community.isEmpty() ? entry.clubId : card.community);
    if (!card.status.isEmpty()) text += u'\n' + card.status;
    text += u'\n' + (card.words.isEmpty() ? QStringLiteral("без текста") : card.words);
    QToolTip::showText(help->globalPos(), text, viewport());
    return true;
}

void TCalendarView::keyPressEvent(QKeyEvent* event) {
    const QString key = SelectedKey();
    const bool alt = event->modifiers() & Qt::AltModifier;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (alt) {
                if (key.isEmpty()) break;
                const TPlanEntry& entry = entries_[selected_];
                if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
                    const int days = event->key() == Qt::Key_Left ? -1 : 1;
                    emit moveRequested(key, entry.post.day.addDays(days), entry.post.time);
                } else {
                    emit slotStepRequested(key, event->key() == Qt::Key_Up ? -1 : 1);
                }
                return event->accept();
            }
            if (!plain) break;
            if (entries_.empty()) return event->accept();
            if (selected_ < 0) {
                // The first post of what is shown, else the first of all.
                int first = 0;
                for (int i = 0; i < int(entries_.size()); ++i) {
                    if (entries_[i].post.day >= FirstDay()) {
                        first = i;
                        break;
                    }
                }
                Select(first);
            } else {
                Select(plan::NeighbourPost(posts_, selected_, StepFor(event->key())));
            }
            return event->accept();
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!key.isEmpty()) {
                emit editRequested(key);
            } else if (focusDay_.isValid()) {
                emit newPostRequested(focusDay_, focusTime_);
            }
            return event->accept();
        case Qt::Key_Delete:
            if (!key.isEmpty()) emit deleteRequested(key);
            return event->accept();
        case Qt::Key_Home:
        case Qt::Key_End:
            // Ctrl+Home and Ctrl+End: the first and the last post; Home: today.
            if (event->modifiers() & Qt::ControlModifier) {
                if (!entries_.empty())
                    Select(event->key() == Qt::Key_Home ? 0 : int(entries_.size()) - 1);
            } else if (event->key() == Qt::Key_Home) {
                SetPeriod(skedlo::Now().date());
            }
            return event->accept();
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            StepPeriod(event->key() == Qt::Key_PageUp ? -1 : 1);
            return event->accept();
        default:
            break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TCalendarView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) return;
    const THit hit = HitAt(event->position().toPoint());
    if (hit.more) {
        emit dayOpened(hit.day);
        return;
    }
    if (hit.entry >= 0) {
        Select(hit.entry);
        pressed_ = hit.entry;
        pressPoint_ = event->position().toPoint();
        return;
    }
    // An empty place: nothing is selected, and Enter plans a post there.
    selected_ = -1;
    focusDay_ = hit.day;
    focusTime_ = hit.time;
    viewport()->update();
    emit selectionChanged(QString());
}

void TCalendarView::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint point = event->position().toPoint();
    if (!dragging_ && (point - pressPoint_).manhattanLength() < QApplication::startDragDistance())
        return;
    // A published post stays where it went out.
    if (entries_[pressed_].published) return;
    dragging_ = true;
    dragPoint_ = point;
    viewport()->update();
}

void TCalendarView::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = pressed_;
    const bool dragged = dragging_;
    pressed_ = -1;
    dragging_ = false;
    if (!dragged || pressed < 0 || pressed >= int(entries_.size())) return;
    viewport()->update();
    const QString key = entries_[pressed].post.key;
    const QDateTime target = DropTarget(event->position().toPoint(), key);
    if (!target.isValid()) return;
    const plan::TPlanPost& post = entries_[pressed].post;
    if (target.date() == post.day && target.time().hour() == post.time.hour() &&
        target.time().minute() == post.time.minute())
        return;  // dropped where it was
    emit moveRequested(key, target.date(), target.time());
}

void TCalendarView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const THit hit = HitAt(event->position().toPoint());
    if (hit.entry >= 0) {
        emit editRequested(entries_[hit.entry].post.key);
    } else if (hit.day.isValid() && !hit.more) {
        emit newPostRequested(hit.day, hit.time);
    }
}

void TCalendarView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

void TCalendarView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TCalendarView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

QColor CommunityEdgeColour(const QString& clubId) {
    return QColor::fromHsv(plan::CommunityHue(clubId), 190, 190);
}

void TCalendarView::PaintCard(QPainter& painter, const QRect& rect, const TPlanEntry& entry,
                              bool selected, QTime shownTime) const {
    if (rect.width() < 2 || rect.height() < 2) return;
    const int hue = plan::CommunityHue(entry.clubId);
    // The selected card is filled deeper as well as framed.
    const QColor fill = QColor::fromHsv(hue, selected ? 120 : entry.published ? 40 : 80, 250);
    const QColor edge = CommunityEdgeColour(entry.clubId);
    // Only a card wide enough for words asks the queue for them; a narrower one is its
    // community's colour alone (the legend names it).
    const bool words = rect.width() > 32;
    const TPlanCardText text = textOf_ && words ? textOf_(entry) : TPlanCardText();
    // A narrow card gives the room of its state's icon and of its time to the community's
    // name: the card's place already says the time, the tool tip the state.
    const bool icon = rect.width() >= 72 || (words && text.community.isEmpty());
    painter.save();
    painter.setClipRect(rect);
    painter.fillRect(rect, fill);
    painter.fillRect(QRect(rect.left(), rect.top(), 4, rect.height()), edge);
    int x = rect.left() + 6;
    if (icon) {
        const QPixmap pixmap = TaskIconPixmap(text.icon, devicePixelRatioF());
        painter.drawPixmap(QPoint(x, rect.top() + (std::min(rect.height(), 20) - 16) / 2), pixmap);
        x += 19;
    }
    if (words) {
        // "10:00 Новости · first words": the community's short name comes before the words,
        // so a narrow card still says whose it is.
        const QTime time = shownTime.isValid() ? shownTime : entry.post.time;
        const QRect textRect(x, rect.top(), rect.right() - x - 2, std::min(rect.height(), 20));
        const QFontMetrics metrics = painter.fontMetrics();
        const QString timeText = time.toString(QStringLiteral("HH:mm")) + u' ';
        QRect rest = textRect;
        if (text.community.isEmpty() ||
            textRect.width() >= metrics.horizontalAdvance(timeText) + 64) {
            painter.setPen(palette().color(QPalette::Text));
            painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                             metrics.elidedText(timeText, Qt::ElideRight, textRect.width()));
            rest.setLeft(rest.left() + metrics.horizontalAdvance(timeText));
        }
        if (!text.community.isEmpty() && rest.width() > 8) {
            QFont bold = painter.font();
            bold.setBold(true);
            painter.setFont(bold);
            const QFontMetrics boldMetrics(bold);
            // A roomy card keeps half of its line for the words.
            const int room = std::min({boldMetrics.horizontalAdvance(text.community) + 1,
                                       std::max(rest.width() / 2, 64), rest.width()});
            const QString name = boldMetrics.elidedText(text.community, Qt::ElideRight, room);
            painter.setPen(edge.darker(150));
            painter.drawText(rest, Qt::AlignVCenter | Qt::AlignLeft, name);
            rest.setLeft(rest.left() + boldMetrics.horizontalAdvance(name));
            bold.setBold(false);
            painter.setFont(bold);
        }
        if (rest.width() > 24) {
            const QString line = (text.community.isEmpty() ? QString() : QStringLiteral(" · ")) +
                                 (text.words.isEmpty() ? QStringLiteral("без текста") : text.words);
            painter.setPen(palette().color(QPalette::Text));
            painter.drawText(rest, Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(line, Qt::ElideRight, rest.width()));
        }
    }
    painter.restore();
    painter.save();
    painter.setBrush(Qt::NoBrush);
    if (selected) {
        const bool focused = hasFocus();
        painter.setPen(
            QPen(focused ? palette().color(QPalette::Highlight) : edge, focused ? 2 : 1));
        painter.drawRect(rect.adjusted(1, 1, -1, -1));
    } else {
        painter.setPen(QPen(edge.lighter(120), 1));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

void TCalendarView::PaintDragGhost(QPainter& painter) const {
    if (!dragging_ || selected_ < 0) return;
    const QString key = entries_[selected_].post.key;
    const QDateTime target = DropTarget(dragPoint_, key);
    if (!target.isValid()) return;
    const QRect ghost = GhostRect(target);
    painter.save();
    painter.setOpacity(0.7);
    PaintCard(painter, ghost, entries_[selected_], true, target.time());
    painter.restore();
}
