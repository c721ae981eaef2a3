#pragma once

#include "queue/post_records.h"
#include "vkapi/http_request.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QString>

// What one VK request brought back, transport and VK's own error object told apart.
struct TVKAnswer {
    bool answered = false;  // an HTTP answer arrived whole
    bool timedOut = false;
    long httpStatus = 0;
    QJsonDocument json;      // the body, when it is JSON
    QString transportError;  // why there was no answer
    int vkErrorCode = 0;     // from VK's error object; 0 when none came
    QString vkErrorMessage;

    QJsonValue Response() const;
    // A 200 whose body is JSON and carries no VK error.
    bool Ok() const { return answered && httpStatus == 200 && !json.isNull() && vkErrorCode == 0; }
};

// How a failed step weighs on publishing.
struct TStepFailure {
    TPostFailure failure;
    bool holdAll = false;         // VK limits the account: every publication waits
    bool signInAgain = false;     // the token is no longer valid
    bool outcomeUnknown = false;  // a wall.post may have reached VK all the same
};

// The failure an answer stands for. `missing` is what to say when the answer is fine but
// lacks what the step needed.
// What one HTTP exchange with VK's API or upload server brought: its status, its JSON body
// and VK's error object, if any.
TVKAnswer AnswerOf(const THttpExchange& exchange);

TStepFailure ClassifyAnswer(const TVKAnswer& answer, const QString& missing);
// Why a call that is not about a post (the community list, the sign-in's rights) failed, in
// Russian and without VK's own words: the failure's reason speaks of posts ("ВКонтакте отклонил
// запись") where VK sent an error.
QString WhyNotAnswered(const TStepFailure& failure);
// A failure decided before anything went to VK (a bad photo, no community).
TStepFailure PermanentFailure(const QString& reason);

// A JSON number or string member as text ("123456" for both 123456 and "123456"); empty for
// anything else, a number with a fraction or one too large to be an id.
QString MemberText(const QJsonValue& value);
