#include "common/app_paths.h"

#include "common/product_constants.h"

#include <QStandardPaths>

QString GetSpecialFolder(int CSIDL) {
    QString path;
    switch (CSIDL) {
        case CSIDL_APPDATA:
        case CSIDL_LOCAL_APPDATA:
            path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
            break;
        case CSIDL_PERSONAL:
            path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            break;
        default:
            return {};
    }
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path;
}

QString GetAppDataDir() {
    return GetSpecialFolder(CSIDL_APPDATA) + u'/' + CompanyName + u'/' + ProductName + u'/';
}

QString SettingsFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           CompanyName + u'/' + ProductName + QStringLiteral(".conf");
}
