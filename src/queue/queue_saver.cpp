#include "queue/queue_saver.h"

#include "common/errors.h"
#include "queue/post_history.h"

#include <QThread>

TQueueSaver::TQueueSaver(QObject* parent) : QObject(parent) {}

TQueueSaver::~TQueueSaver() {
    Flush();
}

TQueueSaver::Copy TQueueSaver::CopyOf(const TMyPostHistory& queue, const QString& file) {
    Copy copy;
    copy.entries = queue.Items();
    copy.skipPublished = queue.Options().OPT_SaveDelPosted;
    copy.file = file;
    copy.patterns = skedlo::SystemPatterns();
    copy.device = queue.FileDevice();
    return copy;
}

void TQueueSaver::SaveLater(const TMyPostHistory& queue, const QString& file, Done done) {
    QList<Done> waitingDone = waiting_ ? std::move(waiting_->done) : QList<Done>();
    waiting_ = CopyOf(queue, file);
    waiting_->done = std::move(waitingDone);
    if (done) waiting_->done << std::move(done);
    StartWaiting();
}

void TQueueSaver::StartWaiting() {
    if (writer_ || !waiting_) return;
    Copy copy = std::move(*waiting_);
    waiting_.reset();
    writingDone_ = std::move(copy.done);
    copy.done.clear();
    auto error = std::make_shared<QString>();
    writeError_ = error;
    writer_.reset(QThread::create([copy = std::move(copy), error] {
        try {
            TMyPostHistory::SaveEntriesToFile(copy.entries, copy.skipPublished, copy.file,
                                              copy.patterns, TMyPostHistory::TSaveKind::Queue,
                                              copy.device);
        } catch (const EAppError& e) {
            *error = e.Text();
        } catch (const std::exception& e) {
            *error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            *error = QStringLiteral("Не удалось записать файл «%1»").arg(copy.file);
        }
    }));
    const quint64 write = ++writes_;
    connect(writer_.get(), &QThread::finished, this, [this, write] {
        // A SaveNow or a Flush may have ended this write already, and started another.
        if (writer_ && writes_ == write) FinishWriting();
    });
    writer_->start();
}

void TQueueSaver::FinishWriting() {
    if (!writer_) return;
    writer_->wait();
    writer_.reset();
    const QString error = *writeError_;
    WriteEnded(error);
}

void TQueueSaver::WriteEnded(const QString& error) {
    const QList<Done> done = std::exchange(writingDone_, {});
    for (const Done& d : done) d(error);
    StartWaiting();
}

void TQueueSaver::SaveNow(const TMyPostHistory& queue, const QString& file) {
    // The write under way holds an older copy: it ends before this one starts, so it never
    // replaces a newer file. What waits is older than this copy and goes with it.
    // Those who waited hear only after this write: what they do then (a save of their own)
    // never runs beside it.
    QList<Done> written;
    QString writtenError;
    if (writer_) {
        writer_->wait();
        writer_.reset();
        written = std::exchange(writingDone_, {});
        writtenError = *writeError_;
    }
    const QList<Done> waited = waiting_ ? std::move(waiting_->done) : QList<Done>();
    waiting_.reset();
    auto tell = [&](const QString& error) {
        for (const Done& d : written) d(writtenError);
        for (const Done& d : waited) d(error);
    };
    try {
        queue.SaveHistoryToFile(file);
    } catch (const EAppError& e) {
        tell(e.Text());
        throw;
    } catch (...) {
        tell(QStringLiteral("Не удалось записать файл «%1»").arg(file));
        throw;
    }
    tell({});
}

void TQueueSaver::Flush() {
    while (writer_ || waiting_) {
        if (!writer_) StartWaiting();
        FinishWriting();
    }
}
