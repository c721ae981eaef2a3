/*
 * Turns the compound values of a post into the text the queue file stores between markers, and
 * back: state and hand-off words, the last failure, photo ids and the user's unsent edit.
 * AppendEntry calls the writing half and escapes what it returns; ReadEntry calls the reading
 * half, so the two functions of a pair must change together. Unreadable input never stops the
 * reading: an unknown state comes back as nullopt, while the other readers fall back to defaults
 * or keep what they can.
 */
#include "queue/queue_field_words.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace queuefile {

namespace {

// The words the file uses for a post's state and its hand-off to VK.
template <typename E>
using WordTable = std::initializer_list<std::pair<E, QStringView>>;

// ReadEntry compares these with the file's text before unescaping, so a word must hold nothing
// that escaping would alter.
const WordTable<TPostState> kStateWords = {{TPostState::Pending, u"pending"},
                                           {TPostState::Publishing, u"publishing"},
                                           {TPostState::Published, u"published"},
                                           {TPostState::Failed, u"failed"},
                                           {TPostState::Postponed, u"postponed"}};
// The empty word makes an absent field, which ReadEntry passes as empty text, read as None.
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
    // A value without a row gets the first row's word, "pending" for a state, so a new enum value
    // needs its row.
    return table.begin()->second;
}

template <typename E>
std::optional<E> FromWord(QStringView word, const WordTable<E>& table) {
    for (const auto& [v, w] : table) {
        if (word.trimmed() == w) return v;
    }
    return std::nullopt;
}

}  // namespace

QStringView StateWord(TPostState state) {
    return WordOf(state, kStateWords);
}

// nullopt lets ReadEntry stop the post as UnknownState instead of taking it for one still waiting.
std::optional<TPostState> StateFromWord(QStringView word) {
    return FromWord(word, kStateWords);
}

QStringView HandOffWord(THandOff h) {
    return WordOf(h, kHandOffWords);
}

THandOff HandOffFromWord(QStringView word) {
    return FromWord(word, kHandOffWords).value_or(THandOff::None);
}

// Code 214 with reason R and VK's message M gives "permanent;214;R", a line feed, then M. Any kind
// but Transient is written as permanent; AppendEntry leaves out a failure of kind None.
QString FailureText(const TPostFailure& f) {
    QString reason = FailureReason(f);
    if (!f.vkMessage.isEmpty()) reason += u'\n' + f.vkMessage;
    return (f.kind == TFailureKind::Transient ? QStringLiteral("transient")
                                              : QStringLiteral("permanent")) +
           u';' + QString::number(f.vkCode) + u';' + reason;
}

TPostFailure FailureFromText(const QString& text) {
    const QString kind = text.section(u';', 0, 0);
    // Takes everything after the second semicolon, so the reason and VK's message may hold
    // semicolons themselves.
    const QString reason = text.section(u';', 2);
    TPostFailure f =
        FailureFromReason(kind == u"transient" ? TFailureKind::Transient : TFailureKind::Permanent,
                          reason.section(u'\n', 0, 0));
    // Text that is no number gives 0, the same as no code from VK.
    f.vkCode = text.section(u';', 1, 1).toInt();
    f.vkMessage = reason.section(u'\n', 1);
    return f;
}

// Positions 0 and 2 give "0=photo-5_7,2=photo-5_9", in ascending order of position.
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
        // A part that does not parse is dropped, so NeedsUpload asks for that photo again; of two
        // parts with one position the later wins.
        if (ok && position >= 0 && !id.isEmpty()) ids.insert(position, id);
    }
    return ids;
}

QString UnsentEditText(const TUnsentEdit& edit) {
    QJsonArray attaches;
    for (const TVKAttaches& a : edit.UserAttach)
        attaches.append(QJsonObject{{"type", a.AttachType},
                                    {"file", a.FileName},
                                    {"vkid", a.VKId},
                                    {"name", a.AttachName}});
    // An unset FromGroup is stored as -1, apart from 0 for false and 1 for true.
    const QJsonObject o{{"text", edit.UserMSG},
                        {"attach", attaches},
                        {"link", edit.UserLink},
                        {"date", edit.UserDate.toString(Qt::ISODate)},
                        {"time", edit.UserTime.toString(Qt::ISODate)},
                        {"club", edit.ClubID},
                        {"sign", edit.UserSign},
                        {"fromGroup", edit.FromGroup ? int(*edit.FromGroup) : -1}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

TUnsentEdit UnsentEditFromText(const QString& text) {
    TUnsentEdit edit;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // Text that is not a JSON object is kept whole as the message, so the user's words are not
    // lost; date and time then stay invalid.
    if (!doc.isObject()) {
        edit.UserMSG = text;
        return edit;
    }
    const QJsonObject o = doc.object();
    edit.UserMSG = o.value("text").toString();
    for (const QJsonValue& v : o.value("attach").toArray()) {
        const QJsonObject a = v.toObject();
        edit.UserAttach.append({a.value("type").toString(), a.value("file").toString(),
                                a.value("vkid").toString(), a.value("name").toString()});
    }
    edit.UserLink = o.value("link").toString();
    edit.UserDate = QDate::fromString(o.value("date").toString(), Qt::ISODate);
    edit.UserTime = QTime::fromString(o.value("time").toString(), Qt::ISODate);
    edit.ClubID = o.value("club").toString();
    edit.UserSign = o.value("sign").toBool();
    const int fromGroup = o.value("fromGroup").toInt(-1);
    if (fromGroup == 0 || fromGroup == 1) edit.FromGroup = fromGroup == 1;
    return edit;
}

}  // namespace queuefile
