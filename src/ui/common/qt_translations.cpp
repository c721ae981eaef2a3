#include "ui/common/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The few texts of Qt that its Russian translation (Debian's, for Qt 6.4) lacks: the kinds
// the file dialog's list gives a folder, a drive and what it cannot tell.
class QtTextsTheTranslationLacks : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        static const char* const kTexts[][2] = {
            {"Folder", "Папка"}, {"Drive", "Диск"}, {"Unknown", "Неизвестно"}};
        for (const auto& [english, russian] : kTexts) {
            if (qstrcmp(sourceText, english) == 0) return QString::fromUtf8(russian);
        }
        return {};  // the next translator is asked
    }
};

}  // namespace

bool InstallQtTranslations(QCoreApplication& app) {
    // Owned by the application object, which uses it until it ends.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    // The translator installed last is asked first.
    return QCoreApplication::installTranslator(translator) &&
           QCoreApplication::installTranslator(new QtTextsTheTranslationLacks(&app));
}
