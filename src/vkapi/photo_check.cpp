#include "vkapi/photo_check.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr qint64 kMaxPhotoBytes = 50LL * 1024 * 1024;
constexpr int kMaxWidthPlusHeight = 14000;
constexpr int kMaxSideRatio = 20;  // the long side at most 20 times the short one

bool TooElongated(QSize size) {
    if (!size.isValid()) return false;
    const qint64 shorter = qMin(size.width(), size.height());
    const qint64 longer = qMax(size.width(), size.height());
    return shorter == 0 || longer > shorter * kMaxSideRatio;
}

int BigEndian16(const uchar* p) {
    return (p[0] << 8) | p[1];
}
int LittleEndian16(const uchar* p) {
    return p[0] | (p[1] << 8);
}
qint64 BigEndian32(const uchar* p) {
    return (qint64(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// The frame size of a JPEG: the first start-of-frame segment, found by walking the segments.
QSize JpegSize(QFile& file) {
    if (!file.seek(2)) return {};  // past the start-of-image marker
    while (true) {
        QByteArray marker = file.read(2);
        if (marker.size() < 2 || uchar(marker[0]) != 0xFF) return {};
        uchar type = uchar(marker[1]);
        while (type == 0xFF) {  // fill bytes
            const QByteArray next = file.read(1);
            if (next.isEmpty()) return {};
            type = uchar(next[0]);
        }
        if (type == 0xD8 || type == 0x01 || (type >= 0xD0 && type <= 0xD7)) continue;
        const QByteArray length = file.read(2);
        if (length.size() < 2) return {};
        const int segment = BigEndian16(reinterpret_cast<const uchar*>(length.constData()));
        if (segment < 2) return {};
        const bool frame =
            type >= 0xC0 && type <= 0xCF && type != 0xC4 && type != 0xC8 && type != 0xCC;
        if (frame) {
            const QByteArray body = file.read(5);
            if (body.size() < 5) return {};
            const auto* p = reinterpret_cast<const uchar*>(body.constData());
            return {BigEndian16(p + 3), BigEndian16(p + 1)};
        }
        if (!file.seek(file.pos() + segment - 2)) return {};
    }
}

}  // namespace

TPhotoFileInfo InspectPhotoFile(const QString& path) {
    TPhotoFileInfo info;
    const QFileInfo fileInfo(path);
    if (path.isEmpty() || !fileInfo.exists() || !fileInfo.isFile()) {
        info.problem = TPhotoFileInfo::Missing;
        return info;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        info.problem = TPhotoFileInfo::Unreadable;
        return info;
    }
    info.bytes = file.size();
    const QByteArray head = file.peek(32);
    const auto* p = reinterpret_cast<const uchar*>(head.constData());
    if (head.startsWith("\x89PNG\r\n\x1a\n") && head.size() >= 24) {
        info.format = QStringLiteral("png");
        info.size = QSize(int(BigEndian32(p + 16)), int(BigEndian32(p + 20)));
    } else if ((head.startsWith("GIF87a") || head.startsWith("GIF89a")) && head.size() >= 10) {
        info.format = QStringLiteral("gif");
        info.size = QSize(LittleEndian16(p + 6), LittleEndian16(p + 8));
    } else if (head.startsWith("\xFF\xD8\xFF")) {
        info.format = QStringLiteral("jpeg");
        info.size = JpegSize(file);
    } else {
        info.problem = TPhotoFileInfo::WrongFormat;
        return info;
    }
    if (info.bytes > kMaxPhotoBytes) {
        info.problem = TPhotoFileInfo::TooHeavy;
    } else if (info.size.isValid() &&
               qint64(info.size.width()) + info.size.height() > kMaxWidthPlusHeight) {
        info.problem = TPhotoFileInfo::TooLarge;
    } else if (TooElongated(info.size)) {
        info.problem = TPhotoFileInfo::TooElongated;
    }
    return info;
}

QString PhotoProblemText(const TPhotoFileInfo& info, const QString& path) {
    const QString name = QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
    switch (info.problem) {
        case TPhotoFileInfo::None:
            return {};
        case TPhotoFileInfo::Missing:
            return QStringLiteral("Нет файла фото «%1»").arg(name);
        case TPhotoFileInfo::Unreadable:
            return QStringLiteral("Не удалось прочитать фото «%1»").arg(name);
        case TPhotoFileInfo::WrongFormat:
            return QStringLiteral("Фото «%1» не в формате JPG, PNG или GIF").arg(name);
        case TPhotoFileInfo::TooHeavy:
            return QStringLiteral("Фото «%1» больше 50 МБ").arg(name);
        case TPhotoFileInfo::TooLarge:
            return QStringLiteral(
                       "Фото «%1» слишком велико: %2×%3 точек (ширина и высота вместе "
                       "— не больше 14 000)")
                .arg(name)
                .arg(info.size.width())
                .arg(info.size.height());
        case TPhotoFileInfo::TooElongated:
            return QStringLiteral(
                       "Фото «%1» слишком вытянуто: %2×%3 точек (длинная сторона — не больше "
                       "20 коротких)")
                .arg(name)
                .arg(info.size.width())
                .arg(info.size.height());
    }
    return {};
}

int MediaCount(const TVKAttachesArr& attaches) {
    int count = 0;
    for (const TVKAttaches& attach : attaches)
        if (attach.AttachType == u"photo" || attach.AttachType == u"video") ++count;
    return count;
}
