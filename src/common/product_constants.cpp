#include "common/product_constants.h"

#include "common/product_config.h"

QString CommunityPageURL() {
    return QStringLiteral("https://") + ProductSetting(QStringLiteral("VKWebHost")) + u'/' +
           ProductSetting(QStringLiteral("CommunityScreenName"));
}

QString FreeProductsURL() {
    return QStringLiteral("http://") + ProductSetting(QStringLiteral("MakerFreeHost"));
}

QString SupportURL() {
    return QStringLiteral("http://") + ProductSetting(QStringLiteral("MakerMainHost")) +
           QStringLiteral("/contact.php");
}

QString MainSiteURL() {
    return QStringLiteral("http://") + ProductSetting(QStringLiteral("MakerMainHost"));
}

QString WelcomeURL() {
    return FreeProductsURL() +
           QStringLiteral(
               "/welcome.php?utm_source=app_skedlo&utm_medium=referral&utm_campaign=skedlo");
}

QString UpdateInfoURL() {
    return FreeProductsURL() + QStringLiteral("/appupd/skedloupd.txt");
}

QString DownloadURL() {
    return FreeProductsURL() + QStringLiteral("/apps/Skedlo.exe");
}

QString AuthorLine() {
    return ProductSetting(QStringLiteral("AuthorLine"));
}

QString AuthorCaption() {
    return ProductSetting(QStringLiteral("AuthorCaption"));
}
