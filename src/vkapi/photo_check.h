#pragma once

#include "queue/post_records.h"

#include <QSize>
#include <QString>

#include <optional>

// What VK takes as a photo: JPG, PNG or GIF, up to 50 MB, width plus height at most
// 14,000 px, the long side at most 20 times the short one. Checked from the file's own header
// before anything is uploaded, so a photo VK would refuse fails its post at once instead of after
// an upload.
struct TPhotoFileInfo {
    enum Problem {
        None,
        Missing,
        Unreadable,
        WrongFormat,
        TooHeavy,
        TooLarge,
        TooElongated
    } problem = None;
    QString format;  // "jpeg", "png", "gif"
    QSize size;      // in pixels, when the header tells
    qint64 bytes = 0;
};

TPhotoFileInfo InspectPhotoFile(const QString& path);

// The reason to show when VK would not take the photo; empty when it would.
QString PhotoProblemText(const TPhotoFileInfo& info, const QString& path);

// VK takes at most this many photos and videos in one post; audio does not count.
inline constexpr int kMaxMediaPerPost = 10;
inline constexpr char kTooManyMediaText[] = "больше 10 фото и видео — ВКонтакте не примет";
// The photos and videos among a post's attachments.
int MediaCount(const TVKAttachesArr& attaches);
