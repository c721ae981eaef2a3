#pragma once

#include "queue/queue_file_device.h"

#include <QtGlobal>

#include <atomic>
#include <memory>

// A disk that fills up, for the queue file: a queue given Device() has each save's writes
// fail as on a full disk (ENOSPC) once the save has written Room() bytes. The room can be
// changed at any moment, also while a save is written on another thread.
class FullDisk {
public:
    static constexpr qint64 kNoLimit = -1;

    void SetRoom(qint64 bytes) { room_->store(bytes); }
    qint64 Room() const { return room_->load(); }
    QueueFileDevice Device() const;

private:
    std::shared_ptr<std::atomic<qint64>> room_ = std::make_shared<std::atomic<qint64>>(kNoLimit);
};
