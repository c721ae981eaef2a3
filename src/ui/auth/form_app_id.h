#pragma once

#include "vkapi/vkid_sign_in.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Asked before the first sign-in when the product has no VK application of its own, and
// from the sign-in window's "Приложение VK и способ входа": the user's own VK application
// and the way it signs in, with what VK asks today for each of the two routes: a Standalone
// application with the older sign-in, or a VK ID application (a confirmed business profile,
// and extended access to `wall` and `photos` requested from VK). On OK the id and the route
// are in the user's settings file (VKAppId, VKSignInFlow), where they override the product's.
class TFormAppId : public QDialog {
    Q_OBJECT
public:
    explicit TFormAppId(QWidget* parent = nullptr);

    QRadioButton* RadioStandalone = nullptr;
    QRadioButton* RadioVKID = nullptr;
    QLabel* LabelHowTo = nullptr;  // the steps of the route chosen
    QLineEdit* EditAppId = nullptr;
    QPushButton* BtnOk = nullptr;

    TSignInFlow ChosenFlow() const;
    // The redirect address of a route (for VK ID the one entered in the application's
    // settings).
    static QString RedirectAddress(TSignInFlow flow);
    // The steps of a route, as the dialog shows them.
    static QString HowTo(TSignInFlow flow);

private:
    void ShowHowTo();
    void Accept();
};

// Shows the dialog; true when an id is now stored.
bool AskForOwnAppId(QWidget* parent);

// Whether the user's settings hold an application id of the user's own.
bool HasOwnAppId();
