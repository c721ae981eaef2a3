#pragma once

#include "vkapi/http_request.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The HTTP client (libcurl, with TLS and everything it brings) lives in a module of its own,
// loaded with the first exchange: a start that publishes nothing yet never loads it. An
// exchange carries everything the transport needs, so the module shares no state with the
// program.
struct THttpCall {
    enum Kind { Plain, Form, File } kind = Plain;
    QByteArray method = "GET";  // Plain
    QString url;
    QByteArray form;              // Form: application/x-www-form-urlencoded
    QStringList filePaths;        // File: sent as the multipart parts "file1", "file2", ...
    QList<QByteArray> fileTypes;  // File: their MIME types
    THttpTimeouts timeouts;
    QString trustedCertFile;  // added to the system's certificates when set
    // Called once the connection stands, just before the request goes out (VK's pace waits
    // there, so the time a connection takes never bunches calls at VK); may be null.
    void (*beforeSend)(void* context) = nullptr;
    void* beforeSendContext = nullptr;
};

// The module's one entry point.
using PerformHttpCallFn = void (*)(const THttpCall* call, THttpExchange* exchange);
inline constexpr char kPerformHttpCallSymbol[] = "skedlo_perform_http_call";
