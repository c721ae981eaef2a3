#include "common/community_text.h"

#include "common/community_names.h"
#include "common/product_config.h"
#include "common/user_communities.h"
#include "vkapi/community_ref.h"

#include <QRegularExpression>
#include <QSet>

namespace {

const TNamedCommunity* Find(const std::vector<TNamedCommunity>& known, const QString& id) {
    for (const TNamedCommunity& community : known)
        if (community.id == id) return &community;
    return nullptr;
}

std::vector<const TNamedCommunity*> Named(const std::vector<TNamedCommunity>& known,
                                          const QString& name) {
    std::vector<const TNamedCommunity*> found;
    for (const TNamedCommunity& community : known)
        if (SameCommunityName(community.name, name)) found.push_back(&community);
    return found;
}

// "name · id", "name (id)" or a line of the picker ("name · short name · id (редактор)"):
// the id, when the name is that community's.
QString IdOfShownText(QString text, const std::vector<TNamedCommunity>& known) {
    static const QString editorMark = QStringLiteral(" (редактор)");
    if (text.endsWith(editorMark)) text.chop(editorMark.size());
    static const QRegularExpression dotted(
        QStringLiteral("^(.+?) · (?:.* · )?([1-9][0-9]{0,17})$"));
    static const QRegularExpression bracketed(QStringLiteral("^(.+?) \\(([1-9][0-9]{0,17})\\)$"));
    for (const QRegularExpression* form : {&dotted, &bracketed}) {
        const auto match = form->match(text);
        if (!match.hasMatch()) continue;
        const TNamedCommunity* community = Find(known, match.captured(2));
        if (community != nullptr && SameCommunityName(community->name, match.captured(1)))
            return community->id;
    }
    return {};
}

TTypedCommunity ById(const QString& id, bool byName) {
    TTypedCommunity typed;
    typed.kind = TTypedCommunity::Id;
    typed.value = id;
    typed.byName = byName;
    return typed;
}

TTypedCommunity Refused(const QString& message) {
    TTypedCommunity typed;
    typed.message = message;
    return typed;
}

}  // namespace

std::vector<TNamedCommunity> KnownCommunities() {
    std::vector<TNamedCommunity> known;
    QSet<QString> seen;
    for (const TKnownCommunity& community : usercommunities::CurrentList()) {
        if (seen.contains(community.id)) continue;
        seen.insert(community.id);
        known.push_back({community.id, community.name, community.screenName});
    }
    const QHash<QString, QString> names = TCommunityNames::Instance().All();
    QStringList others = names.keys();
    others.sort();  // the same order every time
    for (const QString& id : others) {
        if (seen.contains(id)) continue;
        known.push_back({id, names.value(id), {}});
    }
    return known;
}

QString CommunityFieldText(const QString& id, const std::vector<TNamedCommunity>& known) {
    const TNamedCommunity* community = Find(known, id);
    if (community == nullptr || community->name.trimmed().isEmpty()) return id;
    const QString name = community->name.simplified();
    // The name alone only where it reads back as this community: not where another shares
    // it, nor where it reads as something else ("2024" as an id, "club12", "Кафе 24/7").
    const TTypedCommunity readBack = ReadCommunityText(name, known, QString());
    if (readBack.kind == TTypedCommunity::Id && readBack.value == id) return name;
    return name + QStringLiteral(" · ") + id;
}

TTypedCommunity ReadCommunityText(const QString& text, const std::vector<TNamedCommunity>& known,
                                  const QString& webHost) {
    const QString typed = text.simplified();
    if (typed.isEmpty()) {
        return Refused(QStringLiteral(
            "Укажите сообщество: его название, ID (например, 123456), короткое имя или ссылку "
            "ВКонтакте"));
    }
    if (const QString id = IdOfShownText(typed, known); !id.isEmpty()) return ById(id, true);
    const TCommunityRef ref = ParseCommunityText(typed, webHost);
    if (ref.kind == TCommunityRef::Id) return ById(ref.value, false);
    // A name comes before a short name spelt the same: the user means his community, not
    // whichever VK knows by that short name.
    const std::vector<const TNamedCommunity*> named =
        typed.contains(u'/') ? std::vector<const TNamedCommunity*>{} : Named(known, typed);
    if (named.size() == 1) return ById(named.front()->id, true);
    if (named.size() > 1) {
        QStringList ids;
        for (const TNamedCommunity* community : named) ids << community->id;
        return Refused(QStringLiteral("Сообществ с названием «%1» несколько (ID %2): выберите "
                                      "нужное в списке или укажите его ID")
                           .arg(typed, ids.join(QStringLiteral(", "))));
    }
    if (ref.kind == TCommunityRef::ScreenName) {
        for (const TNamedCommunity& community : known) {
            if (!community.screenName.isEmpty() &&
                community.screenName.compare(ref.value, Qt::CaseInsensitive) == 0)
                return ById(community.id, false);
        }
        TTypedCommunity ask;
        ask.kind = TTypedCommunity::AskVK;
        ask.value = typed;
        return ask;
    }
    if (typed.contains(u'/')) {
        return Refused(QStringLiteral(
            "Сообщество указано неверно. Укажите его ID (например, 123456), короткое имя или "
            "ссылку ВКонтакте"));
    }
    return Refused(QStringLiteral("Сообщество с названием «%1» программе не известно. Укажите "
                                  "название из списка ваших сообществ, ID (например, 123456), "
                                  "короткое имя или ссылку ВКонтакте")
                       .arg(typed));
}

QString CommunityTextToKeep(const QString& text, const TTypedCommunity& typed) {
    if (typed.kind == TTypedCommunity::Id && typed.byName) return typed.value;
    return text.trimmed();
}

TTypedCommunity ReadCommunityField(const QString& text) {
    return ReadCommunityText(text, KnownCommunities(), ProductSetting(QStringLiteral("VKWebHost")));
}

QString CommunityFieldShows(const QString& kept) {
    const std::vector<TNamedCommunity> known = KnownCommunities();
    const TTypedCommunity typed =
        ReadCommunityText(kept, known, ProductSetting(QStringLiteral("VKWebHost")));
    return typed.kind == TTypedCommunity::Id ? CommunityFieldText(typed.value, known) : kept;
}
