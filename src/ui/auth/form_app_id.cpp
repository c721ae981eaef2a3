#include "ui/auth/form_app_id.h"

#include "common/settings_store.h"
#include "common/web_links.h"
#include "ui/auth/browser_sign_in.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// VK ID's cabinet, where business profiles are confirmed and VK ID applications created.
const QString kCabinetAddress = QStringLiteral("https://id.vk.com/about/business/go");
// The older developer settings, where Standalone applications live.
const QString kDevAddress = QStringLiteral("https://dev.vk.com/ru/admin/apps-list");

QLabel* WrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setOpenExternalLinks(false);
    QObject::connect(label, &QLabel::linkActivated, parent,
                     [](const QString& link) { OpenURL(link); });
    return label;
}

}  // namespace

QString TFormAppId::RedirectAddress(TSignInFlow flow) {
    return flow == TSignInFlow::Implicit ? ImplicitRedirectUri() : VKIDRedirectUri();
}

QString TFormAppId::HowTo(TSignInFlow flow) {
    if (flow == TSignInFlow::Implicit) {
        return QStringLiteral(
                   "<ol><li>Откройте <a href=\"%1\">%1</a> и войдите своей учётной записью.</li>"
                   "<li>Возьмите своё приложение типа <b>Standalone</b> или создайте его, если "
                   "ВКонтакте ещё позволяет создать приложение этого типа. В настройках оно "
                   "должно быть включено.</li>"
                   "<li>Скопируйте <b>ID приложения</b> (число) и вставьте его ниже.</li></ol>"
                   "<p>Адрес возврата — страница ВКонтакте <b>%2</b>, указывать его не нужно. "
                   "При входе ВКонтакте покажет доступы, которые просит Skedlo (стена, "
                   "фотографии, сообщества): разрешите их все.</p>"
                   "<p>Этот путь ВКонтакте называет для публикации записей (wall.post): "
                   "токен приложения Standalone. Сам способ входа ВКонтакте считает "
                   "устаревшим, и новым приложениям его может не дать.</p>")
            .arg(kDevAddress, RedirectAddress(flow).toHtmlEscaped());
    }
    return QStringLiteral(
               "<ol><li>Откройте кабинет VK ID <a href=\"%1\">%1</a>, войдите и подтвердите "
               "<b>бизнес-профиль</b> (ВКонтакте проверяет его, это занимает время).</li>"
               "<li>Создайте приложение: платформа «Web», базовый домен — localhost, "
               "доверенный адрес перенаправления (Redirect URL):<br><b>%2</b></li>"
               "<li>Подайте заявку на <b>расширенный доступ</b> к стене (wall) и фотографиям "
               "(photos). Новое приложение получает только базовые данные; без одобренного "
               "«wall» ВКонтакте не даст публиковать записи.</li>"
               "<li>Скопируйте <b>ID приложения</b> (число) и вставьте его ниже.</li></ol>"
               "<p>После каждого входа Skedlo спрашивает ВКонтакте, какие права даны, и "
               "скажет, если каких-то не хватает.</p>")
        .arg(kCabinetAddress, RedirectAddress(flow).toHtmlEscaped());
}

TFormAppId::TFormAppId(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormAppId"));
    setWindowTitle(QStringLiteral("Приложение ВКонтакте"));
    auto* intro = WrappedLabel(
        QStringLiteral("<p>Skedlo входит во ВКонтакте через ваше собственное приложение VK. "
                       "Публиковать записи на стене сообщества ВКонтакте сегодня даёт двумя "
                       "путями — выберите свой:</p>"),
        this);

    RadioStandalone =
        new QRadioButton(QStringLiteral("Приложение &Standalone, прежний способ входа"), this);
    RadioStandalone->setObjectName(QStringLiteral("RadioStandalone"));
    RadioVKID = new QRadioButton(
        QStringLiteral("Приложение &VK ID: бизнес-профиль и расширенный доступ"), this);
    RadioVKID->setObjectName(QStringLiteral("RadioVKID"));
    auto* routes = new QButtonGroup(this);
    routes->addButton(RadioStandalone);
    routes->addButton(RadioVKID);
    (ConfiguredSignInFlow() == TSignInFlow::Implicit ? RadioStandalone : RadioVKID)
        ->setChecked(true);

    LabelHowTo = WrappedLabel({}, this);
    LabelHowTo->setObjectName(QStringLiteral("LabelHowTo"));
    auto* kept = WrappedLabel(
        QStringLiteral("<p>Номер и способ входа сохранятся в ваших настройках; изменить их можно "
                       "в окне входа («Приложение VK и способ входа»).</p>"),
        this);

    auto* label = new QLabel(QStringLiteral("&ID приложения:"), this);
    EditAppId = new QLineEdit(this);
    EditAppId->setObjectName(QStringLiteral("EditAppId"));
    EditAppId->setPlaceholderText(QStringLiteral("например, 51234567"));
    EditAppId->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,12}")), this));
    label->setBuddy(EditAppId);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    BtnOk = buttons->button(QDialogButtonBox::Ok);
    BtnOk->setText(QStringLiteral("Сохранить"));
    BtnOk->setEnabled(false);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(EditAppId, &QLineEdit::textChanged, this,
            [this](const QString& text) { BtnOk->setEnabled(text.toLongLong() > 0); });
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormAppId::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(RadioStandalone, &QRadioButton::toggled, this, &TFormAppId::ShowHowTo);
    // The user's own application, when one is kept already.
    if (HasOwnAppId()) EditAppId->setText(ReadRegString(QStringLiteral("VKAppId")).trimmed());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(RadioStandalone);
    layout->addWidget(RadioVKID);
    layout->addWidget(LabelHowTo);
    layout->addWidget(kept);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(EditAppId, 1);
    layout->addLayout(row);
    layout->addWidget(buttons);
    ShowHowTo();
    resize(560, sizeHint().height());
    EditAppId->setFocus();
}

TSignInFlow TFormAppId::ChosenFlow() const {
    return RadioStandalone->isChecked() ? TSignInFlow::Implicit : TSignInFlow::VKID;
}

void TFormAppId::ShowHowTo() {
    LabelHowTo->setText(HowTo(ChosenFlow()));
}

void TFormAppId::Accept() {
    const QString id = EditAppId->text().trimmed();
    if (id.toLongLong() <= 0) return;
    if (!WriteRegString(QStringLiteral("VKAppId"), id)) return;
    if (!KeepSignInFlow(ChosenFlow())) return;
    accept();
}

bool AskForOwnAppId(QWidget* parent) {
    TFormAppId dialog(parent);
    return dialog.exec() == QDialog::Accepted && !ConfiguredAppId().isEmpty();
}

bool HasOwnAppId() {
    return ReadRegString(QStringLiteral("VKAppId")).trimmed().toLongLong() > 0;
}
