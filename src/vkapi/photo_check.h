#pragma once

#include <QSize>
#include <QString>

#include <optional>

// What VK takes as a photo: JPG, PNG or GIF, up to 50 MB, width plus height at most
// 14,000 px. Checked from the file's own header before anything is uploaded, so a photo VK
// would refuse fails its post at once instead of after an upload.
struct TPhotoFileInfo {
    enum Problem { None, Missing, Unreadable, WrongFormat, TooHeavy, TooLarge } problem = None;
    QString format;  // "jpeg", "png", "gif"
    QSize size;      // in pixels, when the header tells
    qint64 bytes = 0;
};

TPhotoFileInfo InspectPhotoFile(const QString& path);

// The reason to show when VK would not take the photo; empty when it would.
QString PhotoProblemText(const TPhotoFileInfo& info, const QString& path);
