#pragma once

#include "common/product_config.h"
#include "common/work_log.h"
#include "standin.h"
#include "support/temp_home.h"
#include "vkapi/vk_client.h"

#include <memory>

// Points the product configuration at the stand-in (API, sign-in and web hosts, its
// certificate trusted), through a file written in `folder`. The stand-in takes calls as fast
// as they come unless told otherwise, so the program's pace is loosened to match; the tests
// of the pace set VK's own.
inline void UseStandinProductConfig(const vkstandin::Standin& standin, const QString& folder,
                                    int apiCallsPerSecond = 1000000) {
    const QString host = QString::fromStdString(standin.HttpsHost());
    const QString productFile = folder + "/standin-product.conf";
    WriteFileBytes(
        productFile,
        ("VKApiHost=" + host + "\nVKOAuthHost=" + host + "\nVKWebHost=" + host +
         "\nVKIDHost=" + host + "\nVKImageHosts=" + host +
         "\nVKApiVersion=5.199\nVKApiCallsPerSecond=" + QString::number(apiCallsPerSecond) +
         "\nVKAppId=1234567\nVKAppSecret=AbCdEfGhIjKlMnOpQrSt\n"
         "TrustedCertFile=" +
         QString::fromStdString(standin.CertFile()) + "\n")
            .toUtf8());
    SetProductConfigFile(productFile);
}

// A VK stand-in on 127.0.0.1 over real TLS, trusted through TrustedCertFile, and a fresh
// client signed in to it.
class StandinTest : public TempHomeTest {
protected:
    void SetUp() override {
        vkstandin::Standin::Config config;
        config.folder = home.Path().toStdString();
        standin = std::make_unique<vkstandin::Standin>(config);
        std::string error;
        ASSERT_TRUE(standin->Start(&error)) << error;
        standin->AddCommunity(123, "club_name");
        UseStandinProductConfig(*standin, home.Path());
        productFile = home.Path() + "/standin-product.conf";
        options.OPT_SaveLog = true;
        log.SetOptions(&options);
        client.SetOptions(&options);
        client.AccessToken = QStringLiteral("vk1.a.standin-token");
        client.apiTimeouts = {5, 3};
        client.uploadTimeouts = {5, 3};
    }
    void TearDown() override {
        if (standin) standin->Stop();
        TempHomeTest::TearDown();
    }
    QString ApiUrl(const QString& path) const {
        return "https://" + QString::fromStdString(standin->HttpsHost()) + path;
    }
    // Whether any log line holds the text.
    bool Logged(const QString& text) const {
        for (const QString& line : log.LogLines()) {
            if (line.contains(text)) return true;
        }
        return false;
    }

    std::unique_ptr<vkstandin::Standin> standin;
    QString productFile;
    TOptions options;
    TWorkLog log;
    TVKClient client{&log};
};
