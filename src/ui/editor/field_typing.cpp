#include "ui/editor/field_typing.h"

#include "ui/editor/typed_date_time.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

TFieldTyping* TFieldTyping::ForDate(QDateTimeEdit* field) {
    return new TFieldTyping(field, true);
}

TFieldTyping* TFieldTyping::ForTime(QDateTimeEdit* field) {
    return new TFieldTyping(field, false);
}

TFieldTyping::TFieldTyping(QDateTimeEdit* field, bool date)
    : QObject(field), field_(field), line_(field->findChild<QLineEdit*>()), date_(date) {
    field_->installEventFilter(this);
    if (line_ != nullptr) line_->installEventFilter(this);
}

bool TFieldTyping::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            if (watched == field_) return Key(static_cast<QKeyEvent*>(event));
            break;
        case QEvent::FocusIn:
            if (watched == field_) fresh_ = true;
            break;
        case QEvent::FocusOut:
            // Before the field reads its text back.
            if (watched == field_) Finish();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            Finish();
            fresh_ = true;
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

bool TFieldTyping::Key(QKeyEvent* key) {
    const bool plain =
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString text = key->text();
    const QChar c = text.size() == 1 ? text[0] : QChar();
    const bool digit = plain && c >= u'0' && c <= u'9';
    const bool separator = plain && !c.isNull() && QStringLiteral(".,/-: ").contains(c);

    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        Finish();
        // Qt walks the parts of the field with Tab and leaves from its last (or, backwards,
        // first) part.
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        field_->setCurrentSectionIndex(back ? 0 : field_->sectionCount() - 1);
        return false;
    }
    if (!typing_) {
        if (fresh_ && digit) {
            typing_ = true;
            typed_ = c;
            Show();
            return true;
        }
        // Moving within the field or changing one part: Qt's own editing from here on.
        switch (key->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_Backspace:
            case Qt::Key_Delete:
                fresh_ = false;
                break;
            default:
                break;
        }
        return false;
    }
    if (digit || separator) {
        // No pattern is longer than ten characters with its separators.
        if (typed_.size() < 10) typed_ += c;
        Show();
        if (Apply(false)) {
            typing_ = false;
            fresh_ = true;
        }
        return true;
    }
    switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
            return true;
        case Qt::Key_Backspace:
            typed_.chop(1);
            if (typed_.isEmpty()) {
                Cancel();
            } else {
                Show();
            }
            return true;
        case Qt::Key_Escape:
            Cancel();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A value read goes on to the dialog's default button; an unreadable one stays to
            // be corrected.
            if (Apply(true)) {
                typing_ = false;
                fresh_ = true;
                return false;
            }
            return true;
        default:
            Finish();
            return false;
    }
}

void TFieldTyping::Finish() {
    if (!typing_) return;
    if (!Apply(true)) {
        Cancel();
        return;
    }
    typing_ = false;
    fresh_ = true;
}

bool TFieldTyping::Apply(bool finished) {
    const QString pattern = field_->displayFormat();
    if (date_) {
        const auto date = ReadTypedDate(typed_, pattern, finished);
        if (date && *date >= field_->minimumDate() && *date <= field_->maximumDate()) {
            field_->setDate(*date);
            return true;
        }
    } else if (const auto time = ReadTypedTime(typed_, pattern, finished)) {
        field_->setTime(*time);
        return true;
    }
    return false;
}

void TFieldTyping::Show() {
    if (line_ == nullptr) return;
    // The field would read every keystroke as its value; what is typed shows as it is.
    const QSignalBlocker quiet(line_);
    line_->setText(typed_);
    line_->setCursorPosition(int(typed_.size()));
}

void TFieldTyping::Cancel() {
    typing_ = false;
    fresh_ = true;
    // Writing the value again shows it again.
    field_->setDateTime(field_->dateTime());
}
