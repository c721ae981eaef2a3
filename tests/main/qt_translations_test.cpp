#include "ui/common/qt_translations.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace {

// Qt's own buttons among the program's Russian texts speak Russian too.
TEST(QtTranslationsTest, MessageBoxButtonsAreRussian) {
    ASSERT_TRUE(InstallQtTranslations(*QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Question, "Skedlo", "?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), "Да");
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(u'&'), "Нет");
}

}  // namespace
