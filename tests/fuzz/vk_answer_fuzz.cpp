// VK's answers: any body with any status is classified without a crash or undefined
// behaviour, and every number in it reads as text.

#include "vkapi/vk_answer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

void Walk(const QJsonValue& value, int depth) {
    (void)MemberText(value);
    if (depth > 64) return;
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray()) Walk(item, depth + 1);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) Walk(it.value(), depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    THttpExchange exchange;
    exchange.responded = data[0] != 0;
    exchange.status = (data[0] & 1) ? 200 : 400 + data[0];
    exchange.body = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const TVKAnswer answer = AnswerOf(exchange);
    (void)ClassifyAnswer(answer, QStringLiteral("нет ответа"));
    Walk(answer.Response(), 0);
    Walk(answer.json.isArray() ? QJsonValue(answer.json.array()) : QJsonValue(answer.json.object()),
         0);
    return 0;
}
