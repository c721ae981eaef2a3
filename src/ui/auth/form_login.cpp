#include "ui/auth/form_login.h"

#include "common/product_config.h"
#include "common/product_constants.h"
#include "common/settings_store.h"
#include "common/sign_in_secrets.h"
#include "common/web_links.h"
#include "common/work_log.h"
#include "ui/auth/browser_sign_in.h"
#include "ui/auth/form_app_id.h"
#include "ui/common/app_icon.h"
#include "ui/common/user_prompts.h"
#include "vkapi/vk_client.h"
#include "vkapi/vkid_sign_in.h"

#include <QApplication>
#include <QCheckBox>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Every text of the window starts where the title does.
constexpr int kTextLeft = 16;
// Widgets inside the panel are placed relative to it, so the panel's offset is taken off there: 16
// - 3 = 13 inside the panel lines up with 16 in the window.
constexpr int kPanelLeft = 3;

const QString kFailure = QStringLiteral(
    "Не удалось авторизоваться. Проверьте правильность логина и пароля. Если логин и пароль верны, "
    "обратитесь в службу технической поддержки проекта Skedlo");

// Builds a link that does nothing by itself: the "#" address makes the label emit linkActivated,
// and the caller connects that to the action. There is no layout, so the label is moved and sized
// by hand.
QLabel* LinkLabel(QWidget* parent, const char* name, const QString& text, const QString& hint,
                  int x, int y) {
    auto* label =
        new QLabel(QStringLiteral("<a href=\"#\" style=\"color:white\">%1</a>").arg(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setToolTip(hint);
    label->setCursor(Qt::PointingHandCursor);
    QFont font = label->font();
    font.setPixelSize(11);
    font.setBold(true);
    label->setFont(font);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// The usual way: the browser module, loaded on first use.
// Enter in the login field goes on to the password instead of pressing the dialog's button.
class EnterMovesOn : public QObject {
public:
    // The login field is both the parent and the watched object, so the filter lives exactly as
    // long as the field it serves.
    EnterMovesOn(QWidget* from, QWidget* to) : QObject(from), to_(to) {
        from->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                to_->setFocus();
                // Returning true stops the key here; passed on, it would reach the dialog and
                // press its default button.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* to_;
};

// Draws at twice the shown size: 40x28 pixels with a ratio of 2 give a 20x14 icon, the size set on
// the button. The curves' control points lie outside the pixmap, but the outline does not: the
// upper one, from y 14 by way of -4, peaks at 14/4 - 4/2 + 14/4 = 5, and the lower one reaches 23.
QIcon EyeIcon() {
    QPixmap eye(40, 28);
    eye.fill(Qt::transparent);
    QPainter p(&eye);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.moveTo(3, 14);
    outline.quadTo(20, -4, 37, 14);
    outline.quadTo(20, 32, 3, 14);
    p.setPen(QPen(QColor(60, 60, 60), 2.5));
    p.setBrush(Qt::white);
    p.drawPath(outline);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QPointF(20, 14), 6, 6);
    p.end();
    eye.setDevicePixelRatio(2);
    return QIcon(eye);
}

// The default browser attempt. An error is shown to the user here and the address is returned all
// the same, so callers judge an attempt by its address alone.
QString RunBrowserModule(QWidget* parent, int attempt, const QUrl& url, const QString& redirect) {
    QString error;
    const QString finalUrl = RunBrowserSignInProcess(
        url, attempt, ProductSetting(QStringLiteral("TrustedCertFile")), redirect, &error);
    if (!error.isEmpty()) {
        skedlo::ShowMessage(parent,
                            QStringLiteral("Не удалось открыть браузер для входа: ") + error,
                            skedlo::PromptIcon::Warning);
    }
    return finalUrl;
}

// After a browser attempt that gave nothing: whether to try once more.
bool AskForSecondAttempt(QWidget* parent) {
    return skedlo::AskYesNo(
        parent,
        QStringLiteral("Не удалось авторизоваться (ошибка получения токена), будет запущен "
                       "резервный метод и выполнена еще одна попытка. Продолжить?"),
        QStringLiteral("Запуск резервной авторизации"));
}

}  // namespace

// The client and the secrets are held by reference and must outlive the window. An empty `browser`
// selects RunBrowserModule; a caller may pass its own function to replace the browser step.
TFormLogin::TFormLogin(TVKClient& client, SignInSecrets& secrets, BrowserAttempt browser,
                       QWidget* parent)
    : QDialog(parent),
      client_(client),
      secrets_(secrets),
      browser_(browser ? std::move(browser) : RunBrowserModule) {
    setObjectName(QStringLiteral("FormLogin"));
    // The system adds the program's name to every title.
    setWindowTitle(QStringLiteral("Авторизация"));
    setWindowIcon(AppIcon());
    // Everything below is placed by fixed coordinates that count on this size.
    setFixedSize(302, 305);
    // The window's colours are for its own widgets only (set on each below): a message box
    // over it keeps the desktop's readable colours.
    setStyleSheet(QStringLiteral("QDialog#FormLogin { background: rgb(86, 124, 164); }"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    setFont(font);

    auto* title = new QLabel(ProductName, this);
    title->setObjectName(QStringLiteral("LabelTitle"));
    QFont titleFont = font;
    titleFont.setPixelSize(26);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->move(kTextLeft, 16);
    title->adjustSize();

    auto* community = LinkLabel(this, "LabelLinkVK", QStringLiteral("группа вконтакте"),
                                QStringLiteral("Перейти в группу вконтакте"), kTextLeft, 284);
    connect(community, &QLabel::linkActivated, this, [] { OpenURL(CommunityPageURL()); });
    auto* site = LinkLabel(
        this, "LabelFreeSite", QStringLiteral("сайт программы"),
        QStringLiteral("Перейти на сайт бесплатных приложений компании Orvane Software"), 194, 284);
    connect(site, &QLabel::linkActivated, this, [] { OpenURL(FreeProductsURL()); });

    LabelOwnApp = LinkLabel(this, "LabelOwnApp", QStringLiteral("Приложение VK и способ входа"),
                            QStringLiteral("Своё приложение ВКонтакте и способ входа через него"),
                            kTextLeft, 50);
    connect(LabelOwnApp, &QLabel::linkActivated, this, [this] {
        // The application and its route must not change under a sign-in that already uses them.
        if (signingIn_) return;
        AskForOwnAppId(this);
        LabelOwnApp->setVisible(HasOwnAppId());
    });
    LabelOwnApp->setVisible(HasOwnAppId());

    LabelVersion = new QLabel(ProductVersion, this);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    LabelVersion->setToolTip(QStringLiteral("Версия программы: ") + ProductVersion);
    LabelVersion->move(259, 18);

    BtnAuthVK = new QPushButton(QStringLiteral("Войти VK"), this);
    BtnAuthVK->setObjectName(QStringLiteral("BtnAuthVK"));
    BtnAuthVK->setGeometry(92, 218, 121, 37);
    BtnAuthVK->setCursor(Qt::PointingHandCursor);
    QFont bold = font;
    bold.setBold(true);
    BtnAuthVK->setFont(bold);
    CheckBoxSaveToken = new QCheckBox(QStringLiteral("Входить автоматически"), this);
    CheckBoxSaveToken->setObjectName(QStringLiteral("CheckBoxSaveToken"));
    CheckBoxSaveToken->move(kTextLeft, 261);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelAuthReserv"));
    panel->setGeometry(kPanelLeft, 71, 297, 141);
    const int panelTextLeft = kTextLeft - kPanelLeft;
    auto* labelLogin = new QLabel(QStringLiteral("Логин:"), panel);
    labelLogin->move(panelTextLeft, 9);
    auto* labelPass = new QLabel(QStringLiteral("Пароль:"), panel);
    labelPass->move(panelTextLeft, 39);
    EditLogin = new QLineEdit(panel);
    EditLogin->setObjectName(QStringLiteral("EditLogin"));
    EditLogin->setPlaceholderText(QStringLiteral("введите e-mail или телефон"));
    EditLogin->setGeometry(70, 6, 220, 24);
    EditPassword = new QLineEdit(panel);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setPlaceholderText(QStringLiteral("Введите пароль"));
    EditPassword->setGeometry(70, 36, 185, 24);
    Image2 = new QToolButton(panel);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setText(QStringLiteral("👁"));
    Image2->setToolTip(QStringLiteral("Показать пароль"));
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->setGeometry(254, 36, 36, 24);
    CheckBoxSavePass = new QCheckBox(QStringLiteral("Запомнить пароль"), panel);
    CheckBoxSavePass->setObjectName(QStringLiteral("CheckBoxSavePass"));
    CheckBoxSavePass->move(panelTextLeft, 66);
    BtnAuth = new QPushButton(QStringLiteral("Войти"), panel);
    BtnAuth->setObjectName(QStringLiteral("BtnAuth"));
    BtnAuth->setGeometry(89, 100, 121, 37);
    BtnAuth->setCursor(Qt::PointingHandCursor);
    LabelInfoAuth = new QLabel(
        QStringLiteral("Авторизация в 4 простых шага\n\n1. Нажимите кнопку \"Войти VK\"\n"
                       "2. Введите логин и пароль от вконтакте.\n3. Подтвердите права\n"
                       "4. Закройте окно"),
        panel);
    LabelInfoAuth->setObjectName(QStringLiteral("LabelInfoAuth"));
    LabelInfoAuth->setGeometry(panelTextLeft, 10, 297 - 2 * panelTextLeft, 121);
    LabelInfoAuth->setWordWrap(true);
    // These share the panel's space with LabelInfoAuth, so one or the other is shown: the steps at
    // first, these controls after ShowReserve. A control added to the reserve sign-in belongs in
    // this list too.
    reserveControls_ = {labelLogin, labelPass,        EditLogin, EditPassword,
                        Image2,     CheckBoxSavePass, BtnAuth};
    for (QWidget* w : reserveControls_) w->hide();

    // The search covers the children that exist now, those in the panel included, so these loops
    // must stay after the last label, check box and field is created.
    for (QLabel* label : findChildren<QLabel*>())
        label->setStyleSheet(QStringLiteral("color: white;"));
    for (QCheckBox* box : findChildren<QCheckBox*>())
        box->setStyleSheet(QStringLiteral("color: white;"));
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->setStyleSheet(QStringLiteral("color: black; background: white;"));
    // An eye drawn here, not a font's glyph, which not every desktop has.
    Image2->setText({});
    Image2->setIcon(EyeIcon());
    Image2->setIconSize(QSize(20, 14));
    // Enter in the password field signs in with it, not in the browser.
    connect(EditPassword, &QLineEdit::returnPressed, this, &TFormLogin::BtnAuthClick);
    new EnterMovesOn(EditLogin, EditPassword);  // owned by the login field
    connect(EditPassword, &QLineEdit::textChanged, this, &TFormLogin::EditPasswordChange);
    connect(Image2, &QToolButton::pressed, this,
            [this] { EditPassword->setEchoMode(QLineEdit::Normal); });
    // Releasing the button works out the echo mode anew, which hides a non-empty password again.
    connect(Image2, &QToolButton::released, this, &TFormLogin::EditPasswordChange);
    connect(BtnAuth, &QPushButton::clicked, this, &TFormLogin::BtnAuthClick);
    connect(BtnAuthVK, &QPushButton::clicked, this, &TFormLogin::BtnAuthVKClick);

    // FormCreate. The remembered password comes from the secret store when it answers; what
    // the user typed meanwhile stays.
    EditLogin->setText(ReadRegString(QStringLiteral("login")));
    CheckBoxSavePass->setChecked(ReadRegBool(QStringLiteral("SavePass")));
    // Sets the first echo mode by hand, since textChanged comes only with a change of the text.
    EditPasswordChange();
    // The answer may come after the window is gone, so the callback holds a QPointer and checks it
    // before touching any field.
    secrets_.ReadPassword([window = QPointer<TFormLogin>(this)](const QString& password) {
        if (window.isNull() || password.isEmpty() || !window->EditPassword->text().isEmpty())
            return;
        window->EditPassword->setText(password);
    });
    // The session's own token stays as it is: this window may only change the account.
    CheckBoxSaveToken->setChecked(SignInSecrets::SignInKept());
}

bool TFormLogin::ReserveShown() const {
    // isHidden() tells whether the button itself was hidden, whereas isVisible() would also be
    // false while the dialog as a whole is not on screen.
    return !BtnAuth->isHidden();
}

void TFormLogin::EditPasswordChange() {
    // An empty field is in normal mode and any text turns it to dots. Image2 overrides this while
    // pressed, until the next call.
    EditPassword->setEchoMode(EditPassword->text().isEmpty() ? QLineEdit::Normal
                                                             : QLineEdit::Password);
    EditPassword->end(false);
}

void TFormLogin::ShowReserve() {
    for (QWidget* w : reserveControls_) w->show();
    LabelInfoAuth->hide();
    // Enter must now start the password sign-in, so the browser button gives up both its default
    // roles before BtnAuth takes over.
    BtnAuthVK->setDefault(false);
    BtnAuthVK->setAutoDefault(false);
    BtnAuth->setDefault(true);
    EditLogin->setFocus();
}

void TFormLogin::ShowFailure() {
    skedlo::ShowMessage(this, kFailure, skedlo::PromptIcon::Warning, QStringLiteral("Авторизация"));
}

// Enter in the password field calls this directly, without the button, so disabling BtnAuth is not
// enough to stop a second run: the flag has to be checked as well.
void TFormLogin::BtnAuthClick() {
    if (signingIn_) return;
    SetBusy(true);
    client_.UserLogin = EditLogin->text().trimmed();
    client_.UserPassword = EditPassword->text().trimmed();
    // A client of its own on a pool thread; only the token comes back.
    TVKClient asker;
    asker.UserLogin = client_.UserLogin;
    asker.UserPassword = client_.UserPassword;
    asker.apiTimeouts = client_.apiTimeouts;
    auto* watcher = new QFutureWatcher<QString>(this);
    // Connected before setFuture so that a job that ends at once is not missed. The watcher is a
    // child of the window: if the window is destroyed first, the callback does not run, while the
    // job goes on with its own copies. deleteLater is used because the watcher is still emitting
    // its signal here.
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
        watcher->deleteLater();
        FinishReserveSignIn(watcher->result());
    });
    // The job works on a copy of `asker` and touches nothing of the window. A refused sign-in
    // comes back as an empty string, which FinishReserveSignIn takes as failure.
    watcher->setFuture(QtConcurrent::run(
        [asker]() mutable { return asker.VK_AuthByPassword() ? asker.AccessToken : QString(); }));
}

void TFormLogin::FinishReserveSignIn(const QString& token) {
    // Comes before any message, so that the wait cursor is gone and the buttons work again once
    // the message is closed.
    SetBusy(false);
    if (token.trimmed().isEmpty()) {
        ShowFailure();
        return;
    }
    client_.AccessToken = token;
    client_.VKID = {};  // nothing renews a token of the reserve sign-in
    WriteRegString(QStringLiteral("login"), EditLogin->text());
    if (CheckBoxSavePass->isChecked()) secrets_.KeepPassword(EditPassword->text());
    // Written with the box clear too: ReadPassword checks this setting first and gives an empty
    // password when it is off.
    WriteRegBool(QStringLiteral("SavePass"), CheckBoxSavePass->isChecked());
    done(SignedIn);
}

void TFormLogin::BtnAuthVKClick() {
    if (signingIn_) return;
    // Without an application of the product's own, the user's own one signs in.
    if (ConfiguredAppId().isEmpty()) {
        // Cancelling returns before SetBusy(true), so there is no busy state to undo.
        if (!AskForOwnAppId(this)) return;
        LabelOwnApp->setVisible(HasOwnAppId());
    }
    // One sign-in at a time: the buttons wait until this one has ended.
    SetBusy(true);
    // Read after the dialog above, which may just have stored a different route.
    if (ConfiguredSignInFlow() == TSignInFlow::Implicit) {
        ImplicitSignIn();
    } else {
        VKIDSignIn();
    }
}

// Both attempts use the same address. If the first gives no token and the user agrees to a second
// that fails too, the reserve fields appear and then the failure message. If the user declines,
// the message comes without the fields.
void TFormLogin::ImplicitSignIn() {
    const QUrl url = AuthorizationUrl();
    const QString redirect = ImplicitRedirectUri();
    // The session's token changes only when a new one came: a failed or cancelled sign-in
    // (an account change) keeps the one the program works with.
    QString token;
    TVKClient::ExtractTokenFromURL(browser_(this, 1, url, redirect), token);
    if (token.trimmed().isEmpty() && AskForSecondAttempt(this)) {
        TVKClient::ExtractTokenFromURL(browser_(this, 2, url, redirect), token);
        if (token.trimmed().isEmpty()) ShowReserve();
    }
    SetBusy(false);
    if (token.trimmed().isEmpty()) {
        ShowFailure();
        return;
    }
    // This flow has nothing to renew the token with; the empty session also replaces that of an
    // earlier VK ID sign-in.
    Finish(token, {});
}

// Each attempt builds its own request, and its redirect is parsed against that same request. With
// errors both times the path is: attempt 1, the question, attempt 2, ShowReserve, then the failure
// message after the loop. Declining the question breaks out to the message directly.
void TFormLogin::VKIDSignIn() {
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const TVKIDRequest request = StartVKIDSignIn();
        const TVKIDRedirect redirect =
            ParseVKIDRedirect(browser_(this, attempt, request.url, request.redirectUri), request);
        if (redirect.error.isEmpty()) {
            auto* watcher = new QFutureWatcher<TVKIDTokens>(this);
            connect(watcher, &QFutureWatcher<TVKIDTokens>::finished, this, [this, watcher] {
                watcher->deleteLater();
                FinishVKIDSignIn(watcher->result());
            });
            const THttpTimeouts timeouts = client_.apiTimeouts;
            // Captures copies, because this function returns, and its locals end, while the
            // exchange still runs.
            watcher->setFuture(QtConcurrent::run([request, redirect, timeouts] {
                return ExchangeVKIDCode(request, redirect, timeouts);
            }));
            // Leaves the window busy on purpose: FinishVKIDSignIn ends that state when the
            // exchange has answered.
            return;
        }
        WriteLog(QStringLiteral("VK ID: ") + redirect.error, LogError);
        if (attempt == 2) {
            ShowReserve();
        } else if (!AskForSecondAttempt(this)) {
            break;
        }
    }
    SetBusy(false);
    ShowFailure();
}

// A failed exchange does not count as a failed browser attempt: the reserve fields are not opened,
// and the user may press the button again for a fresh start.
void TFormLogin::FinishVKIDSignIn(const TVKIDTokens& tokens) {
    SetBusy(false);
    if (!tokens.ok) {
        WriteLog(QStringLiteral("VK ID: ") + tokens.error, LogError);
        skedlo::ShowMessage(this,
                            QStringLiteral("VK ID не выдал доступ: %1\n\nПопробуйте войти ещё раз.")
                                .arg(tokens.error),
                            skedlo::PromptIcon::Warning);
        return;
    }
    Finish(tokens.accessToken, {tokens.refreshToken, tokens.deviceId, tokens.expiresAt});
}

// The common end of both browser routes. KeepSignIn is called with the box clear as well, since it
// then removes what an earlier sign-in had stored. The dialog's result is SignedIn (10), distinct
// from QDialog's Accepted (1) and Rejected (0).
void TFormLogin::Finish(const QString& token, const TVKIDSession& session) {
    client_.AccessToken = token;
    client_.VKID = session;
    secrets_.KeepSignIn(token, session, CheckBoxSaveToken->isChecked());
    done(SignedIn);
}

void TFormLogin::SetBusy(bool busy) {
    // Qt stacks override cursors, so each one set needs exactly one restore. Ignoring a repeated
    // call keeps the two in step.
    if (busy == signingIn_) return;
    signingIn_ = busy;
    BtnAuthVK->setEnabled(!busy);
    BtnAuth->setEnabled(!busy);
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}
