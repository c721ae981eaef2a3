#include "ui/updates/form_about.h"

#include "common/product_constants.h"
#include "common/web_links.h"
#include "ui/common/app_icon.h"

#include <QLabel>
#include <QPushButton>

namespace {

QLabel* Link(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(
        QStringLiteral("<a href=\"#\" style=\"color:navy; font-weight:bold\">%1</a>").arg(text),
        parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

}  // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("О программе..."));
    setFixedSize(550, 371);
    setStyleSheet(
        QStringLiteral("QDialog#FormAbout { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop:0 #dfe9f5, stop:1 #ffffff); }"));
    auto* picture = new QLabel(this);
    picture->setPixmap(AppIcon().pixmap(72, 72));
    picture->move(58, 24);

    ProgrammLabel = new QLabel(ProductName, this);
    ProgrammLabel->setObjectName(QStringLiteral("ProgrammLabel"));
    QFont nameFont(QStringLiteral("Arial"));
    nameFont.setPixelSize(16);
    nameFont.setBold(true);
    ProgrammLabel->setFont(nameFont);
    ProgrammLabel->move(58, 107);
    ProgrammLabel->adjustSize();
    VersionLabel = new QLabel(VersionCaption + QStringLiteral(": ") + ProductVersion, this);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    VersionLabel->move(58, 129);
    VersionLabel->adjustSize();
    AuthorLabel = new QLabel(AuthorCaption() + QStringLiteral(": ") + AuthorLine(), this);
    AuthorLabel->setObjectName(QStringLiteral("AuthorLabel"));
    AuthorLabel->move(58, 151);
    AuthorLabel->adjustSize();
    InfoLabel = new QLabel(
        QStringLiteral("Skedlo - современная и удобная БЕСПЛАТНАЯ программа отложенного постинга "
                       "вконтакте.\nБудет полезна владельцам сообществ (групп), которые хотят "
                       "публиковать материалы, планируя задания на долгое время вперед!"),
        this);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->setGeometry(58, 181, 483, 68);
    InfoLabel->setWordWrap(true);

    SiteLabel = Link(this, "SiteLabel", QStringLiteral("Сайт программы"), QRect(22, 282, 257, 16));
    SupportLabel = Link(this, "SupportLabel", QStringLiteral("Техническая поддержка"),
                        QRect(288, 282, 259, 16));
    // Despite its caption the site label leads to the product's community page.
    connect(SiteLabel, &QLabel::linkActivated, this, [] { OpenURL(CommunityPageURL()); });
    connect(SupportLabel, &QLabel::linkActivated, this, [] { OpenURL(SupportURL()); });

    auto* close = new QPushButton(CloseCaption, this);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setGeometry(419, 327, 122, 33);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}
