#include "ui/main/tool_panel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolBar>

ToolPanel::ToolPanel(QWidget* parent) : QWidget(parent) {
    // The margins and spacing the style gives a toolbar's items.
    const int margin = style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, this) +
                       style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, this);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(margin, margin, margin, margin);
    row_->setSpacing(style()->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, this));
}

void ToolPanel::AddWidget(QWidget* widget) {
    row_->addWidget(widget);
}

void ToolPanel::AddStretch() {
    row_->addStretch(1);
}

void ToolPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionToolBar option;
    option.initFrom(this);
    option.state |= QStyle::State_Horizontal;
    option.lineWidth = style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, this);
    option.features = QStyleOptionToolBar::None;
    option.toolBarArea = Qt::TopToolBarArea;
    option.positionOfLine = QStyleOptionToolBar::OnlyOne;
    option.positionWithinLine = QStyleOptionToolBar::OnlyOne;
    style()->drawControl(QStyle::CE_ToolBar, &option, &painter, this);
}
