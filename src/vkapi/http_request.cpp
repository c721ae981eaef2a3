#include "vkapi/http_request.h"

#include "common/private_module.h"
#include "common/product_config.h"
#include "common/text_codec.h"

#include "vkapi/http_transport.h"

#include <QMimeDatabase>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Linked into the tests' programs; the program itself loads it from the module.
extern "C" void skedlo_perform_http_call(const THttpCall*, THttpExchange*) __attribute__((weak));

// The transport, loaded once, on the first exchange; nullptr (with the reason) when the
// module cannot be loaded.
PerformHttpCallFn Transport(QString& failure) {
    static std::once_flag once;
    static PerformHttpCallFn transport = nullptr;
    static QString reason;
    std::call_once(once, [] {
        if (skedlo_perform_http_call != nullptr) {
            transport = skedlo_perform_http_call;
            return;
        }
        transport = reinterpret_cast<PerformHttpCallFn>(ResolveModuleSymbol(
            QStringLiteral("libskedlo_http.so"), kPerformHttpCallSymbol, &reason));
        if (transport == nullptr)
            reason = QStringLiteral("не загружается сетевой модуль: ") + reason;
    });
    failure = reason;
    return transport;
}

THttpExchange Exchange(THttpCall call) {
    call.trustedCertFile = ProductSetting(QStringLiteral("TrustedCertFile"));
    QString failure;
    const PerformHttpCallFn transport = Transport(failure);
    if (transport == nullptr) return {false, 0, {}, {}, failure};
    THttpExchange exchange;
    transport(&call, &exchange);
    return exchange;
}

QString DecodeBody(const QByteArray& body) {
    if (body.isEmpty()) return {};
    QString text;
    if (body.startsWith(skedlo::kUtf8Bom)) {
        text = QString::fromUtf8(body.sliced(3));
    } else if (body.startsWith("\xFF\xFE") || body.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(body.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                           : QStringConverter::Utf16BE);
        text = decoder.decode(body.sliced(2));
    } else {
        text = QString::fromUtf8(body);  // what VK sends
    }
    text = skedlo::NormalizeLineBreaks(text);
    if (!text.endsWith(QStringLiteral("\r\n"))) text += QStringLiteral("\r\n");
    return text;
}

}  // namespace

THttpExchange PerformHttpRequest(const QString& method, const QString& url,
                                 const THttpTimeouts& timeouts) {
    THttpCall call;
    call.method = method.toUpper().toLatin1();
    call.url = url;
    call.timeouts = timeouts;
    return Exchange(std::move(call));
}

THttpExchange PostFormHttp(const QString& url, const QByteArray& form,
                           const THttpTimeouts& timeouts, const std::function<void()>& beforeSend) {
    THttpCall call;
    call.kind = THttpCall::Form;
    call.url = url;
    call.form = form;
    call.timeouts = timeouts;
    if (beforeSend) {
        call.beforeSend = [](void* context) {
            (*static_cast<const std::function<void()>*>(context))();
        };
        call.beforeSendContext = const_cast<std::function<void()>*>(&beforeSend);
    }
    return Exchange(std::move(call));
}

THttpExchange PostFileHttp(const QString& url, const QString& filePath,
                           const THttpTimeouts& timeouts) {
    return PostFilesHttp(url, {filePath}, timeouts);
}

THttpExchange PostFilesHttp(const QString& url, const QStringList& filePaths,
                            const THttpTimeouts& timeouts) {
    THttpCall call;
    call.kind = THttpCall::File;
    call.url = url;
    call.filePaths = filePaths;
    const QMimeDatabase types;
    for (const QString& path : filePaths)
        call.fileTypes << types.mimeTypeForFile(path).name().toLatin1();
    call.timeouts = timeouts;
    return Exchange(std::move(call));
}

void SendHTTPRequest(const QString& Method, const QString& URL, QString& Result,
                     const THttpTimeouts& timeouts) {
    const THttpExchange exchange = PerformHttpRequest(Method, URL, timeouts);
    if (!exchange.responded) {
        Result = QStringLiteral("500");
        return;
    }
    switch (exchange.status) {
        case 301:
        case 302:
        case 307:
            Result = QString::fromLatin1(exchange.headerLines.value(0));
            for (const QByteArray& line : exchange.headerLines) {
                if (line.contains("Location")) {
                    Result = QString::fromLatin1(line);
                    break;
                }
            }
            return;
        case 500:
            Result = QStringLiteral("500");
            for (const QByteArray& line : exchange.headerLines) {
                Result += QString::fromLatin1(line) + QStringLiteral("\r\n");
            }
            return;
        case 404:
            Result = QStringLiteral("404");
            return;
        case 400:
            Result = QStringLiteral("400");
            return;
        default:
            Result = DecodeBody(exchange.body);
    }
}

QString EncodeURLParam(const QByteArray& Data) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString result;
    result.reserve(Data.size() * 3);
    for (char c : Data) {
        const auto b = static_cast<unsigned char>(c);
        const bool passes = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                            (b >= '0' && b <= '9') || (b != 0 && std::strchr("-_~!$'()*,;:/", b));
        if (passes) {
            result += QLatin1Char(char(b));
        } else {
            result += QLatin1Char('%');
            result += QLatin1Char(kHex[b >> 4]);
            result += QLatin1Char(kHex[b & 15]);
        }
    }
    return result;
}
