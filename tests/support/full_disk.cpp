/*
 * Simulates a full disk by wrapping the queue's file in a device that checks each write against a
 * room shared with FullDisk.
 */
#include "support/full_disk.h"

#include <cerrno>

namespace {

// Passes writes on to the file while the disk has room; refuses one that does not fit whole.
class RoomLimitedDevice final : public QIODevice {
public:
    RoomLimitedDevice(QIODevice& file, std::shared_ptr<std::atomic<qint64>> room)
        : file_(file), room_(std::move(room)) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        const qint64 room = room_->load();
        // With room 100 and 60 bytes written, 50 more are refused whole, while 40 still pass.
        if (room != FullDisk::kNoLimit && written_ + size > room) {
            errno = ENOSPC;
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 done = file_.write(data, size);
        if (done > 0) written_ += done;
        return done;
    }

private:
    QIODevice& file_;
    std::shared_ptr<std::atomic<qint64>> room_;
    // Starts at zero for each device, so the room applies to each one separately.
    qint64 written_ = 0;
};

}  // namespace

QueueFileDevice FullDisk::Device() const {
    // Holding the shared pointer keeps the room alive and lets later SetRoom calls reach devices
    // already made.
    return [room = room_](QIODevice& file) -> std::unique_ptr<QIODevice> {
        return std::make_unique<RoomLimitedDevice>(file, room);
    };
}
