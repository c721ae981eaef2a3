#pragma once

#include <QProxyStyle>

// The application's style, unchanged except that its standard icons are looked up when they
// are first painted. Qt's widgets ask for some at construction (the menu bar's and a
// toolbar's overflow buttons, a line edit's clear button), and the first lookup initialises
// the desktop's icon theme and probes every image reader plugin: work the window does not
// need before it shows.
class DeferredIconStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
