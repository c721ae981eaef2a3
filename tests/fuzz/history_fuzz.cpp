// The queue file: any bytes load without a crash or undefined behaviour, in time linear in
// their size; what loads, saved and loaded again, is the same queue.

#include "common/regional_format.h"
#include "queue/post_history.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

const skedlo::DateTimePatterns kPatterns{QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")};

bool SameQueue(const TMyPostHistory& a, const TMyPostHistory& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i) {
        TMyVKItems x = a.Item(i), y = b.Item(i);
        x.IDx.clear();
        y.IDx.clear();
        if (!(x == y)) {
            if (std::getenv("FUZZ_DEBUG")) {
                std::fprintf(stderr, "entry %d differs:\n", i);
                auto show = [](const TMyVKItems& it) {
                    std::fprintf(stderr,
                                 " club=%s date=%s time=%s msg=[%s] link=[%s] state=%d fail=[%s] "
                                 "attach=%d guid=[%s] vkid=[%s] print=[%s] club2=[%s]\n",
                                 qPrintable(it.ClubID), qPrintable(it.UserDate.toString()),
                                 qPrintable(it.UserTime.toString()), qPrintable(it.UserMSG),
                                 qPrintable(it.UserLink), int(it.State),
                                 qPrintable(FailureReason(it.Failure)), int(it.UserAttach.size()),
                                 qPrintable(it.Guid), qPrintable(it.VKPostId),
                                 qPrintable(it.VKPrint), qPrintable(it.VKClub));
                };
                show(x);
                show(y);
            }
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/history.dat");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TOptions options;
    TMyPostHistory first(options);
    THistoryLoadReport firstReport;
    try {
        firstReport = first.LoadHistoryFromFile(path, kPatterns);
    } catch (...) {
        return 0;  // reported to the user as unreadable: nothing more to check
    }
    const QString again = dir.path() + QStringLiteral("/again.dat");
    first.SaveHistoryToFile(again, kPatterns);
    TMyPostHistory second(options);
    const THistoryLoadReport report = second.LoadHistoryFromFile(again, kPatterns);
    // What the program wrote reads back as the same queue; a file that read without a
    // problem is written so that it reads without one again.
    if (!SameQueue(first, second)) std::abort();
    if (firstReport.problems.isEmpty() && !report.problems.isEmpty()) std::abort();
    return 0;
}
