// The tagged text form of the queue. The file begins with a format entry
//   ---item_start---
//   Format_S:2:Format_E
//   UserMSG_S:<a note for older versions>:UserMSG_E
//   Send_S:-1:Send_E
//   ---item_end---
// which older versions read as an empty post already sent, so they never publish it. Then
// each post is written as
//   ---item_start---
//   ClubID_S:<id>:ClubID_E
//   UserDate_S:<regional short date>:UserDate_E
//   UserTime_S:<regional long time>:UserTime_E
//   UserMSG_S:<text, its own line breaks included>:UserMSG_E
//   UserAttachS:AttachType:<t>:AttachTypeFileName:<f>:FileNameVKId:<v>:VKIdAttachName:<n>:AttachName:UserAttachE
//   UserLink_S:<link>:UserLink_E
//   UserSign_S:<1|0>:UserSign_E
//   Send_S:<-1|0>:Send_E
//   State_S:<pending|publishing|published|failed|postponed>:State_E
//   VKPost_S:<VK's post id>:VKPost_E                      (when VK has the post)
//   Guid_S:<guid>:Guid_E
//   Fail_S:<transient|permanent>;<VK code>;<reason>:Fail_E (after a failure)
//   PhotoIds_S:<position>=<photo id>,...:PhotoIds_E      (photos already on VK)
//   Attempt_S:<Unix time>:Attempt_E                     (when the last wall.post went out)
//   HandOff_S:<sent|edited|refused|takeback>:HandOff_E   (VK's postponed posts)
//   VKPrint_S:<fingerprint>:VKPrint_E                    (what VK last confirmed of it)
//   VKClub_S:<id>:VKClub_E                               (the community VK holds it in)
//   VKDate_S:<Unix time>:VKDate_E                        (the time VK last showed for it)
//   Posted_S:<Unix time>:Posted_E                        (when it went on the wall)
//   FromGroup_S:<1|0>:FromGroup_E                        (as the community, or the user)
//   ---item_end---
// with one UserAttachS line per attachment. Every value is escaped (marker_escape.h), so it
// can never hold a marker. The reader finds each field by the first occurrence of its
// markers within the entry. Files without the format entry (format 1, older versions) are
// read as they were written: nothing escaped, no states.

#include "common/errors.h"
#include "common/text_codec.h"
#include "common/write_failure.h"
#include "queue/marker_escape.h"
#include "queue/post_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

const QString kItemStart = QStringLiteral("---item_start---");
const QString kItemEnd = QStringLiteral("---item_end---");
constexpr int kFormatVersion = 2;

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
    StateStart,
    StateEnd,
    PostStart,
    PostEnd,
    GuidStart,
    GuidEnd,
    FailStart,
    FailEnd,
    PhotosStart,
    PhotosEnd,
    AttemptStart,
    AttemptEnd,
    HandOffStart,
    HandOffEnd,
    PrintStart,
    PrintEnd,
    VKClubStart,
    VKClubEnd,
    VKDateStart,
    VKDateEnd,
    PostedStart,
    PostedEnd,
    FromGroupStart,
    FromGroupEnd,
    MarkerCount
};

constexpr QStringView kMarkers[MarkerCount] = {
    u"ClubID_S:",      u":ClubID_E",      u"UserDate_S:",    u":UserDate_E",    u"UserTime_S:",
    u":UserTime_E",    u"UserMSG_S:",     u":UserMSG_E",     u"UserAttach1_S:", u"UserAttach2_S:",
    u"UserAttach3_S:", u"UserAttach4_S:", u":UserAttach4_E", u"UserAttach5_S:", u":UserAttach5_E",
    u"UserLink_S:",    u":UserLink_E",    u"UserSign_S:",    u":UserSign_E",    u"Send_S:",
    u":Send_E",        u"State_S:",       u":State_E",       u"VKPost_S:",      u":VKPost_E",
    u"Guid_S:",        u":Guid_E",        u"Fail_S:",        u":Fail_E",        u"PhotoIds_S:",
    u":PhotoIds_E",    u"Attempt_S:",     u":Attempt_E",     u"HandOff_S:",     u":HandOff_E",
    u"VKPrint_S:",     u":VKPrint_E",     u"VKClub_S:",      u":VKClub_E",      u"VKDate_S:",
    u":VKDate_E",      u"Posted_S:",      u":Posted_E",      u"FromGroup_S:",   u":FromGroup_E"};

// The markers filed by the character next to their colon: a start marker ("ClubID_S:") under
// the character before its "_S:", an end marker (":ClubID_E") under the character after its
// colon.
struct MarkerIndex {
    std::array<std::vector<Marker>, 128> starts, ends;
    MarkerIndex() {
        for (int m = 0; m < MarkerCount; ++m) {
            const QStringView marker = kMarkers[m];
            if (marker.front() == u':') {
                ends[marker[1].unicode() & 127].push_back(Marker(m));
            } else {
                starts[marker[marker.size() - 4].unicode() & 127].push_back(Marker(m));
            }
        }
    }
};

// Where each marker first occurs in an entry (-1: nowhere), and where every attachment
// block's markers occur. The entry is gone through once, colon by colon, and at each colon
// only the markers filed under its neighbours are compared. A search per marker goes through
// the entry once for each of the 45 markers: 100,000 posts took 1.03 s to load that way,
// 0.33 s so (bench/history_bench, BM_HistoryLoad/100000).
class MarkerPositions {
public:
    explicit MarkerPositions(QStringView entry) : entry_(entry) {
        static const MarkerIndex index;
        std::fill(std::begin(at_), std::end(at_), -1);
        auto found = [&](Marker m, qsizetype begin) {
            if (at_[m] < 0 && begin >= 0 && entry.sliced(begin).startsWith(kMarkers[m]))
                at_[m] = begin;
        };
        for (qsizetype colon = entry.indexOf(u':'); colon >= 0;
             colon = entry.indexOf(u':', colon + 1)) {
            // Start markers end in "_S:", end markers begin with a colon and a capital.
            if (colon >= 3 && entry[colon - 1] == u'S' && entry[colon - 2] == u'_' &&
                entry[colon - 3].unicode() < 128) {
                for (Marker m : index.starts[entry[colon - 3].unicode()])
                    found(m, colon - kMarkers[m].size() + 1);
            }
            const char16_t next = colon + 1 < entry.size() ? entry[colon + 1].unicode() : 0;
            if (next >= u'A' && next <= u'Z') {
                for (Marker m : index.ends[next]) found(m, colon);
            }
            // Every attachment block's markers, not only the first.
            if (entry.first(colon + 1).endsWith(kBlockStart))
                blockStarts_.append(colon + 1 - kBlockStart.size());
            if (next == u'U' && entry.sliced(colon).startsWith(kBlockEnd)) blockEnds_.append(colon);
        }
    }

    static constexpr QStringView kBlockStart = u"UserAttachS:";
    static constexpr QStringView kBlockEnd = u":UserAttachE";
    // Where the attachment blocks' markers occur, in order.
    const QList<qsizetype>& BlockStarts() const { return blockStarts_; }
    const QList<qsizetype>& BlockEnds() const { return blockEnds_; }

    qsizetype At(Marker m) const { return at_[m]; }

    // The text between the first start and the first end marker; nullopt unless both are
    // present, empty when the end marker does not come after the start.
    std::optional<QStringView> Between(Marker start, Marker end) const {
        if (at_[start] < 0 || at_[end] < 0) return std::nullopt;
        const qsizetype from = at_[start] + kMarkers[start].size();
        if (at_[end] <= from) return QStringView();
        return entry_.mid(from, at_[end] - from);
    }

private:
    QStringView entry_;
    qsizetype at_[MarkerCount];
    QList<qsizetype> blockStarts_, blockEnds_;
};

// Values of a format-2 file are escaped; those of older files stand as they are.
QString Value(QStringView raw, int version) {
    return version >= 2 ? skedlo::UnescapeQueueValue(raw) : raw.toString();
}

// Whether a value reads differently from its text in the file; one that does not can be
// used where it stands.
bool HoldsEscape(QStringView raw, int version) {
    return version >= 2 && raw.contains(u'\\');
}

// Values that repeat from post to post: a queue's communities and the attachments' kinds.
// The posts read from one file share one copy of each instead of holding a copy of their own,
// which saves an allocation per value on reading and the memory they would take.
class RepeatedValues {
public:
    QString Take(QStringView raw, int version) {
        if (HoldsEscape(raw, version)) return Value(raw, version);
        if (const auto known = known_.find(raw); known != known_.end()) return *known;
        QString value = raw.toString();
        // A queue has a few dozen communities at most; values past that are not kept.
        if (known_.size() < 256) known_.insert(value);
        return value;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(QStringView text) const { return qHash(text); }
    };
    std::unordered_set<QString, Hash, std::equal_to<>> known_;
};

// A value only parsed, not kept: read in place unless it holds an escape.
template <typename Read>
auto ParsedValue(QStringView raw, int version, Read read) {
    return HoldsEscape(raw, version) ? read(Value(raw, version)) : read(raw);
}

// The fields of an attachment block, each between "<name>:" and ":<name>".
constexpr std::array<QStringView, 4> kBlockFieldStarts = {u"AttachType:", u"FileName:", u"VKId:",
                                                          u"AttachName:"};
constexpr std::array<QStringView, 4> kBlockFieldEnds = {u":AttachType", u":FileName", u":VKId",
                                                        u":AttachName"};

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

// The words the file uses for a post's state and its hand-off to VK.
template <typename E>
using WordTable = std::initializer_list<std::pair<E, QStringView>>;

const WordTable<TPostState> kStateWords = {{TPostState::Pending, u"pending"},
                                           {TPostState::Publishing, u"publishing"},
                                           {TPostState::Published, u"published"},
                                           {TPostState::Failed, u"failed"},
                                           {TPostState::Postponed, u"postponed"}};
const WordTable<THandOff> kHandOffWords = {{THandOff::None, u""},
                                           {THandOff::Sent, u"sent"},
                                           {THandOff::Edited, u"edited"},
                                           {THandOff::Refused, u"refused"},
                                           {THandOff::TakeBack, u"takeback"}};

template <typename E>
QStringView WordOf(E value, const WordTable<E>& table) {
    for (const auto& [v, word] : table) {
        if (v == value) return word;
    }
    return table.begin()->second;
}

template <typename E>
std::optional<E> FromWord(QStringView word, const WordTable<E>& table) {
    for (const auto& [v, w] : table) {
        if (word.trimmed() == w) return v;
    }
    return std::nullopt;
}

QStringView StateWord(TPostState state) {
    return WordOf(state, kStateWords);
}

std::optional<TPostState> StateFromWord(QStringView word) {
    return FromWord(word, kStateWords);
}

QStringView HandOffWord(THandOff h) {
    return WordOf(h, kHandOffWords);
}

THandOff HandOffFromWord(QStringView word) {
    return FromWord(word, kHandOffWords).value_or(THandOff::None);
}

void MarkFailed(TMyVKItems& item, TFailureCause cause) {
    item.State = TPostState::Failed;
    item.Send = false;
    item.Failure = {TFailureKind::Permanent, 0, {}, {}, cause};
}

// "<kind>;<VK code>;<reason>"; the reason's first line is for the row, the rest is VK's own
// message. The cause is kept as its words, which is all earlier versions wrote and read; the
// reader makes the cause from them again.
QString FailureText(const TPostFailure& f) {
    QString reason = FailureReason(f);
    if (!f.vkMessage.isEmpty()) reason += u'\n' + f.vkMessage;
    return (f.kind == TFailureKind::Transient ? QStringLiteral("transient")
                                              : QStringLiteral("permanent")) +
           u';' + QString::number(f.vkCode) + u';' + reason;
}

TPostFailure FailureFromText(const QString& text) {
    const QString kind = text.section(u';', 0, 0);
    const QString reason = text.section(u';', 2);
    TPostFailure f =
        FailureFromReason(kind == u"transient" ? TFailureKind::Transient : TFailureKind::Permanent,
                          reason.section(u'\n', 0, 0));
    f.vkCode = text.section(u';', 1, 1).toInt();
    f.vkMessage = reason.section(u'\n', 1);
    return f;
}

QString PhotoIdsText(const QMap<int, QString>& ids) {
    QStringList parts;
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        parts << QString::number(it.key()) + u'=' + it.value();
    return parts.join(u',');
}

QMap<int, QString> PhotoIdsFromText(const QString& text) {
    QMap<int, QString> ids;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int position = part.section(u'=', 0, 0).toInt(&ok);
        const QString id = part.section(u'=', 1);
        if (ok && position >= 0 && !id.isEmpty()) ids.insert(position, id);
    }
    return ids;
}

// Fills `item` from one entry. What does not convert is not fatal: a post with a missing or
// impossible date or time, or an unreadable sent mark or state, is kept as failed, so that it
// is never published by mistake; the reason goes to `problem`.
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

// A post read from a file the user chose: whether VK holds a post that was being published
// or handed over cannot be known here, so it is never sent by itself.
void ForAppending(TMyVKItems& item) {
    if (item.State == TPostState::Publishing || item.State == TPostState::Postponed) {
        MarkFailed(item, TFailureCause::UnknownState);
        item.VKPostId.clear();
        item.Guid.clear();
        item.PhotoIds.clear();
        item.AttemptTime = 0;
        item.HandOff = THandOff::None;
        item.VKPrint.clear();
        item.VKClub.clear();
        item.VKDate = 0;
    }
}

// The format entry's version, or 0 when the entry is a post.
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

// The file's text as it is built, handed out as UTF-8 a batch at a time.
class EntryWriter {
public:
    // About a thousand posts.
    static constexpr qsizetype kBatchChars = 512 * 1024;

    qsizetype Size() const { return text_.size(); }
    QByteArray TakeUtf8() {
        QByteArray bytes = text_.toUtf8();
        text_.resize(0);  // keeps the buffer for the next batch
        return bytes;
    }

    EntryWriter& Ascii(std::string_view text) {
        text_.append(QLatin1StringView(text.data(), qsizetype(text.size())));
        return *this;
    }

    EntryWriter& Text(QStringView text) {
        text_.append(text);
        return *this;
    }

    EntryWriter& Escaped(QStringView value, skedlo::LineBreaks breaks) {
        skedlo::AppendEscapedQueueValue(text_, value, breaks);
        return *this;
    }

    // "<start><escaped value><end>" and CR LF.
    void Line(std::string_view start, QStringView value, std::string_view end) {
        Ascii(start).Escaped(value, skedlo::LineBreaks::EscapeAll).Ascii(end).Ascii("\r\n");
    }

private:
    QString text_;
};

void AppendFormatEntry(EntryWriter& out) {
    out.Ascii("---item_start---\r\n");
    out.Ascii("Format_S:").Text(QString::number(kFormatVersion)).Ascii(":Format_E\r\n");
    out.Ascii("UserMSG_S:")
        .Text(
            u"Служебная запись: очередь сохранена новой версией Skedlo, её нельзя "
            u"опубликовать")
        .Ascii(":UserMSG_E\r\n");
    out.Ascii("Send_S:-1:Send_E\r\n");
    out.Ascii("---item_end---\r\n");
}

void AppendEntry(EntryWriter& out, const TMyVKItems& item,
                 const skedlo::DateTimePatterns& patterns) {
    using skedlo::LineBreaks;
    out.Ascii("---item_start---\r\n");
    out.Line("ClubID_S:", item.ClubID, ":ClubID_E");
    out.Line("UserDate_S:", skedlo::FormatDate(item.UserDate, patterns.shortDate), ":UserDate_E");
    out.Line("UserTime_S:", skedlo::FormatTime(item.UserTime, patterns.longTime), ":UserTime_E");
    // Line breaks of a message are the file's own (older versions read them so); every one
    // is written as CR LF.
    out.Ascii("UserMSG_S:")
        .Escaped(skedlo::NormalizeLineBreaks(item.UserMSG), LineBreaks::KeepCrLf)
        .Ascii(":UserMSG_E\r\n");
    for (const TVKAttaches& a : item.UserAttach) {
        out.Ascii("UserAttachS:AttachType:").Escaped(a.AttachType, LineBreaks::EscapeAll);
        out.Ascii(":AttachTypeFileName:").Escaped(a.FileName, LineBreaks::EscapeAll);
        out.Ascii(":FileNameVKId:").Escaped(a.VKId, LineBreaks::EscapeAll);
        out.Ascii(":VKIdAttachName:").Escaped(a.AttachName, LineBreaks::EscapeAll);
        out.Ascii(":AttachName:UserAttachE\r\n");
    }
    out.Line("UserLink_S:", item.UserLink, ":UserLink_E");
    out.Line("UserSign_S:", item.UserSign ? u"1" : u"0", ":UserSign_E");
    // Older versions read only this flag: a post VK has is never pending for them.
    out.Line("Send_S:", IsSentState(item.State) ? u"-1" : u"0", ":Send_E");
    out.Line("State_S:", StateWord(item.State), ":State_E");
    if (!item.VKPostId.isEmpty()) out.Line("VKPost_S:", item.VKPostId, ":VKPost_E");
    if (!item.Guid.isEmpty()) out.Line("Guid_S:", item.Guid, ":Guid_E");
    if (!item.Failure.IsNone()) out.Line("Fail_S:", FailureText(item.Failure), ":Fail_E");
    if (!item.PhotoIds.isEmpty())
        out.Line("PhotoIds_S:", PhotoIdsText(item.PhotoIds), ":PhotoIds_E");
    if (item.AttemptTime != 0)
        out.Line("Attempt_S:", QString::number(item.AttemptTime), ":Attempt_E");
    if (item.HandOff != THandOff::None)
        out.Line("HandOff_S:", HandOffWord(item.HandOff), ":HandOff_E");
    if (!item.VKPrint.isEmpty()) out.Line("VKPrint_S:", item.VKPrint, ":VKPrint_E");
    if (!item.VKClub.isEmpty()) out.Line("VKClub_S:", item.VKClub, ":VKClub_E");
    if (item.VKDate != 0) out.Line("VKDate_S:", QString::number(item.VKDate), ":VKDate_E");
    if (item.PublishedAt != 0)
        out.Line("Posted_S:", QString::number(item.PublishedAt), ":Posted_E");
    if (item.FromGroup) out.Line("FromGroup_S:", *item.FromGroup ? u"1" : u"0", ":FromGroup_E");
    out.Ascii("---item_end---\r\n");
}

EFileError ReadError(const QString& file, const QString& reason) {
    return EFileError(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(file, reason));
}

}  // namespace

const QList<QStringView>& skedlo::QueueFileMarkers() {
    // The fields' markers, and those of entries, attachment blocks and the format entry.
    static const QList<QStringView> markers = [] {
        QList<QStringView> all(std::begin(kMarkers), std::end(kMarkers));
        all << QStringView(kItemStart) << QStringView(kItemEnd) << MarkerPositions::kBlockStart
            << MarkerPositions::kBlockEnd;
        for (size_t f = 0; f < kBlockFieldStarts.size(); ++f)
            all << kBlockFieldStarts[f] << kBlockFieldEnds[f];
        all << u"Format_S:" << u":Format_E";
        return all;
    }();
    return markers;
}

THistoryLoadReport TMyPostHistory::LoadHistoryFromFile(const QString& FileName,
                                                       const skedlo::DateTimePatterns& patterns,
                                                       THistoryLoadMode mode) {
    THistoryLoadReport report;
    if (!QFileInfo::exists(FileName)) return report;
    skedlo::TextFileReader reader(FileName);
    if (!reader.Open()) throw ReadError(FileName, reader.ErrorString());
    constexpr int kProblemsShown = 10;
    int problemCount = 0;
    auto problem = [&](const QString& text) {
        if (++problemCount <= kProblemsShown) report.problems << text;
    };
    // A UTF-8 file with a few broken bytes is read with them replaced; the file as it was is
    // kept aside before anything is saved over it.
    if (reader.ReplacedBytes() > 0) problem(skedlo::ReplacedBytesText(reader.ReplacedBytes()));
    // The text is read piece by piece, so a large file is never held whole in memory; `rest`
    // holds what is not yet taken, from `pos` on. Each entry is read once its end is in.
    RepeatedValues repeated;
    QString rest;
    qsizetype pos = 0;
    bool more = true;
    bool firstEntry = true;
    int entryNumber = 0;
    while (true) {
        qsizetype end = rest.indexOf(kItemEnd, pos);
        while (end < 0 && more) {
            rest.remove(0, pos);
            pos = 0;
            // Only the new piece (and a marker cut by its start) is searched again.
            const qsizetype searchFrom = std::max<qsizetype>(0, rest.size() - kItemEnd.size() + 1);
            more = reader.ReadChunk(rest);
            end = rest.indexOf(kItemEnd, searchFrom);
        }
        if (end < 0) {
            const QStringView left = QStringView(rest).sliced(pos);
            if (left.contains(kItemStart)) {
                problem(QStringLiteral("последняя запись файла оборвана"));
            } else if (!IsBlank(left)) {
                problem(QStringLiteral("непонятный текст в конце файла"));
            }
            break;
        }
        const QStringView before = QStringView(rest).mid(pos, end - pos);
        const qsizetype startInBefore = before.indexOf(kItemStart);
        const qsizetype from = pos;
        pos = end + kItemEnd.size();
        if (startInBefore < 0) {
            // An end marker with no start marker before it ends no post.
            problem(QStringLiteral("текст без начала записи после записи %1").arg(entryNumber));
            continue;
        }
        if (!IsBlank(before.left(startInBefore))) {
            problem(QStringLiteral("непонятный текст перед записью %1").arg(entryNumber + 1));
        }
        const QStringView entry =
            QStringView(rest).mid(from + startInBefore, end - from - startInBefore);
        if (firstEntry) {
            firstEntry = false;
            if (const int version = FormatVersionOf(entry)) {
                report.formatVersion = std::min(version, kFormatVersion);
                continue;
            }
        }
        ++entryNumber;
        TMyVKItems item;
        QString entryProblem;
        ReadEntry(entry, patterns, report.formatVersion, repeated, item, entryProblem);
        if (mode == THistoryLoadMode::Append) ForAppending(item);
        if (!entryProblem.isEmpty())
            problem(QStringLiteral("запись %1: %2").arg(entryNumber).arg(entryProblem));
        AddHistoryItem(std::move(item));
        ++report.added;
    }
    if (problemCount > kProblemsShown) {
        report.problems << QStringLiteral("и ещё %1").arg(problemCount - kProblemsShown);
    }
    if (reader.Failed()) throw ReadError(FileName, reader.ErrorString());
    return report;
}

void TMyPostHistory::SaveHistoryToFile(const QString& FileName,
                                       const skedlo::DateTimePatterns& patterns,
                                       TSaveKind kind) const {
    SaveEntriesToFile(MyVKItems, options_.OPT_SaveDelPosted, FileName, patterns, kind, device_);
}

void TMyPostHistory::SaveEntriesToFile(const QList<TMyVKItems>& entries, bool skipPublished,
                                       const QString& FileName,
                                       const skedlo::DateTimePatterns& patterns, TSaveKind kind,
                                       const QueueFileDevice& device) {
    const QString folder = QFileInfo(FileName).absolutePath();
    if (!QDir().mkpath(folder)) {
        const int error = errno;
        throw EFileError(QStringLiteral("Не удалось создать папку «%1»: %2")
                             .arg(folder, WriteFailureReason(FileName, error)));
    }
    // Written through a temporary file that replaces the old one only when complete, so a
    // crash or a full disk never leaves a cut queue behind. Entries go out in batches, so a
    // large queue is never held twice in memory.
    QSaveFile file(FileName);
    // The cause is taken from the failing call's errno (Qt says only "write error").
    auto fail = [&] {
        const int error = errno;
        const QString reason = WriteFailureReason(FileName, error, file.errorString());
        file.cancelWriting();
        return EFileError(
            QStringLiteral("Не удалось записать файл «%1»: %2").arg(FileName, reason));
    };
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) throw fail();
    std::unique_ptr<QIODevice> through = device ? device(file) : nullptr;
    QIODevice& out = through ? *through : file;
    qint64 bytesWritten = 0;
    auto write = [&](EntryWriter& entries) {
        const QByteArray bytes = entries.TakeUtf8();
        const bool written = bytes.isEmpty() || out.write(bytes) == bytes.size();
        bytesWritten += written ? bytes.size() : 0;
        return written;
    };
    EntryWriter text;
    // UTF-8 keeps every character; the byte-order mark tells older readers so.
    text.Text(u"\uFEFF");
    AppendFormatEntry(text);
    for (const TMyVKItems& item : entries) {
        if (skipPublished && item.State == TPostState::Published) continue;
        AppendEntry(text, item, patterns);
        if (text.Size() >= EntryWriter::kBatchChars && !write(text)) throw fail();
    }
    if (!write(text)) throw fail();
    // The queue being replaced stays reachable until the new file proved complete: a crash
    // from here on leaves it beside the queue, where the next start finds it. The link is
    // made to what a symbolic link points at, which is the file the save replaces.
    const QString previous = PreviousFile(FileName);
    bool keptPrevious = false;
    if (kind == TSaveKind::Queue && QFileInfo::exists(FileName)) {
        QFile::remove(previous);
        keptPrevious = linkat(AT_FDCWD, QFile::encodeName(FileName).constData(), AT_FDCWD,
                              QFile::encodeName(previous).constData(), AT_SYMLINK_FOLLOW) == 0 ||
                       QFile::copy(FileName, previous);
    }
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        if (keptPrevious) QFile::remove(previous);
        throw EFileError(
            QStringLiteral("Не удалось записать файл «%1»: %2")
                .arg(FileName, WriteFailureReason(FileName, error, file.errorString())));
    }
    // The disk must hold what was written; otherwise the queue it replaced stays beside it.
    const qint64 onDisk = QFileInfo(FileName).size();
    if (onDisk != bytesWritten) {
        throw EFileError(
            QStringLiteral("Не удалось записать файл «%1»: на диске %2 байт из %3. %4")
                .arg(FileName)
                .arg(onDisk)
                .arg(bytesWritten)
                .arg(keptPrevious
                         ? QStringLiteral("Прежняя очередь сохранена в «%1».").arg(previous)
                         : QString()));
    }
    if (keptPrevious) QFile::remove(previous);
}

QString TMyPostHistory::PreviousFile(const QString& FileName) {
    return FileName + QStringLiteral(".prev");
}
