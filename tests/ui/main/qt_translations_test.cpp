#include "ui/common/qt_translations.h"
#include "ui/main/latin_words.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>

namespace {

// Qt's own buttons among the program's Russian texts speak Russian too.
TEST(QtTranslationsTest, MessageBoxButtonsAreRussian) {
    ASSERT_TRUE(InstallQtTranslations(*QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Question, "Skedlo", "?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), "Да");
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(u'&'), "Нет");
}

// The file dialog Qt draws itself: its labels, buttons and tool tips, the names of its
// list's columns and the kind it gives a folder.
TEST(QtTranslationsTest, TheFileDialogIsRussian) {
    ASSERT_TRUE(InstallQtTranslations(*QCoreApplication::instance()));
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("Записи"));
    QFileDialog dialog(nullptr, {}, folder.path(), "Файлы истории программы (*.dat)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    auto* list = dialog.findChild<QAbstractItemView*>("treeView");
    ASSERT_NE(list, nullptr);
    const QAbstractItemModel* files = list->model();
    QModelIndex entry;
    for (int i = 0; i < 500 && !entry.isValid(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);  // the folder is read aside
        entry = files->index(0, 2, list->rootIndex());
    }
    ASSERT_TRUE(entry.isValid());

    QList<latin_words::Text> texts = latin_words::Collect(&dialog);
    for (int column = 0; column < files->columnCount(); ++column)
        texts.append({"column", files->headerData(column, Qt::Horizontal).toString()});
    texts.append({"kind of a folder", entry.data().toString()});
    EXPECT_EQ(entry.data().toString(), "Папка");
    const QStringList offending = latin_words::Offending(texts);
    EXPECT_TRUE(offending.isEmpty()) << offending.join('\n').toStdString();
}

}  // namespace
