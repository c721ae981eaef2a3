#include "publish/community_check.h"

#include "common/community_names.h"
#include "common/product_config.h"
#include "vkapi/community_ref.h"
#include "vkapi/vk_client.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

TCommunityCheck CheckCommunity(const QString& text, TVKClient& client) {
    TCommunityCheck check;
    const TCommunityRef ref = ParseCommunityText(text, ProductSetting(QStringLiteral("VKWebHost")));
    if (ref.kind == TCommunityRef::Invalid) {
        check.message = QStringLiteral(
            "Сообщество указано неверно. Укажите его ID (например, "
            "123456), короткое имя или ссылку ВКонтакте");
        return check;
    }
    const TVKStep step =
        client.AccessToken.isEmpty() ? TVKStep{} : client.LookUpCommunity(ref.value);
    if (step.ok) {
        check.verdict = TCommunityCheck::Known;
        check.id = step.value;
        check.name = step.name;
        return check;
    }
    const bool vkSaidNo = !client.AccessToken.isEmpty() && !step.failure.failure.IsNone() &&
                          step.failure.failure.kind == TFailureKind::Permanent;
    if (vkSaidNo) {
        check.message =
            QStringLiteral("ВКонтакте не знает сообщество «%1». Проверьте ID или ссылку")
                .arg(text.trimmed());
        return check;
    }
    if (ref.kind == TCommunityRef::Id) {
        check.verdict = TCommunityCheck::Unchecked;
        check.id = ref.value;
        return check;
    }
    check.message = QStringLiteral(
                        "Не удалось проверить сообщество «%1»: нет связи с ВКонтакте. "
                        "Повторите позже или укажите числовой ID сообщества")
                        .arg(text.trimmed());
    return check;
}

void CheckCommunityAsync(const QString& text, const QString& token, QObject* context,
                         std::function<void(const TCommunityCheck&)> done) {
    auto* watcher = new QFutureWatcher<TCommunityCheck>(context);
    QObject::connect(watcher, &QFutureWatcher<TCommunityCheck>::finished, context,
                     [watcher, done = std::move(done)] {
                         const TCommunityCheck check = watcher->result();
                         watcher->deleteLater();
                         if (check.verdict == TCommunityCheck::Known)
                             TCommunityNames::Instance().Remember(check.id, check.name);
                         done(check);
                     });
    watcher->setFuture(QtConcurrent::run([text, token] {
        TVKClient client;
        client.AccessToken = token;
        client.apiTimeouts = {10, 20};
        return CheckCommunity(text, client);
    }));
}
