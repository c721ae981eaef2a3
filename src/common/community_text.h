#pragma once

#include <QString>

#include <vector>

// A community as a community field shows it and as the user may type it.
struct TNamedCommunity {
    QString id;
    QString name;        // as VK last gave it; may be empty
    QString screenName;  // known for the user's own communities
};

// The communities whose names the program knows: the user's own first (as VK last listed
// them), then the others posts went to.
std::vector<TNamedCommunity> KnownCommunities();

// How a community field shows the community `id`: by its name, followed by " · id" when
// another known community bears the same name (letter case aside); by the id when no name is
// known.
QString CommunityFieldText(const QString& id, const std::vector<TNamedCommunity>& known);

// What the text typed into a community field stands for.
struct TTypedCommunity {
    enum Kind {
        Id,       // value: the community's id, found without asking VK
        AskVK,    // value: a short name or a link to one, which only VK turns into an id
        Refused,  // message: why no community can be made of it
    } kind = Refused;
    QString value;
    QString message;
    bool byName = false;  // found by its name, which is no lasting reference: keep the id
};

// Reads a community field: an id in any of its forms (123, -123, club123, a link to one), a
// link or short name (one of the user's communities' short names is found at once), the name
// of a known community exactly but for letter case (also as the field shows it, "name · id"),
// or else nothing. A name two known communities share is refused: the id tells them apart.
TTypedCommunity ReadCommunityText(const QString& text, const std::vector<TNamedCommunity>& known,
                                  const QString& webHost);

// What to remember of the field as the community last chosen: the id for a name, else the
// text as typed (an id or a link).
QString CommunityTextToKeep(const QString& text, const TTypedCommunity& typed);

// A community field of the editor or the drop dialog: what its text means, against the
// communities known now and the product's VK web host.
TTypedCommunity ReadCommunityField(const QString& text);
// What such a field shows for a kept community text ("ClubLink"): the community's name where
// the text names a known one, else the text as it is.
QString CommunityFieldShows(const QString& kept);
