#include "vkapi/app_rights.h"

#include "vkapi/vk_client.h"

#include <QStringList>

TAppRights AskAppRights(const QString& token, const THttpTimeouts& timeouts) {
    TVKClient client;
    client.AccessToken = token;
    client.apiTimeouts = timeouts;
    const TVKAnswer answer = client.CallApi(QStringLiteral("account.getAppPermissions"), {});
    TAppRights rights;
    const QJsonValue response = answer.Response();
    if (answer.Ok() && response.isDouble()) {
        const qint64 mask = response.toInteger(-1);
        if (mask >= 0 && mask <= 0x7fffffff) {
            rights.outcome = TAppRights::Known;
            rights.mask = int(mask);
            return rights;
        }
    }
    const TStepFailure failure =
        ClassifyAnswer(answer, QStringLiteral("Непонятный ответ ВКонтакте о правах входа"));
    // For the work log: what failed in Russian, then VK's own words.
    rights.error = WhyNotAnswered(failure);
    if (!failure.failure.vkMessage.isEmpty())
        rights.error += QStringLiteral(" (") + failure.failure.vkMessage + u')';
    if (failure.signInAgain) {
        rights.outcome = TAppRights::TokenRefused;
    } else if (failure.failure.kind == TFailureKind::Transient) {
        rights.outcome = TAppRights::NoAnswer;
    } else {
        rights.outcome = TAppRights::Failed;
    }
    return rights;
}

namespace {

struct TRight {
    int bit;
    const char* name;
    const char* meaning;
};
const TRight kRights[] = {{vkrights::kWall, "wall", "публикация на стене"},
                          {vkrights::kGroups, "groups", "доступ к сообществам"},
                          {vkrights::kPhotos, "photos", "загрузка фотографий"}};

bool LacksAll(int mask) {
    return (mask & vkrights::kWall) == 0 || (mask & vkrights::kGroups) == 0;
}

// "право «wall» (публикация на стене)", "права «wall» (...) и «photos» (...)".
QString Named(int mask, bool withMeaning) {
    QStringList names;
    for (const TRight& right : kRights) {
        if ((mask & right.bit) != 0) continue;
        QString name = QStringLiteral("«%1»").arg(QString::fromLatin1(right.name));
        if (withMeaning) name += QStringLiteral(" (%1)").arg(QString::fromUtf8(right.meaning));
        names << name;
    }
    if (names.isEmpty()) return {};
    const QString last = names.takeLast();
    if (names.isEmpty()) return QStringLiteral("право ") + last;
    return QStringLiteral("права ") + names.join(QStringLiteral(", ")) + QStringLiteral(" и ") +
           last;
}

}  // namespace

QString MissingRightsMessage(int mask, TSignInFlow flow) {
    const bool one = Named(mask, false).startsWith(QStringLiteral("право"));
    QString text = QStringLiteral("ВКонтакте не дал этому входу %1.").arg(Named(mask, true));
    if (LacksAll(mask)) {
        text += QStringLiteral(
                    " Без %1 Skedlo не может публиковать записи: публикация "
                    "остановлена до входа с %1, очередь сохранена.")
                    .arg(one ? QStringLiteral("него") : QStringLiteral("них"));
    } else {
        text += QStringLiteral(
            " Записи без фото публикуются как обычно, записи с фото ждут входа с ним.");
    }
    text += QStringLiteral("\n\nЧто сделать:\n");
    if (flow == TSignInFlow::VKID) {
        text += QStringLiteral(
            "• Приложению VK ID права «wall» и «photos» ВКонтакте даёт только как расширенный "
            "доступ: по заявке в кабинете VK ID (id.vk.com/about/business/go), после "
            "подтверждения бизнес-профиля. Когда доступ одобрят, войдите снова: Файл → "
            "Сменить учетную запись.\n"
            "• Или входите прежним способом через приложение типа Standalone: Файл → Сменить "
            "учетную запись → «Приложение VK и способ входа».");
    } else {
        text += QStringLiteral(
            "• Войдите снова (Файл → Сменить учетную запись) и на странице ВКонтакте "
            "разрешите приложению все доступы, которые оно просит.\n"
            "• Если ВКонтакте их не предлагает, приложению они не даны: нужно приложение "
            "типа Standalone, включённое в его настройках, или приложение VK ID с одобренным "
            "расширенным доступом (Файл → Сменить учетную запись → «Приложение VK и способ "
            "входа»).");
    }
    return text;
}

QString MissingRightsStatus(int mask) {
    if (!LacksAll(mask))
        return QStringLiteral("Записи с фото ждут: у входа во ВКонтакте нет права «photos»");
    // The rights without which nothing goes; photos would only hold posts with photos.
    const QString named = Named(mask | vkrights::kPhotos, false);
    return QStringLiteral("Публикация остановлена: у входа во ВКонтакте нет ") +
           (named.startsWith(QStringLiteral("права")) ? QStringLiteral("прав") + named.mid(5)
                                                      : QStringLiteral("права") + named.mid(5));
}

QString NoWallRightReason() {
    return QStringLiteral(
        "У входа во ВКонтакте нет права «wall» (публикация на стене) — войдите с ним");
}
