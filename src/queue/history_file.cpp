// The tagged text form of the queue. Each post is written as
//   ---item_start---
//   ClubID_S:<id>:ClubID_E
//   UserDate_S:<regional short date>:UserDate_E
//   UserTime_S:<regional long time>:UserTime_E
//   UserMSG_S:<text, its own line breaks included>:UserMSG_E
//   UserAttachS:AttachType:<t>:AttachTypeFileName:<f>:FileNameVKId:<v>:VKIdAttachName:<n>:AttachName:UserAttachE
//   UserLink_S:<link>:UserLink_E
//   UserSign_S:<1|0>:UserSign_E
//   Send_S:<-1|0>:Send_E
//   ---item_end---
// with one UserAttachS line per attachment. Nothing is escaped; the reader finds each field
// by the first occurrence of its markers within the entry.

#include "common/errors.h"
#include "common/text_codec.h"
#include "queue/post_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <iterator>

namespace {

const QString kItemStart = QStringLiteral("---item_start---");
const QString kItemEnd = QStringLiteral("---item_end---");
const QString kCrLf = QStringLiteral("\r\n");

// The markers of one entry's fields. Every marker holds a colon: start markers end with
// it, end markers begin with it.
enum Marker {
    ClubStart,
    ClubEnd,
    DateStart,
    DateEnd,
    TimeStart,
    TimeEnd,
    MsgStart,
    MsgEnd,
    Legacy1Start,
    Legacy2Start,
    Legacy3Start,
    Legacy4Start,
    Legacy4End,
    Legacy5Start,
    Legacy5End,
    LinkStart,
    LinkEnd,
    SignStart,
    SignEnd,
    SendStart,
    SendEnd,
    MarkerCount
};

constexpr QStringView kMarkers[MarkerCount] = {
    u"ClubID_S:",      u":ClubID_E",      u"UserDate_S:",    u":UserDate_E",    u"UserTime_S:",
    u":UserTime_E",    u"UserMSG_S:",     u":UserMSG_E",     u"UserAttach1_S:", u"UserAttach2_S:",
    u"UserAttach3_S:", u"UserAttach4_S:", u":UserAttach4_E", u"UserAttach5_S:", u":UserAttach5_E",
    u"UserLink_S:",    u":UserLink_E",    u"UserSign_S:",    u":UserSign_E",    u"Send_S:",
    u":Send_E"};

// Where each marker first occurs in an entry (-1: nowhere), found in one pass over its
// colons instead of one search per marker.
class MarkerPositions {
public:
    explicit MarkerPositions(QStringView entry) : entry_(entry) {
        std::fill(std::begin(at_), std::end(at_), -1);
        int missing = MarkerCount;
        const qsizetype n = entry.size();
        for (qsizetype colon = entry.indexOf(u':'); colon >= 0 && missing > 0;
             colon = entry.indexOf(u':', colon + 1)) {
            // Start markers end in "_S:", end markers begin with ":C", ":U" or ":S".
            const bool mayEndStart =
                colon >= 2 && entry[colon - 1] == u'S' && entry[colon - 2] == u'_';
            const char16_t next = colon + 1 < n ? entry[colon + 1].unicode() : 0;
            const bool mayBeginEnd = next == u'C' || next == u'U' || next == u'S';
            if (!mayEndStart && !mayBeginEnd) continue;
            for (int m = 0; m < MarkerCount; ++m) {
                if (at_[m] >= 0) continue;
                const QStringView marker = kMarkers[m];
                const bool isEnd = marker.front() == u':';
                if (isEnd ? !mayBeginEnd : !mayEndStart) continue;
                const qsizetype begin = isEnd ? colon : colon - marker.size() + 1;
                if (begin >= 0 && begin + marker.size() <= n &&
                    std::equal(marker.begin(), marker.end(), entry.begin() + begin)) {
                    at_[m] = begin;
                    --missing;
                }
            }
        }
    }

    qsizetype At(Marker m) const { return at_[m]; }

    // The text between the first start and the first end marker; nullopt unless both are
    // present, empty when the end marker does not come after the start.
    std::optional<QStringView> Between(Marker start, Marker end) const {
        if (at_[start] < 0 || at_[end] < 0) return std::nullopt;
        const qsizetype from = at_[start] + kMarkers[start].size();
        if (at_[end] <= from) return QStringView();
        return entry_.mid(from, at_[end] - from);
    }

    void Read(Marker start, Marker end, QString& field) const {
        if (const auto value = Between(start, end)) field = value->toString();
    }

private:
    QStringView entry_;
    qsizetype at_[MarkerCount];
};

// The same first-occurrence rule within an attachment block.
void ReadField(QStringView block, QStringView start, QStringView end, QString& field) {
    const qsizetype s = block.indexOf(start);
    const qsizetype e = s < 0 ? -1 : block.indexOf(end);
    if (s < 0 || e < 0) return;
    const qsizetype from = s + start.size();
    field = e <= from ? QString() : block.mid(from, e - from).toString();
}

// Numbers are true when not zero; "True"/"False" in any letter case.
std::optional<bool> ReadBooleanText(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.compare(u"true", Qt::CaseInsensitive) == 0) return true;
    if (trimmed.compare(u"false", Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (!ok) return std::nullopt;
    return number != 0.0;
}

EConvertError ConvertError(const QString& what, QStringView text) {
    return EConvertError(QStringLiteral("«%1» — недопустимое значение (%2) в файле истории")
                             .arg(text.toString(), what));
}

// Photo attachments of files from older versions. "UserAttach4_S:"/"UserAttach5_S:" come
// with end markers; "UserAttach1_S:".."UserAttach3_S:" have none, and the path runs to the
// end of its line (or to the message's end marker, should it stand on the same line).
void ReadLegacyAttachments(QStringView entry, const MarkerPositions& at, TVKAttachesArr& attaches) {
    for (Marker m : {Legacy1Start, Legacy2Start, Legacy3Start}) {
        if (at.At(m) < 0) continue;
        QStringView rest = entry.sliced(at.At(m) + kMarkers[m].size());
        for (QStringView stop :
             {QStringView(u"\r"), QStringView(u"\n"), QStringView(u":UserMSG_E")}) {
            const qsizetype cut = rest.indexOf(stop);
            if (cut >= 0) rest = rest.left(cut);
        }
        if (!rest.isEmpty()) attaches.append({QStringLiteral("photo"), rest.toString(), {}, {}});
    }
    for (auto [start, end] :
         {std::pair{Legacy4Start, Legacy4End}, std::pair{Legacy5Start, Legacy5End}}) {
        if (const auto path = at.Between(start, end)) {
            attaches.append({QStringLiteral("photo"), path->toString(), {}, {}});
        }
    }
}

void ReadAttachmentBlocks(QStringView entry, TVKAttachesArr& attaches) {
    static const QString blockStart = QStringLiteral("UserAttachS:");
    static const QString blockEnd = QStringLiteral(":UserAttachE");
    qsizetype pos = 0;
    while (true) {
        const qsizetype s = entry.indexOf(blockStart, pos);
        if (s < 0) return;
        const qsizetype from = s + blockStart.size();
        const qsizetype e = entry.indexOf(blockEnd, from);
        if (e < 0) return;
        const QStringView block = entry.mid(from, e - from);
        TVKAttaches attach;
        ReadField(block, u"AttachType:", u":AttachType", attach.AttachType);
        ReadField(block, u"FileName:", u":FileName", attach.FileName);
        ReadField(block, u"VKId:", u":VKId", attach.VKId);
        ReadField(block, u"AttachName:", u":AttachName", attach.AttachName);
        attaches.append(std::move(attach));
        pos = e + blockEnd.size();
    }
}

// Fills `item` field by field in the order of the format; throws EConvertError at the first
// date, time or flag that does not convert, leaving the fields read before it.
void ReadEntry(QStringView entry, const skedlo::DateTimePatterns& patterns, TMyVKItems& item) {
    const MarkerPositions at(entry);
    at.Read(ClubStart, ClubEnd, item.ClubID);
    if (const auto text = at.Between(DateStart, DateEnd)) {
        const auto date = skedlo::ReadStoredDate(*text, patterns);
        if (!date) throw ConvertError(QStringLiteral("дата"), *text);
        item.UserDate = *date;
    }
    if (const auto text = at.Between(TimeStart, TimeEnd)) {
        const auto time = skedlo::ReadStoredTime(*text, patterns);
        if (!time) throw ConvertError(QStringLiteral("время"), *text);
        item.UserTime = *time;
    }
    at.Read(MsgStart, MsgEnd, item.UserMSG);
    ReadLegacyAttachments(entry, at, item.UserAttach);
    ReadAttachmentBlocks(entry, item.UserAttach);
    at.Read(LinkStart, LinkEnd, item.UserLink);
    if (const auto text = at.Between(SignStart, SignEnd)) item.UserSign = *text != u"0";
    if (const auto text = at.Between(SendStart, SendEnd)) {
        const auto sent = ReadBooleanText(*text);
        if (!sent) throw ConvertError(QStringLiteral("отметка об отправке"), *text);
        item.Send = *sent;
    }
}

void AppendLine(QString& out, QStringView start, QStringView value, QStringView end) {
    out.append(start).append(value).append(end).append(kCrLf);
}

void AppendEntry(QString& out, const TMyVKItems& item, const skedlo::DateTimePatterns& patterns) {
    out.append(kItemStart).append(kCrLf);
    AppendLine(out, u"ClubID_S:", item.ClubID, u":ClubID_E");
    AppendLine(out, u"UserDate_S:", skedlo::FormatDate(item.UserDate, patterns.shortDate),
               u":UserDate_E");
    AppendLine(out, u"UserTime_S:", skedlo::FormatTime(item.UserTime, patterns.longTime),
               u":UserTime_E");
    AppendLine(out, u"UserMSG_S:", skedlo::NormalizeLineBreaks(item.UserMSG), u":UserMSG_E");
    for (const TVKAttaches& a : item.UserAttach) {
        out.append(u"UserAttachS:AttachType:").append(a.AttachType);
        out.append(u":AttachTypeFileName:").append(a.FileName);
        out.append(u":FileNameVKId:").append(a.VKId);
        out.append(u":VKIdAttachName:").append(a.AttachName);
        out.append(u":AttachName:UserAttachE").append(kCrLf);
    }
    AppendLine(out, u"UserLink_S:", item.UserLink, u":UserLink_E");
    AppendLine(out, u"UserSign_S:", item.UserSign ? u"1" : u"0", u":UserSign_E");
    AppendLine(out, u"Send_S:", item.Send ? u"-1" : u"0", u":Send_E");
    out.append(kItemEnd).append(kCrLf);
}

}  // namespace

void TMyPostHistory::LoadHistoryFromFile(const QString& FileName,
                                         const skedlo::DateTimePatterns& patterns) {
    if (!QFileInfo::exists(FileName)) return;
    skedlo::TextFileReader reader(FileName);
    if (!reader.Open()) {
        throw EFileError(QStringLiteral("Не удалось прочитать файл «%1»: %2")
                             .arg(FileName, reader.ErrorString()));
    }
    // The text is read piece by piece; `rest` holds what is not yet taken, from `pos` on.
    QString rest;
    qsizetype pos = 0;
    bool more = true;
    while (true) {
        qsizetype end = rest.indexOf(kItemEnd, pos);
        while (end < 0 && more) {
            rest.remove(0, pos);
            pos = 0;
            more = reader.ReadChunk(rest);
            end = rest.indexOf(kItemEnd, pos);
        }
        if (end < 0) break;
        const qsizetype start = rest.indexOf(kItemStart, pos);
        pos = end + kItemEnd.size();
        // An end marker with no start marker before it (a message that held "---item_end---"
        // cut its entry short) ends no post: the rest of that entry is passed over.
        if (start < 0 || start > end) continue;
        TMyVKItems item;
        try {
            ReadEntry(QStringView(rest).mid(start, end - start), patterns, item);
        } catch (const EConvertError&) {
            AddHistoryItem(item);
            throw;
        }
        AddHistoryItem(item);
    }
    if (reader.Failed()) {
        throw EFileError(QStringLiteral("Не удалось прочитать файл «%1»: %2")
                             .arg(FileName, reader.ErrorString()));
    }
}

void TMyPostHistory::SaveHistoryToFile(const QString& FileName,
                                       const skedlo::DateTimePatterns& patterns) const {
    const QString folder = QFileInfo(FileName).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw EFileError(QStringLiteral("Не удалось создать папку «%1»").arg(folder));
    }
    // Written through a temporary file that replaces the old one only when complete, so a
    // crash or a full disk never leaves a cut queue behind. Entries go out in chunks, so a
    // large queue is never held twice in memory.
    QSaveFile file(FileName);
    auto fail = [&] {
        const QString reason = file.errorString();
        file.cancelWriting();
        return EFileError(
            QStringLiteral("Не удалось записать файл «%1»: %2").arg(FileName, reason));
    };
    if (!file.open(QIODevice::WriteOnly)) throw fail();
    constexpr qsizetype kChunk = 256 * 1024;
    QString chunk;
    chunk.reserve(kChunk + 4096);
    bool first = true;
    auto flush = [&] {
        // UTF-8 keeps every character; the byte-order mark tells older readers so. An empty
        // queue writes an empty file.
        QByteArray bytes = first ? skedlo::kUtf8Bom + chunk.toUtf8() : chunk.toUtf8();
        first = false;
        chunk.resize(0);
        return file.write(bytes) == bytes.size();
    };
    for (const TMyVKItems& item : MyVKItems) {
        if (options_.OPT_SaveDelPosted && item.Send) continue;
        AppendEntry(chunk, item, patterns);
        if (chunk.size() >= kChunk && !flush()) throw fail();
    }
    if (!chunk.isEmpty() && !flush()) throw fail();
    if (!file.commit())
        throw EFileError(
            QStringLiteral("Не удалось записать файл «%1»: %2").arg(FileName, file.errorString()));
}
