#include "queue/queue_entry_reader.h"

#include "common/text_codec.h"
#include "queue/marker_escape.h"
#include "queue/queue_field_words.h"
#include "queue/queue_file_markers.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace queuefile {

namespace {

// Values of a format-2 file are escaped; those of older files stand as they are.
QString Value(QStringView raw, int version) {
    return version >= 2 ? skedlo::UnescapeQueueValue(raw) : raw.toString();
}

// Whether a value reads differently from its text in the file; one that does not can be
// used where it stands.
bool HoldsEscape(QStringView raw, int version) {
    return version >= 2 && raw.contains(u'\\');
}

// A value only parsed, not kept: read in place unless it holds an escape.
template <typename Read>
auto ParsedValue(QStringView raw, int version, Read read) {
    return HoldsEscape(raw, version) ? read(Value(raw, version)) : read(raw);
}

// The text between the first start and the first end marker of a block's field, as for a
// post's fields; nullopt unless both are present.
std::optional<QStringView> BlockField(QStringView block, size_t f) {
    const qsizetype start = block.indexOf(kBlockFieldStarts[f]);
    const qsizetype end = block.indexOf(kBlockFieldEnds[f]);
    if (start < 0 || end < 0) return std::nullopt;
    const qsizetype from = start + kBlockFieldStarts[f].size();
    return end <= from ? QStringView() : block.mid(from, end - from);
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

// Each block runs from a start marker to the first end marker after it; the next block is
// looked for after that end.
void ReadAttachmentBlocks(QStringView entry, const MarkerPositions& at, int version,
                          RepeatedValues& repeated, TVKAttachesArr& attaches) {
    const auto& starts = at.BlockStarts();
    const auto& ends = at.BlockEnds();
    attaches.reserve(attaches.size() + std::min(starts.size(), ends.size()));
    qsizetype pos = 0;
    auto s = starts.begin();
    auto e = ends.begin();
    while (true) {
        while (s != starts.end() && *s < pos) ++s;
        if (s == starts.end()) return;
        const qsizetype from = *s + MarkerPositions::kBlockStart.size();
        while (e != ends.end() && *e < from) ++e;
        if (e == ends.end()) return;
        const QStringView block = entry.mid(from, *e - from);
        TVKAttaches attach;
        QString* fields[] = {&attach.AttachType, &attach.FileName, &attach.VKId,
                             &attach.AttachName};
        for (size_t f = 0; f < kBlockFieldStarts.size(); ++f) {
            if (const auto value = BlockField(block, f))
                *fields[f] = f == 0 ? repeated.Take(*value, version) : Value(*value, version);
        }
        attaches.append(std::move(attach));
        pos = *e + MarkerPositions::kBlockEnd.size();
    }
}

void MarkFailed(TMyVKItems& item, TFailureCause cause) {
    item.State = TPostState::Failed;
    item.Send = false;
    item.Failure = {TFailureKind::Permanent, 0, {}, {}, cause};
}

}  // namespace

QString RepeatedValues::Take(QStringView raw, int version) {
    if (HoldsEscape(raw, version)) return Value(raw, version);
    if (const auto known = known_.find(raw); known != known_.end()) return *known;
    QString value = raw.toString();
    // A queue has a few dozen communities at most; values past that are not kept.
    if (known_.size() < 256) known_.insert(value);
    return value;
}

void ReadEntry(QStringView entry, const skedlo::DateTimePatterns& patterns, int version,
               RepeatedValues& repeated, TMyVKItems& item, QString& problem) {
    const MarkerPositions at(entry);
    auto read = [&](Marker start, Marker end, QString& field) {
        if (const auto value = at.Between(start, end)) field = Value(*value, version);
    };
    if (const auto club = at.Between(ClubStart, ClubEnd))
        item.ClubID = repeated.Take(*club, version);
    bool dateOk = false, timeOk = false;
    QString badText;
    if (const auto text = at.Between(DateStart, DateEnd)) {
        const auto date = ParsedValue(
            *text, version, [&](QStringView v) { return skedlo::ReadStoredDate(v, patterns); });
        if (date && date->year() >= 1899 && date->year() <= 9999) {
            item.UserDate = *date;
            dateOk = true;
        } else {
            badText = text->toString();
        }
    }
    if (const auto text = at.Between(TimeStart, TimeEnd)) {
        const auto time = ParsedValue(
            *text, version, [&](QStringView v) { return skedlo::ReadStoredTime(v, patterns); });
        if (time) {
            item.UserTime = *time;
            timeOk = true;
        } else if (badText.isEmpty()) {
            badText = text->toString();
        }
    }
    read(MsgStart, MsgEnd, item.UserMSG);
    // Every line break of a message is CR LF, also one that came escaped (as the saver
    // writes them).
    item.UserMSG = skedlo::NormalizeLineBreaks(item.UserMSG);
    ReadLegacyAttachments(entry, at, item.UserAttach);
    ReadAttachmentBlocks(entry, at, version, repeated, item.UserAttach);
    read(LinkStart, LinkEnd, item.UserLink);
    if (const auto text = at.Between(SignStart, SignEnd)) item.UserSign = *text != u"0";
    bool stateKnown = true;
    if (const auto text = at.Between(SendStart, SendEnd)) {
        const auto sent = ReadBooleanText(*text);
        if (sent) {
            item.Send = *sent;
        } else {
            stateKnown = false;
        }
    }
    item.State = item.Send ? TPostState::Published : TPostState::Pending;
    if (version >= 2) {
        if (const auto text = at.Between(StateStart, StateEnd)) {
            const auto state = StateFromWord(*text);
            stateKnown = state.has_value();
            if (state) item.State = *state;
        }
        read(PostStart, PostEnd, item.VKPostId);
        read(GuidStart, GuidEnd, item.Guid);
        QString text;
        read(FailStart, FailEnd, text);
        if (!text.isEmpty()) item.Failure = FailureFromText(text);
        text.clear();
        read(PhotosStart, PhotosEnd, text);
        item.PhotoIds = PhotoIdsFromText(text);
        text.clear();
        read(AttemptStart, AttemptEnd, text);
        item.AttemptTime = text.toLongLong();
        text.clear();
        read(HandOffStart, HandOffEnd, text);
        item.HandOff = HandOffFromWord(text);
        read(PrintStart, PrintEnd, item.VKPrint);
        read(VKClubStart, VKClubEnd, item.VKClub);
        text.clear();
        read(VKDateStart, VKDateEnd, text);
        item.VKDate = text.toLongLong();
        text.clear();
        read(PostedStart, PostedEnd, text);
        item.PublishedAt = text.toLongLong();
        if (const auto sender = at.Between(FromGroupStart, FromGroupEnd)) {
            if (*sender == u"1") item.FromGroup = true;
            if (*sender == u"0") item.FromGroup = false;
        }
        item.DeleteAsked = at.Between(DeleteAskedStart, DeleteAskedEnd) == QStringView(u"1");
        item.TakeBackAsked = at.Between(TakeBackStart, TakeBackEnd) == QStringView(u"1");
        if (at.Between(UnsentEditStart, UnsentEditEnd)) {
            text.clear();
            read(UnsentEditStart, UnsentEditEnd, text);
            item.UnsentEdit = UnsentEditFromText(text);
        }
        text.clear();
        read(GuidSinceStart, GuidSinceEnd, text);
        item.GuidSince = text.toLongLong();
    }
    item.Send = IsSentState(item.State);
    if (!stateKnown) {
        MarkFailed(item, TFailureCause::UnknownState);
        problem = QStringLiteral("непонятная отметка о публикации");
    } else if ((!dateOk || !timeOk) && !item.Send) {
        MarkFailed(item, TFailureCause::BadDate);
        problem = badText.isEmpty() ? QStringLiteral("нет даты или времени публикации")
                                    : QStringLiteral("неверная дата «%1»").arg(badText.left(40));
    }
}

void ForAppending(TMyVKItems& item) {
    // A delete asked in another queue is that queue's: nothing here acts on VK's copy by it.
    item.DeleteAsked = false;
    item.TakeBackAsked = false;
    if (item.State == TPostState::Publishing || item.State == TPostState::Postponed) {
        MarkFailed(item, TFailureCause::UnknownState);
        item.VKPostId.clear();
        item.Guid.clear();
        item.PhotoIds.clear();
        item.AttemptTime = 0;
        item.GuidSince = 0;
        item.HandOff = THandOff::None;
        item.VKPrint.clear();
        item.VKClub.clear();
        item.VKDate = 0;
    }
}

int FormatVersionOf(QStringView entry) {
    QStringView body = entry.sliced(kItemStart.size());
    while (!body.isEmpty() && (body.front() == u'\r' || body.front() == u'\n'))
        body = body.sliced(1);
    if (!body.startsWith(u"Format_S:")) return 0;
    const qsizetype end = body.indexOf(u":Format_E");
    if (end < 0) return 0;
    bool ok = false;
    const int version = body.mid(9, end - 9).trimmed().toInt(&ok);
    return ok && version >= 1 ? version : 0;
}

bool IsBlank(QStringView text) {
    for (QChar c : text) {
        if (!c.isSpace() && c != QChar(0xFEFF)) return false;
    }
    return true;
}

}  // namespace queuefile
