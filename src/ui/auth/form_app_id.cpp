#include "ui/auth/form_app_id.h"

#include "common/settings_store.h"
#include "common/web_links.h"
#include "ui/auth/browser_sign_in.h"
#include "vkapi/vkid_sign_in.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// VK ID's cabinet, where applications are created and set up.
const QString kCabinetAddress = QStringLiteral("https://id.vk.com/about/business/go");
// The older developer settings, for applications of the older sign-in.
const QString kDevAddress = QStringLiteral("https://dev.vk.com/ru/admin/apps-list");

}  // namespace

QString TFormAppId::RedirectAddress() {
    return ConfiguredSignInFlow() == TSignInFlow::Implicit ? ImplicitRedirectUri()
                                                           : VKIDRedirectUri();
}

TFormAppId::TFormAppId(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormAppId"));
    setWindowTitle(QStringLiteral("Приложение ВКонтакте"));
    const bool vkid = ConfiguredSignInFlow() == TSignInFlow::VKID;
    const QString where = vkid ? kCabinetAddress : kDevAddress;
    auto* howTo = new QLabel(
        QStringLiteral(
            "<p>Чтобы публиковать записи, Skedlo входит во ВКонтакте через ваше собственное "
            "приложение VK. Создать его можно бесплатно, один раз:</p>"
            "<ol><li>Откройте <a href=\"%1\">%1</a> и войдите своей учётной записью.</li>"
            "<li>Создайте приложение%2.</li>"
            "<li>В его настройках укажите доверенный адрес перенаправления (Redirect URL):"
            "<br><b>%3</b></li>"
            "<li>Скопируйте <b>ID приложения</b> (число) и вставьте его ниже.</li></ol>"
            "<p>Номер сохранится в ваших настройках; ввести его снова не понадобится.</p>")
            .arg(where,
                 vkid ? QStringLiteral(" (платформа «Web», базовый домен — localhost)")
                      : QStringLiteral(" типа «Standalone»"),
                 RedirectAddress().toHtmlEscaped()),
        this);
    howTo->setWordWrap(true);
    howTo->setTextFormat(Qt::RichText);
    howTo->setTextInteractionFlags(Qt::TextBrowserInteraction);
    howTo->setOpenExternalLinks(false);
    connect(howTo, &QLabel::linkActivated, this, [](const QString& link) { OpenURL(link); });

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

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(howTo);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(EditAppId, 1);
    layout->addLayout(row);
    layout->addWidget(buttons);
    resize(520, sizeHint().height());
    EditAppId->setFocus();
}

void TFormAppId::Accept() {
    const QString id = EditAppId->text().trimmed();
    if (id.toLongLong() <= 0) return;
    if (!WriteRegString(QStringLiteral("VKAppId"), id)) return;
    accept();
}

bool AskForOwnAppId(QWidget* parent) {
    TFormAppId dialog(parent);
    return dialog.exec() == QDialog::Accepted && !ConfiguredAppId().isEmpty();
}
