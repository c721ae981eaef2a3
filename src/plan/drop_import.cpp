/*
 * Sorts dropped files by extension, cuts a dropped text into posts at its separator lines, and
 * packs the photos of image-only posts together. The functions share no state and open no file:
 * the kind of a file comes from its path alone, and the text arrives already read.
 */
#include "plan/drop_import.h"

#include "common/text_codec.h"

#include <QFileInfo>

#include <algorithm>

QStringList SplitTextIntoPosts(const QString& text) {
    QStringList lines = skedlo::NormalizeLineBreaks(text).split(QStringLiteral("\r\n"));
    QStringList posts;
    QStringList block;
    auto isBlank = [](const QString& line) {
        return std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() <= 32; });
    };
    // Closes the block gathered so far. A block emptied by the trimming adds no post, so two
    // separators in a row are harmless.
    auto endBlock = [&] {
        // Blank lines around a separator belong to neither post.
        while (!block.isEmpty() && isBlank(block.first())) block.removeFirst();
        while (!block.isEmpty() && isBlank(block.last())) block.removeLast();
        if (!block.isEmpty()) posts << block.join(QStringLiteral("\r\n"));
        block.clear();
    };
    for (const QString& line : lines) {
        if (line.contains(QStringLiteral("***"))) {
            endBlock();
        } else {
            block << line;
        }
    }
    // The last block has no separator after it; without this call a text with no separator would
    // give nothing.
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

bool IsImagePost(const TDroppedPost& post) {
    // std::all_of is true for an empty list, so the check for attachments keeps an entirely empty
    // post from counting as an image.
    return post.text.isEmpty() && !post.attaches.isEmpty() &&
           std::all_of(post.attaches.cbegin(), post.attaches.cend(),
                       [](const TVKAttaches& attach) { return attach.AttachType == u"photo"; });
}

QList<TDroppedPost> GatherImages(const QList<TDroppedPost>& posts, int perPost) {
    QList<TDroppedPost> gathered;
    // An index and not a pointer, since appending to the list may move its elements. Text posts do
    // not reset it: with two photos per post, photo A, text T, photos B and C become [A, B], T,
    // [C].
    qsizetype filling = -1;  // the gathered post that takes the next photos
    for (const TDroppedPost& post : posts) {
        if (!IsImagePost(post)) {
            gathered.append(post);
            continue;
        }
        for (const TVKAttaches& photo : post.attaches) {
            if (filling < 0 || gathered[filling].attaches.size() >= perPost) {
                gathered.append(TDroppedPost{});
                filling = gathered.size() - 1;
            }
            gathered[filling].attaches.append(photo);
        }
    }
    return gathered;
}
