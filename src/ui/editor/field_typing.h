#pragma once

#include <QObject>
#include <QString>

class QDateTimeEdit;
class QKeyEvent;
class QLineEdit;

// A date or time field made for the keyboard. After a click or on entering the field, typed
// digits replace its contents ("18122026" or "18.12.2026" gives 18.12.2026) instead of
// mixing with the old digits, which Qt's field does part by part. The typed text is read when
// it is complete or when the user leaves the field; what cannot be read puts the old value
// back. Tab leaves the field at once rather than walking its parts. Owned by the field.
class TFieldTyping : public QObject {
    Q_OBJECT
public:
    static TFieldTyping* ForDate(QDateTimeEdit* field);
    static TFieldTyping* ForTime(QDateTimeEdit* field);

    // Reads what is being typed now (the dialog does so before it takes the field's value).
    void Finish();
    bool IsTyping() const { return typing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFieldTyping(QDateTimeEdit* field, bool date);
    bool Key(QKeyEvent* key);
    // Sets the field to what was typed; false when it reads as no value.
    bool Apply(bool finished);
    void Show();
    void Cancel();

    QDateTimeEdit* field_;
    QLineEdit* line_;
    bool date_;
    bool fresh_ = false;   // the next digit starts a new value
    bool typing_ = false;  // typed_ shows in the field instead of its value
    QString typed_;
};
