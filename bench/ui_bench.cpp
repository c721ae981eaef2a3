// The scheduler's look at a large queue, and the task list with it: the due-post scan when
// nothing is due, a list rebuild with a live view, and painting one screen of rows.

#include "common/clock.h"
#include "common/options.h"
#include "publish/publication_engine.h"
#include "queue/post_history.h"
#include "ui/main/task_list_delegate.h"
#include "ui/main/task_list_model.h"
#include "ui/main/task_list_view.h"
#include "ui/plan/calendar_view.h"
#include "ui/plan/plan_panel.h"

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

// Switching to the week or the month with `count` posts in the queue: the posts read for the
// calendar, laid out, and one screen painted, as Ctrl+2 and Ctrl+3 do. The counters give the
// calendar's copy of the posts beside the list's rows.
void ShowCalendar(benchmark::State& state, TPlanPanel::Kind kind) {
    ShownList list(int(state.range(0)));
    TPlanPanel panel;
    panel.resize(1100, 700);
    panel.show();
    QApplication::processEvents();
    const TCommunityNameOf noNames = [](const QString&) { return QString(); };
    panel.SetCardText([&](const TPlanEntry& entry) {
        return PlanCardText(list.queue, entry, *list.engine, list.options, noNames);
    });
    QPixmap target(panel.size());
    for (auto _ : state) {
        state.PauseTiming();
        panel.ShowKind(kind == TPlanPanel::Kind::Week ? TPlanPanel::Kind::Month
                                                      : TPlanPanel::Kind::Week);
        state.ResumeTiming();
        panel.SetEntries(CollectPlanEntries(list.queue, {}, noNames));
        panel.ShowKind(kind);
        QPainter painter(&target);
        panel.render(&painter);
    }
    // The panel and both views keep a copy of the entries (their texts are the queue's,
    // shared), and each view the posts' places for the layout.
    const size_t count = panel.CurrentView()->Entries().size();
    const size_t bytes = count * (3 * sizeof(TPlanEntry) + 2 * sizeof(plan::TPlanPost));
    state.counters["calendar_kb"] = double(bytes) / 1024.0;
    state.counters["list_rows_kb"] = double(list.model->rowCount() * sizeof(TTaskRow)) / 1024.0;
}

void BM_ShowWeek(benchmark::State& state) {
    ShowCalendar(state, TPlanPanel::Kind::Week);
}

void BM_ShowMonth(benchmark::State& state) {
    ShowCalendar(state, TPlanPanel::Kind::Month);
}

BENCHMARK(BM_GetNextPost)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadList)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayOutList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowWeek)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowMonth)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
