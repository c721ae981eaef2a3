// The scheduler's look at a large queue, and the task list with it: the due-post scan when
// nothing is due, a list rebuild with a live view, and painting one screen of rows.

#include "common/clock.h"
#include "common/options.h"
#include "publish/publication_engine.h"
#include "queue/post_history.h"
#include "ui/main/task_list_delegate.h"
#include "ui/main/task_list_model.h"
#include "ui/main/task_list_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include <memory>

namespace {

void Fill(TMyPostHistory& queue, int count) {
    const QDate future = QDate::currentDate().addDays(30);
    for (int i = 0; i < count; ++i) {
        TMyVKItems item;
        item.ClubID = QString::number(100000 + i % 50);
        item.UserDate = future.addDays(i % 365);
        item.UserTime = QTime(9, 0).addSecs((i * 37) % 43200);
        item.UserMSG = QStringLiteral("Доброе утро, друзья! Подборка №%1\r\nвторая строка").arg(i);
        item.Send = i % 3 == 0;
        queue.AddHistoryItem(item);
    }
}

void BM_GetNextPost(benchmark::State& state) {
    const TOptions options;
    TMyPostHistory queue(options);
    Fill(queue, int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(queue.GetNextPost());
}

// A queue of `count` posts shown in the task list, as the main window shows it.
struct ShownList {
    explicit ShownList(int count) {
        Fill(queue, count);
        engine =
            std::make_unique<PublicationEngine>(queue, options, PublicationEngine::SaveQueue{});
        model = std::make_unique<TaskListModel>(queue, options, engine.get());
        view.setModel(model.get());
        view.resize(514, 445);  // about 13 rows
        view.show();
        QApplication::processEvents();
    }
    const TOptions options;
    TMyPostHistory queue{options};
    std::unique_ptr<PublicationEngine> engine;
    std::unique_ptr<TaskListModel> model;
    TaskListView view;
};

void BM_ReloadList(benchmark::State& state) {
    ShownList list(int(state.range(0)));
    for (auto _ : state) {
        list.model->Reload();
        list.view.setCurrentIndex(list.model->index(0));
    }
}

// The view's layout of every row, which the first paint after a reload waits for.
void BM_LayOutList(benchmark::State& state) {
    ShownList list(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        list.model->Reload();
        state.ResumeTiming();
        list.view.doItemsLayout();
    }
}

void BM_PaintRows(benchmark::State& state) {
    ShownList list(1000);
    QPixmap target(list.view.viewport()->size());
    for (auto _ : state) {
        QPainter painter(&target);
        list.view.viewport()->render(&painter);
    }
}

BENCHMARK(BM_GetNextPost)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadList)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayOutList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
