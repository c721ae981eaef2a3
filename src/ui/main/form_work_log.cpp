#include "ui/main/form_work_log.h"

#include "common/app_paths.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

TFormWorkLog::TFormWorkLog(TWorkLog& log, QWidget* parent) : QDialog(parent), log_(log) {
    setObjectName(QStringLiteral("FormWorkLog"));
    setWindowTitle(QStringLiteral("Журнал работы"));
    setModal(false);
    resize(760, 480);

    auto* column = new QVBoxLayout(this);
    FileLabel = new QLabel(this);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    FileLabel->setWordWrap(true);
    FileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(FileLabel);

    Lines = new QPlainTextEdit(this);
    Lines->setObjectName(QStringLiteral("Lines"));
    Lines->setReadOnly(true);
    // Long lines (VK's answers) wrap, so a line is read from its start without scrolling.
    Lines->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Lines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // No more than the log itself keeps.
    Lines->setMaximumBlockCount(TWorkLog::kKeptLines);
    column->addWidget(Lines, 1);

    auto* buttons = new QDialogButtonBox(this);
    CopyButton = buttons->addButton(QStringLiteral("Копировать"), QDialogButtonBox::ActionRole);
    CopyButton->setObjectName(QStringLiteral("CopyButton"));
    CopyButton->setAutoDefault(false);
    QPushButton* close =
        buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setAutoDefault(false);
    column->addWidget(buttons);
    connect(CopyButton, &QPushButton::clicked, this, &TFormWorkLog::CopyAll);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Lines come from the publication thread and others: always handed over through the
    // window's own event loop.
    connect(&log_, &TWorkLog::lineAdded, this, &TFormWorkLog::Refresh, Qt::QueuedConnection);
    stateTimer_ = new QTimer(this);
    stateTimer_->setInterval(1000);
    connect(stateTimer_, &QTimer::timeout, this, &TFormWorkLog::Refresh);
    Refresh();
}

QString TFormWorkLog::FileStateText(const TWorkLog::TFileState& state) {
    if (state.saving && state.failed) {
        return QStringLiteral(
                   "Записать журнал в файл «%1» не удалось: строки хранятся только до конца "
                   "работы программы.")
            .arg(state.file);
    }
    if (state.saving && !state.file.isEmpty())
        return QStringLiteral("Строки также записываются в файл «%1».").arg(state.file);
    if (state.saving) {
        return QStringLiteral("Строки также записываются в файл журнала в папке «%1».")
            .arg(GetAppDataDir());
    }
    QString text = QStringLiteral(
        "Строки хранятся только до конца работы программы: запись журнала в файл выключена в "
        "настройках.");
    if (!state.file.isEmpty() && !state.failed)
        text += QStringLiteral(" Строки до её выключения — в файле «%1».").arg(state.file);
    return text;
}

void TFormWorkLog::Refresh() {
    FileLabel->setText(FileStateText(log_.FileState()));
    qint64 total = 0;
    const QStringList lines = log_.LinesAfter(shown_, &total);
    shown_ = total;
    if (lines.isEmpty()) return;
    // The view follows new lines unless the user scrolled up to read.
    QScrollBar* bar = Lines->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    Lines->appendPlainText(lines.join(u'\n'));
    if (atEnd) bar->setValue(bar->maximum());
}

void TFormWorkLog::CopyAll() {
    const QStringList lines = log_.LogLines();
    QApplication::clipboard()->setText(lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n');
}

void TFormWorkLog::showEvent(QShowEvent* event) {
    Refresh();
    stateTimer_->start();
    QDialog::showEvent(event);
}

void TFormWorkLog::hideEvent(QHideEvent* event) {
    stateTimer_->stop();
    QDialog::hideEvent(event);
}
