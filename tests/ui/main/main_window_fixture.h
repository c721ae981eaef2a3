#pragma once

#include "common/clock.h"
#include "publish/publication_engine.h"
#include "ui/main/main_window.h"
#include "vkapi/standin_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

// A main window whose VK client talks to the stand-in, at a clock the test sets, with the
// publishing timer stopped until the test runs it.
class MainWindowOnStandinTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        skedlo::SetClockForTesting([this] { return now; });
        form = std::make_unique<TMainForm>(client);
        client.SetOptions(&form->Controller().Options);
        form->Controller().TimerSend->stop();
        form->Controller().Engine()->apiTimeouts = {5, 3};
        form->Controller().Engine()->uploadTimeouts = {5, 3};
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
        form->Controller().VKHistory->AddHistoryItem(item);
    }
    // Runs window events until the engine has nothing running (or `ms` have passed).
    void WaitUntilIdle(int ms = 10000) {
        QElapsedTimer timer;
        timer.start();
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        } while ((form->Controller().IsPublishing() || form->Controller().SavesUnderWay()) && timer.elapsed() < ms);
        QApplication::processEvents();
    }
    // One tick of the publishing timer, and whatever job it started, to its end.
    void Tick() {
        form->Controller().Engine()->SetToken(client.AccessToken);
        form->Controller().Engine()->Tick();
        WaitUntilIdle();
    }

    QDateTime now{QDate(2026, 12, 14), QTime(12, 0, 0)};
    std::unique_ptr<TMainForm> form;
};
