#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asked before the first sign-in when the product has no VK application of its own: the id
// of the user's own application (created free in VK's developer settings), with how to get
// one. On OK the id is in the user's settings file, where it overrides the product's
// placeholder.
class TFormAppId : public QDialog {
    Q_OBJECT
public:
    explicit TFormAppId(QWidget* parent = nullptr);

    QLineEdit* EditAppId = nullptr;
    QPushButton* BtnOk = nullptr;

    // The redirect address the user enters in the application's settings.
    static QString RedirectAddress();

private:
    void Accept();
};

// Shows the dialog; true when an id is now stored.
bool AskForOwnAppId(QWidget* parent);
