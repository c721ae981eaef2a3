// The queue's reader as the version before this one shipped it (queue/ beside this file is a
// frozen copy of that version's queue code; it is never changed). Reads a queue file and
// prints each post as one line, so a test can see what the previous version would make of a
// file this version writes:
//   <state>\t<hand-off>\t<VK's post id>\t<failure reason>\t<text, line breaks as \n>

#include "common/errors.h"
#include "common/options.h"
#include "queue/post_history.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

const char* StateWord(TPostState state) {
    switch (state) {
        case TPostState::Pending:
            return "pending";
        case TPostState::Publishing:
            return "publishing";
        case TPostState::Published:
            return "published";
        case TPostState::Failed:
            return "failed";
        case TPostState::Postponed:
            return "postponed";
    }
    return "?";
}

const char* HandOffWord(THandOff handOff) {
    switch (handOff) {
        case THandOff::None:
            return "none";
        case THandOff::Sent:
            return "sent";
        case THandOff::Edited:
            return "edited";
        case THandOff::Refused:
            return "refused";
        case THandOff::TakeBack:
            return "takeback";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s QUEUE_FILE\n", argv[0]);
        return 2;
    }
    TOptions options;
    TMyPostHistory queue(options);
    try {
        queue.LoadHistoryFromFile(QString::fromLocal8Bit(argv[1]));
    } catch (const EAppError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.Text()));
        return 1;
    }
    for (const TMyVKItems& item : queue.Items()) {
        QString text = item.UserMSG;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
        std::printf("%s\t%s\t%s\t%s\t%s\n", StateWord(item.State), HandOffWord(item.HandOff),
                    item.VKPostId.toUtf8().constData(), item.Failure.reason.toUtf8().constData(),
                    text.toUtf8().constData());
    }
    return 0;
}
