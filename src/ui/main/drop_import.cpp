#include "ui/main/drop_import.h"

#include "common/text_codec.h"

#include <QFileInfo>

QStringList SplitTextIntoPosts(const QString& text) {
    QStringList lines = skedlo::NormalizeLineBreaks(text).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // the final line break
    QStringList posts;
    QString block;
    auto endBlock = [&] {
        bool hasContent = false;
        for (QChar c : block) hasContent = hasContent || c.unicode() > 32;
        if (hasContent) posts << block;
        block.clear();
    };
    for (const QString& line : lines) {
        if (line.contains(QStringLiteral("***"))) {
            endBlock();
        } else {
            block += QStringLiteral("\r\n") + line;
        }
    }
    endBlock();
    return posts;
}

DroppedKind KindOfDroppedFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot >= 0 ? name.mid(dot).toUpper() : QString();
    if (ext == u".TXT") return DroppedKind::Text;
    if (ext == u".PNG" || ext == u".JPG" || ext == u".JPEG" || ext == u".BMP")
        return DroppedKind::Image;
    return DroppedKind::Unsupported;
}
