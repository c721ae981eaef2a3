#include "ui/main/save_failure_banner.h"

TSaveFailureBanner::TSaveFailureBanner(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("SaveFailureBanner"));
    setWordWrap(true);
    setMargin(6);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A palette, not a style sheet: a style sheet would bring the style sheet engine into
    // the start.
    setAutoFillBackground(true);
    QPalette alarm = palette();
    alarm.setColor(QPalette::Window, QColor(0xfd, 0xe2, 0xe1));
    alarm.setColor(QPalette::WindowText, QColor(0x9b, 0x1c, 0x1c));
    setPalette(alarm);
    hide();
}

void TSaveFailureBanner::ShowFailure(const QString& error) {
    setText(QStringLiteral("%1\nНе закрывайте программу, пока сохранение не удастся: очередь "
                           "сохраняется снова каждые 30 секунд.")
                .arg(error));
    show();
}
