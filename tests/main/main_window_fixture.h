#pragma once

#include "common/clock.h"
#include "ui/main/main_window.h"
#include "vkapi/standin_fixture.h"

#include <QTimer>

// A main window whose VK client talks to the stand-in, at a clock the test sets, with the
// publishing timer stopped until the test runs it.
class MainWindowOnStandinTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        skedlo::SetClockForTesting([this] { return now; });
        form = std::make_unique<TMainForm>(client);
        client.SetOptions(&form->Options);
        form->TimerSend->stop();
    }
    void TearDown() override {
        form.reset();
        StandinTest::TearDown();
    }
    void Add(const QString& club, const QDateTime& when, const QString& text, bool sent = false) {
        TMyVKItems item;
        item.ClubID = club;
        item.UserDate = when.date();
        item.UserTime = when.time();
        item.UserMSG = text;
        item.Send = sent;
        form->VKHistory->AddHistoryItem(item);
    }

    QDateTime now{QDate(2026, 12, 14), QTime(12, 0, 0)};
    std::unique_ptr<TMainForm> form;
};
