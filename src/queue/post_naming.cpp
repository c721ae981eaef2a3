#include "queue/post_naming.h"

#include "common/community_names.h"
#include "queue/post_history.h"

#include <QStringList>

namespace {

// Line breaks, tabs and runs of blanks become one blank.
QString OneLine(const QString& text) {
    return text.simplified();
}

}  // namespace

QString CommunityNaming(const QString& clubId, const QString& clubName) {
    const QString name = OneLine(clubName);
    if (name.isEmpty() || name == clubId) return clubId;
    return QStringLiteral("«%1» (%2)").arg(name, clubId);
}

QString TextExcerpt(const QString& text) {
    const QStringList lines = QString(text).replace(u'\r', u'\n').split(u'\n');
    qsizetype first = 0;
    while (first < lines.size() && OneLine(lines[first]).isEmpty()) ++first;
    if (first == lines.size()) return {};
    QString excerpt = OneLine(lines[first]);
    bool more = false;
    for (qsizetype i = first + 1; i < lines.size() && !more; ++i)
        more = !OneLine(lines[i]).isEmpty();
    if (excerpt.size() > kExcerptLength) {
        // At a word's end when one is near; never inside a character made of two halves.
        qsizetype cut = excerpt.lastIndexOf(u' ', kExcerptLength);
        if (cut < kExcerptLength / 2) cut = kExcerptLength;
        if (excerpt.at(cut - 1).isHighSurrogate()) --cut;
        excerpt = excerpt.left(cut).trimmed();
        more = true;
    }
    return more ? excerpt + u'…' : excerpt;
}

QString PostNaming(const QString& clubId, const QString& clubName, const QDateTime& planned,
                   const QString& text, const skedlo::DateTimePatterns& patterns) {
    QString naming = QStringLiteral("запись сообщества ") + CommunityNaming(clubId, clubName);
    if (planned.isValid()) {
        naming += QStringLiteral(" на ") + skedlo::FormatDate(planned.date(), patterns.shortDate) +
                  u' ' + skedlo::FormatTime(planned.time(), patterns.longTime);
    }
    const QString excerpt = TextExcerpt(text);
    naming += excerpt.isEmpty() ? QStringLiteral(", без текста")
                                : QStringLiteral(", текст «") + excerpt + u'»';
    return naming;
}

QString PostNaming(const TMyVKItems& post, const QString& clubId) {
    const QString club = clubId.isEmpty() ? post.ClubID : clubId;
    return PostNaming(club, TCommunityNames::Instance().NameOf(club), PlannedTime(post),
                      post.UserMSG);
}

QString PostSummaryLines(const TMyVKItems& post) {
    const TShownMoment at = ShownMoment(post);  // a published post: when it went out
    QString words = OneLine(post.UserMSG);
    if (words.size() > 60) words = words.left(57) + QStringLiteral("…");
    if (words.isEmpty()) words = QStringLiteral("без текста");
    return QStringLiteral("Сообщество: %1\nВремя: %2\nТекст: «%3»")
        .arg(TCommunityNames::Instance().ShownName(post.ClubID),
             skedlo::FormatDateTimeForPeople(QDateTime(at.day, at.time), skedlo::SystemPatterns()),
             words);
}
