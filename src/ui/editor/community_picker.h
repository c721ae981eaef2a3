#pragma once

class QCompleter;
class QLineEdit;

// The community field as a picker: typing part of a name, a short name or an id offers the
// user's communities (avatar, name, short name, id) as VK last listed them; choosing one shows
// it in the field by its name (CommunityFieldText). Anything else typed (a link, another
// community's id) stays as typed and is checked with VK as before. Returns the completer (a
// child of the field), or null when no list is kept.
QCompleter* AttachCommunityPicker(QLineEdit* field);
