#include "ui/editor/editor_logic.h"

#include "common/app_paths.h"
#include "common/local_time.h"
#include "common/product_config.h"
#include "vkapi/community_ref.h"
#include "vkapi/photo_check.h"
#include "vkapi/vk_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

QString MakeUniqueFileName(const QString& FileName, const QString& Folder) {
    const QString name = QFileInfo(FileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot >= 0 ? name.mid(dot) : QString();
    for (qint64 n = 0;; ++n) {
        const QString candidate = Folder + QString::number(n) + ext;
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

QString GetClubIDFromLink(const QString& Text, TVKClient& client) {
    const TCommunityRef ref = ParseCommunityText(Text, ProductSetting(QStringLiteral("VKWebHost")));
    if (ref.kind == TCommunityRef::Id) return ref.value;
    if (ref.kind == TCommunityRef::Invalid) return {};
    QString id;
    client.VK_GetGroupID(ref.value, id);
    return id;
}

QString CheckEditorInput(const TEditorInput& input) {
    if (input.clubText.isEmpty()) return QStringLiteral("ИД сообщества указан некорректно");
    QString text = input.message;
    while (!text.isEmpty() && text.front().unicode() <= 32) text.remove(0, 1);
    while (!text.isEmpty() && text.back().unicode() <= 32) text.chop(1);
    if (text.isEmpty() && input.attaches.isEmpty()) {
        return QStringLiteral("Не указан контент для добавления (текст или изображения)");
    }
    if (MediaCount(input.attaches) > kMaxMediaPerPost) {
        return QStringLiteral(
                   "ВКонтакте принимает в записи не больше %1 фото и видео: уберите "
                   "лишние (сейчас их %2)")
            .arg(kMaxMediaPerPost)
            .arg(MediaCount(input.attaches));
    }
    if (input.date.isValid() && input.time.isValid() && !LocalClockShows(input.date, input.time)) {
        return QStringLiteral(
                   "Времени %1 в этот день нет: часы переводятся вперёд. Выберите "
                   "другое время.")
            .arg(input.time.toString(QStringLiteral("HH:mm")));
    }
    return {};
}

QTime KeptTime(const QTime& shown, const QTime& before) {
    if (!shown.isValid()) return shown;
    if (before.isValid() && before.hour() == shown.hour() && before.minute() == shown.minute())
        return before;
    return QTime(shown.hour(), shown.minute());
}

QString PhotoFileToAttach(const QString& file, bool copyPhotos) {
    const QString dataDir = GetAppDataDir();
    const QString folder = file.left(file.lastIndexOf(u'/') + 1);
    if (!copyPhotos || folder == dataDir || !QDir().mkpath(dataDir)) return file;
    const QString copy = MakeUniqueFileName(file, dataDir);
    // A post must never point at a copy that was not written.
    return QFile::copy(file, copy) ? copy : file;
}

TMyVKItems AssemblePost(const TEditorInput& input, const QString& clubId, bool copyPhotos) {
    TMyVKItems item;
    item.ClubID = clubId;
    item.UserDate = input.date;
    item.UserTime = QTime(input.time.hour(), input.time.minute(), input.time.second());
    item.UserMSG = input.message;
    item.UserLink = input.link;
    item.FromGroup = input.fromGroup;
    item.UserSign = input.sign && input.fromGroup;
    item.Send = false;
    for (const TVKAttaches& attach : input.attaches) {
        if (IsPhotoOnlyOnVK(attach)) {
            item.UserAttach.append(attach);  // a photo only VK has: kept by its id
        } else if (attach.AttachType == u"photo") {
            item.UserAttach.append(
                {QStringLiteral("photo"), PhotoFileToAttach(attach.FileName, copyPhotos), {}, {}});
        } else if (attach.AttachType == u"audio") {
            item.UserAttach.append({QStringLiteral("audio"), {}, attach.VKId, attach.AttachName});
        }
    }
    return item;
}

QString TextCounterText(int length) {
    const QLocale russian(QLocale::Russian);
    return QStringLiteral("%1 / %2").arg(russian.toString(length),
                                         russian.toString(kWallPostTextLimit));
}

QStringList PhotosAmongDropped(const QStringList& files, QStringList* refused) {
    QStringList photos;
    for (const QString& file : files) {
        const QString suffix = QFileInfo(file).suffix().toLower();
        const bool photo =
            suffix == u"jpg" || suffix == u"jpeg" || suffix == u"png" || suffix == u"gif";
        if (photo && QFileInfo(file).isFile()) {
            photos << file;
        } else if (refused) {
            *refused << file;
        }
    }
    return photos;
}
