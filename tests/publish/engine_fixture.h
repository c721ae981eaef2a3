#pragma once

#include "common/clock.h"
#include "common/errors.h"
#include "publish/publication_engine.h"
#include "queue/post_history.h"
#include "support/full_disk.h"
#include "vkapi/standin_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

// What the editor gives back for a post opened in it and saved: the post's own fields,
// nothing of its publication state or of VK's copy.
inline TMyVKItems EditorContent(const TMyVKItems& post) {
    TMyVKItems content;
    content.ClubID = post.ClubID;
    content.UserDate = post.UserDate;
    content.UserTime = post.UserTime;
    content.UserMSG = post.UserMSG;
    content.UserAttach = post.UserAttach;
    content.UserLink = post.UserLink;
    content.UserSign = post.UserSign;
    content.FromGroup = post.FromGroup;
    return content;
}

// The publication engine with the real VK client against the stand-in, over TLS, with its
// queue saved to the data folder after every change as the program does. The program's
// clock and the dates the stand-in gives its posts move together.
class EngineTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        standin->AddCommunity(456, "other_name");
        now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        standin->SetTime(now.toSecsSinceEpoch());
        skedlo::SetClockForTesting([this] { return now; });
        queue = std::make_unique<TMyPostHistory>(options);
        queue->SetFileDevice(disk.Device());
        StartEngine();
    }
    void TearDown() override {
        engine.reset();
        StandinTest::TearDown();
    }
    // A fresh engine, as after a start of the program.
    void StartEngine() {
        engine.reset();
        engine = std::make_unique<PublicationEngine>(*queue, options, [this] { return Save(); });
        engine->apiTimeouts = {5, 2};
        engine->uploadTimeouts = {5, 2};
        engine->SetToken(client.AccessToken);
        engine->SetLedgerFile(home.DataDir() + "vk-posts.dat");
        engine->SetLog(&log);
    }
    // The program stops and starts again: the queue is what its file says.
    void Restart() {
        engine.reset();
        queue = std::make_unique<TMyPostHistory>(options);
        queue->SetFileDevice(disk.Device());
        queue->LoadHistoryFromFile(QueueFile());
        StartEngine();
    }
    QString QueueFile() const { return home.DataDir() + "history.dat"; }
    QString Save() {
        try {
            queue->SaveHistoryToFile(QueueFile());
            return {};
        } catch (const EAppError& error) {
            return error.Text();
        }
    }
    QString Photo(const QString& name) {
        const QString path = home.Path() + "/" + name;
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.save(path);
        return path;
    }
    // A post planned `secondsFromNow` from now, with that many photos; its key.
    QString AddPost(const QString& club, const QString& text, int photos = 0,
                    int secondsFromNow = -60) {
        TMyVKItems item;
        item.ClubID = club;
        const QDateTime when = now.addSecs(secondsFromNow);
        item.UserDate = when.date();
        item.UserTime = when.time();
        item.UserMSG = text;
        for (int i = 0; i < photos; ++i)
            item.UserAttach.append(
                {"photo", Photo(QString("p%1.png").arg(queue->Count() * 10 + i)), "", ""});
        const QString key = queue->AddHistoryItem(item);
        Save();
        return key;
    }
    const TMyVKItems& Post(const QString& key) const { return queue->Item(queue->GetID(key)); }
    void Advance(int seconds) {
        now = now.addSecs(seconds);
        standin->SetTime(now.toSecsSinceEpoch());
    }
    // One tick and the job it started, to its end.
    void RunTick() {
        engine->Tick();
        QElapsedTimer timer;
        timer.start();
        while (engine->IsBusy() && timer.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
    }

    QDateTime now;
    std::unique_ptr<TMyPostHistory> queue;
    FullDisk disk;  // the queue file's disk
    std::unique_ptr<PublicationEngine> engine;
};

// The same, with posts handed to VK's own postponed posts.
class PostponedTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        options.OPT_VKPostponed = true;
    }
    size_t Calls(const std::string& method) {
        return standin->Requests("/method/" + method).size();
    }
};
