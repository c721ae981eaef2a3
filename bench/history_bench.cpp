// Reading and writing the queue file for queues of 1,000 to 100,000 posts. The floor,
// BM_HistoryReadBytes, only reads and decodes the same file's bytes, piece by piece as
// the loader does.

#include "common/options.h"
#include "common/text_codec.h"
#include "queue/post_history.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace {

const skedlo::DateTimePatterns kPatterns{"dd.MM.yyyy", "HH:mm:ss"};

QTemporaryDir& WorkDir() {
    static QTemporaryDir dir;
    return dir;
}

void FillQueue(TMyPostHistory& queue, int count) {
    for (int i = 0; i < count; ++i) {
        TMyVKItems item;
        item.ClubID = QString::number(100000 + i % 50);
        item.UserDate = QDate(2026, 1, 1).addDays(i % 365);
        item.UserTime = QTime(9, 0).addSecs((i * 37) % 43200);
        item.UserMSG = QStringLiteral(
                           "Доброе утро, друзья! Сегодня у нас новая подборка №%1.\r\n"
                           "Пишите в комментариях, что думаете, и делитесь с близкими.\r\n"
                           "Подробности по ссылке ниже #новости #подборка")
                           .arg(i);
        item.UserAttach = {{QStringLiteral("photo"),
                            QStringLiteral("/home/user/Изображения/photo_%1_a.jpg").arg(i),
                            {},
                            {}},
                           {QStringLiteral("photo"),
                            QStringLiteral("/home/user/Изображения/photo_%1_b.jpg").arg(i),
                            {},
                            {}}};
        item.UserLink = QStringLiteral("https://example.org/articles/%1?utm_source=vk").arg(i);
        item.UserSign = i % 2 == 0;
        item.Send = i % 3 == 0;
        queue.AddHistoryItem(item);
    }
}

// One generated file per size, made once.
QString FileFor(int count) {
    static QMap<int, QString> files;
    if (!files.contains(count)) {
        const TOptions options;
        TMyPostHistory queue(options);
        FillQueue(queue, count);
        const QString path = WorkDir().filePath(QStringLiteral("history_%1.dat").arg(count));
        queue.SaveHistoryToFile(path, kPatterns);
        files.insert(count, path);
    }
    return files.value(count);
}

void BM_HistoryReadBytes(benchmark::State& state) {
    const QString path = FileFor(int(state.range(0)));
    for (auto _ : state) {
        skedlo::TextFileReader reader(path);
        reader.Open();
        QString piece;
        while (reader.ReadChunk(piece)) {
            benchmark::DoNotOptimize(piece);
            piece.resize(0);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_HistoryLoad(benchmark::State& state) {
    const QString path = FileFor(int(state.range(0)));
    const TOptions options;
    for (auto _ : state) {
        auto queue = std::make_unique<TMyPostHistory>(options);
        queue->LoadHistoryFromFile(path, kPatterns);
        if (queue->Count() != state.range(0)) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(*queue);
        // Freeing the posts is not part of loading them.
        state.PauseTiming();
        queue.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_HistorySave(benchmark::State& state) {
    const TOptions options;
    TMyPostHistory queue(options);
    FillQueue(queue, int(state.range(0)));
    const QString path = WorkDir().filePath(QStringLiteral("saved.dat"));
    for (auto _ : state) queue.SaveHistoryToFile(path, kPatterns);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_HistoryReadBytes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistorySave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
