#include "ui/updates/form_updates.h"

#include "common/product_constants.h"
#include "common/web_links.h"
#include "ui/common/app_icon.h"

#include <QLabel>
#include <QPushButton>

namespace {

QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->resize(480, 20);
    return label;
}

}  // namespace

TFormUpdates::TFormUpdates(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormUpdates"));
    setWindowTitle(QStringLiteral("Доступна новая версия"));
    setFixedSize(550, 295);
    setStyleSheet(
        QStringLiteral("QDialog#FormUpdates { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop:0 #dfe9f5, stop:1 #ffffff); }"));
    auto* picture = new QLabel(this);
    picture->setPixmap(AppIcon().pixmap(64, 64));
    picture->move(40, 20);
    LabelFXTop = Label(this, "LabelFXTop", ProductName, 40, 96);
    LabelFXTop->resize(389, 33);
    QFont headline = LabelFXTop->font();
    headline.setPixelSize(24);
    headline.setBold(true);
    LabelFXTop->setFont(headline);
    LabelFXTop->setStyleSheet(QStringLiteral("color: rgb(44, 44, 44);"));
    Label(this, "sLabel3", QStringLiteral("Вот несколько причин, чтобы обновиться"), 40, 133);
    LabelUpdate1 = Label(this, "LabelUpdate1", QStringLiteral("Строка обновления 1"), 40, 155);
    LabelUpdate2 = Label(this, "LabelUpdate2", QStringLiteral("Строка обновления 1"), 40, 174);
    LabelUpdate3 = Label(this, "LabelUpdate3", QStringLiteral("Строка обновления 1"), 40, 194);
    LabelUpdate4 = Label(this, "LabelUpdate4", QStringLiteral("Строка обновления 1"), 40, 214);

    auto* download = new QPushButton(QStringLiteral("Скачать новую версию"), this);
    download->setObjectName(QStringLiteral("BtnDownload"));
    download->setGeometry(10, 249, 227, 37);
    auto* close = new QPushButton(CloseCaption, this);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setGeometry(419, 249, 122, 37);
    connect(download, &QPushButton::clicked, this, &TFormUpdates::BtnDownloadClick);
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

void TFormUpdates::ShowLines(const QStringList& lines) {
    QLabel* labels[] = {LabelUpdate1, LabelUpdate2, LabelUpdate3, LabelUpdate4};
    for (int i = 0; i < 4 && i < lines.size(); ++i) labels[i]->setText(lines[i]);
    show();
    raise();
    activateWindow();
}

void TFormUpdates::BtnDownloadClick() {
    OpenURL(DownloadURL());
}
