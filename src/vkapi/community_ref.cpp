#include "vkapi/community_ref.h"

#include <QRegularExpression>

namespace {

// A positive id without leading zeros, small enough to be one.
bool IsId(const QString& text) {
    static const QRegularExpression id(QStringLiteral("^[1-9][0-9]{0,17}$"));
    return id.match(text).hasMatch();
}

TCommunityRef FromName(const QString& name) {
    static const QRegularExpression prefixed(QStringLiteral("^(?:club|public|event)([0-9]+)$"));
    static const QRegularExpression screenName(QStringLiteral("^[A-Za-z0-9_.]{2,64}$"));
    if (const auto m = prefixed.match(name); m.hasMatch()) {
        return IsId(m.captured(1)) ? TCommunityRef{TCommunityRef::Id, m.captured(1)}
                                   : TCommunityRef{};
    }
    // A short name is never a bare number (that would be a person's page).
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (screenName.match(name).hasMatch() && !digits.match(name).hasMatch()) {
        return {TCommunityRef::ScreenName, name};
    }
    return {};
}

}  // namespace

TCommunityRef ParseCommunityText(const QString& text, const QString& webHost) {
    QString t = text.trimmed();
    if (t.isEmpty()) return {};
    if (IsId(t)) return {TCommunityRef::Id, t};
    if (t.startsWith(u'-') && IsId(t.mid(1))) return {TCommunityRef::Id, t.mid(1)};
    if (!t.contains(u'/')) return FromName(t);

    // A link: scheme, host, then the first part of the path.
    static const QRegularExpression scheme(QStringLiteral("^https?://"),
                                           QRegularExpression::CaseInsensitiveOption);
    t.remove(scheme);
    const QString host = t.section(u'/', 0, 0).toLower();
    QString path = t.section(u'/', 1);
    path = path.section(u'?', 0, 0).section(u'#', 0, 0).section(u'/', 0, 0);
    const QString web = webHost.toLower();
    bool known = false;
    for (const QString& base : {web, QStringLiteral("vk.com")}) {
        if (base.isEmpty()) continue;
        if (host == base || host == QStringLiteral("m.") + base ||
            host == QStringLiteral("www.") + base)
            known = true;
    }
    if (!known || path.isEmpty()) return {};
    return FromName(path);
}
