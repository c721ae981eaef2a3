#include "ui/editor/community_picker.h"

#include "common/community_text.h"
#include "common/user_communities.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTimer>

namespace {

constexpr int kIdRole = Qt::UserRole + 1;

}  // namespace

QCompleter* AttachCommunityPicker(QLineEdit* field) {
    const std::vector<TKnownCommunity> communities = usercommunities::CurrentList();
    if (communities.empty()) return nullptr;
    auto* model = new QStandardItemModel(field);
    for (const TKnownCommunity& community : communities) {
        // One line holds everything the user may type: the name, the short name, the id.
        QString text = community.name.isEmpty() ? community.id : community.name;
        if (!community.screenName.isEmpty()) text += QStringLiteral(" · ") + community.screenName;
        text += QStringLiteral(" · ") + community.id;
        if (community.role == QStringLiteral("editor")) text += QStringLiteral(" (редактор)");
        auto* item = new QStandardItem(text);
        item->setData(community.id, kIdRole);
        const QString avatar = usercommunities::AvatarFile(community.id);
        if (QFileInfo::exists(avatar)) item->setIcon(QIcon(avatar));
        model->appendRow(item);
    }
    auto* completer = new QCompleter(model, field);
    completer->setObjectName(QStringLiteral("CommunityPicker"));
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(12);
    // Names are longer than the field: the list is as wide as they need.
    completer->popup()->setMinimumWidth(380);
    field->setCompleter(completer);
    // The field shows the chosen community by its name, as everywhere (the editor reads the
    // id back from it), once the completer has put its line there.
    QObject::connect(completer, qOverload<const QModelIndex&>(&QCompleter::activated), field,
                     [field](const QModelIndex& index) {
                         const QString id = index.data(kIdRole).toString();
                         QTimer::singleShot(0, field, [field, id] {
                             if (!id.isEmpty())
                                 field->setText(CommunityFieldText(id, KnownCommunities()));
                         });
                     });
    return completer;
}
