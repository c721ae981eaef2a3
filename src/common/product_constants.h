#pragma once

#include <QString>

// Fixed names and texts of the product. Hosts and the maker's texts are product settings
// (see product_config.h); the addresses below put the fixed paths and queries on them.
inline const QString ProductName = QStringLiteral("Skedlo");
inline const QString ProductVersion = QStringLiteral("4.0");
inline const QString ProductBuild = QStringLiteral("400");
inline const QString CompanyName = QStringLiteral("Orvane Software");
inline const QString VersionCaption = QStringLiteral("Версия программы");
inline const QString CloseCaption = QStringLiteral("Закрыть");
inline const QString LatestVersionMessage =
    QStringLiteral("Вы используете последнюю версию программы");
inline const QString MainWindowCaption = QStringLiteral("Список заданий на отложенный постинг");

// Addresses built from the product settings.
QString CommunityPageURL();  // https://<VKWebHost>/<CommunityScreenName>
QString FreeProductsURL();   // http://<MakerFreeHost>
QString SupportURL();        // http://<MakerMainHost>/contact.php
QString MainSiteURL();       // http://<MakerMainHost>
QString WelcomeURL();        // http://<MakerFreeHost>/welcome.php?utm_...
QString UpdateInfoURL();     // http://<MakerFreeHost>/appupd/skedloupd.txt
QString DownloadURL();       // http://<MakerFreeHost>/apps/Skedlo.exe

// The maker's line of the about dialog and the word put before it.
QString AuthorLine();
QString AuthorCaption();
