// The application style that looks its standard icons up only when they are painted: the
// icons must come out as the style's own, for every kind of request a widget makes.

#include "ui/common/deferred_icon_style.h"

#include <QImage>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

TEST(DeferredIconStyleTest, IconsArePaintedAsTheBaseStyleWouldPaintThem) {
    auto deferred = std::make_unique<DeferredIconStyle>(QStyleFactory::create("Fusion"));
    const std::unique_ptr<QStyle> plain(QStyleFactory::create("Fusion"));
    for (QStyle::StandardPixmap which :
         {QStyle::SP_DialogSaveButton, QStyle::SP_FileIcon, QStyle::SP_MessageBoxInformation,
          QStyle::SP_LineEditClearButton, QStyle::SP_ToolBarHorizontalExtensionButton}) {
        const QIcon icon = deferred->standardIcon(which);
        const QIcon expected = plain->standardIcon(which);
        ASSERT_FALSE(icon.isNull()) << which;
        EXPECT_EQ(icon.availableSizes(), expected.availableSizes()) << which;
        EXPECT_EQ(icon.actualSize(QSize(32, 32)), expected.actualSize(QSize(32, 32))) << which;
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            EXPECT_EQ(icon.pixmap(QSize(32, 32), mode).toImage(),
                      expected.pixmap(QSize(32, 32), mode).toImage())
                << which << ' ' << mode;
        }
        // A copy of the icon is the same icon.
        const QIcon copy = icon;
        EXPECT_EQ(copy.pixmap(QSize(16, 16)).toImage(), expected.pixmap(QSize(16, 16)).toImage());
    }
}
