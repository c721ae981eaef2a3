#include "vkapi/vk_answer.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

QJsonValue TVKAnswer::Response() const {
    return json.object().value(QStringLiteral("response"));
}

QString MemberText(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    if (!value.isDouble()) return {};
    const double number = value.toDouble();
    // Ids are whole numbers well within 2^53; anything else is no id.
    if (!std::isfinite(number) || std::fabs(number) > 9.0e15 || std::trunc(number) != number)
        return {};
    return QString::number(qint64(number));
}

namespace {

TStepFailure Transient(const QString& reason, const QString& detail, int code = 0) {
    TStepFailure f;
    f.failure = {TFailureKind::Transient, code, reason, detail};
    return f;
}

TStepFailure Permanent(const QString& reason, const QString& detail, int code = 0) {
    TStepFailure f;
    f.failure = {TFailureKind::Permanent, code, reason, detail};
    return f;
}

bool NamesDailyLimit(const QString& message) {
    static const QRegularExpression daily(
        QStringLiteral(R"(\ba day\b|\bper day\b|\bdaily\b|в сутки|в день)"),
        QRegularExpression::CaseInsensitiveOption);
    return daily.match(message).hasMatch();
}

TStepFailure FromVKError(int code, const QString& message) {
    const QString detail = QStringLiteral("Ошибка VK %1: %2").arg(code).arg(message);
    switch (code) {
        case 1:
            return Transient(QStringLiteral("Ошибка на стороне ВКонтакте"), detail, code);
        case 10:
            return Transient(QStringLiteral("Внутренняя ошибка сервера ВКонтакте"), detail, code);
        case 6:
        case 9:
        case 29: {
            TStepFailure f = Transient(
                code == 6 ? QStringLiteral("Слишком много запросов к ВКонтакте — повтор позже")
                : code == 9
                    ? QStringLiteral("ВКонтакте ограничил частоту публикаций — повтор позже")
                    : QStringLiteral("Достигнут дневной предел запросов ВКонтакте — повтор позже"),
                detail, code);
            f.holdAll = true;
            return f;
        }
        case 5: {
            TStepFailure f =
                Transient(QStringLiteral("Вход во ВКонтакте больше не действует — войдите снова"),
                          detail, code);
            f.signInAgain = true;
            return f;
        }
        case 14:
            return Permanent(QStringLiteral("ВКонтакте просит капчу — опубликуйте позже"), detail,
                             code);
        case 7:
        case 15:
        case 200:
        case 203:
            return Permanent(QStringLiteral("Нет прав на публикацию в этом сообществе"), detail,
                             code);
        case 214:
            // The same code stands for a closed wall and for the limit of posts a day; only
            // the message tells the limit, and a post it stopped would go out tomorrow.
            if (NamesDailyLimit(message)) {
                TStepFailure limit = Permanent({}, detail, code);
                limit.failure.cause = TFailureCause::DailyLimit;
                return limit;
            }
            return Permanent(
                QStringLiteral(
                    "ВКонтакте не дал добавить запись: дневной лимит или закрытая стена"),
                detail, code);
        default:
            return Permanent(QStringLiteral("ВКонтакте отклонил запись (ошибка %1)").arg(code),
                             detail, code);
    }
}

}  // namespace

TStepFailure ClassifyAnswer(const TVKAnswer& answer, const QString& missing) {
    if (!answer.answered) {
        return Transient(answer.timedOut ? QStringLiteral("ВКонтакте не ответил вовремя")
                                         : QStringLiteral("Нет связи с ВКонтакте"),
                         answer.transportError);
    }
    const long status = answer.httpStatus;
    const QString http = QStringLiteral("сервер ответил кодом %1").arg(status);
    if (status >= 500 || status == 429) {
        return Transient(
            QStringLiteral("Сервер ВКонтакте временно недоступен (ошибка %1)").arg(status), http);
    }
    if (status >= 400) {
        return Permanent(QStringLiteral("Сервер ВКонтакте отклонил запрос (ошибка %1)").arg(status),
                         http);
    }
    if (status != 200) {
        return Transient(QStringLiteral("Неожиданный ответ сервера ВКонтакте (%1)").arg(status),
                         http);
    }
    if (answer.vkErrorCode != 0) return FromVKError(answer.vkErrorCode, answer.vkErrorMessage);
    if (answer.json.isNull()) {
        return Transient(QStringLiteral("Непонятный ответ ВКонтакте"),
                         QStringLiteral("ответ не удалось прочитать"));
    }
    return Transient(missing, QStringLiteral("в ответе нет нужных данных"));
}

QString WhyNotAnswered(const TStepFailure& failure) {
    if (failure.signInAgain) return QStringLiteral("вход во ВКонтакте больше не действует");
    // No answer, or a server fault: its own words.
    if (failure.failure.vkCode == 0) return FailureReason(failure.failure);
    return QStringLiteral("ВКонтакте отказал (ошибка %1)").arg(failure.failure.vkCode);
}

TStepFailure PermanentFailure(const QString& reason) {
    return Permanent(reason, {});
}

TVKAnswer AnswerOf(const THttpExchange& exchange) {
    TVKAnswer answer;
    answer.answered = exchange.responded;
    answer.httpStatus = exchange.status;
    answer.transportError = exchange.error;
    answer.timedOut = exchange.timedOut;
    if (!exchange.responded) return answer;
    answer.json = QJsonDocument::fromJson(exchange.body);
    const QJsonObject error = answer.json.object().value(QStringLiteral("error")).toObject();
    if (!error.isEmpty()) {
        answer.vkErrorCode = MemberText(error.value(QStringLiteral("error_code"))).toInt();
        if (answer.vkErrorCode == 0) answer.vkErrorCode = -1;  // an error all the same
        answer.vkErrorMessage = error.value(QStringLiteral("error_msg")).toString();
    }
    return answer;
}
