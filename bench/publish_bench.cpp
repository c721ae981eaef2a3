// Publishing a post with ten photos against the local VK stand-in over TLS, at VK's own pace
// of three API calls a second: the first publication of a run (album lookup included) and the
// second one to the same community. The counters say how many requests went, how many were
// API calls and how many uploads (goal: 5 API calls and 2 uploads besides the album's look-up,
// under three seconds).

#include "common/product_config.h"
#include "common/work_log.h"
#include "standin.h"
#include "standin_stage.h"
#include "vkapi/vk_client.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

struct Stage {
    QTemporaryDir home;
    std::unique_ptr<vkstandin::Standin> standin;
    TVKAttachesArr photos;

    Stage() {
        UseThrowawayHome(home);
        vkstandin::Standin::Config config;
        config.folder = home.path().toStdString();
        standin = std::make_unique<vkstandin::Standin>(config);
        standin->Start();
        UseStandinProduct(home, *standin);
        for (int i = 0; i < 10; ++i) {
            QImage image(1280, 960, QImage::Format_RGB32);
            image.fill(QColor(40 * i, 120, 200));
            const QString path = home.filePath(QStringLiteral("photo%1.jpg").arg(i));
            image.save(path, "JPG", 90);
            photos.append({QStringLiteral("photo"), path, {}, {}});
        }
    }
};

Stage& TheStage() {
    static Stage stage;
    return stage;
}

void Publish(benchmark::State& state, bool second) {
    Stage& stage = TheStage();
    int post = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TVKClient client;
        client.AccessToken = QStringLiteral("vk1.a.standin-token");
        if (second)
            client.VK_AddPost("123", "warm-up", stage.photos, "", false, QString::number(++post));
        stage.standin->ClearRequests();
        state.ResumeTiming();
        const bool ok = client.VK_AddPost("123", "Десять фото", stage.photos, "https://example.org",
                                          false, QString::number(++post));
        state.PauseTiming();
        if (!ok) state.SkipWithError("not published");
        const auto requests = stage.standin->Requests();
        state.counters["requests"] = double(requests.size());
        state.counters["uploads"] = double(stage.standin->Requests("/upload.php").size());
        state.counters["api_calls"] = double(requests.size()) - state.counters["uploads"];
        state.ResumeTiming();
    }
}

void BM_PublishTenPhotosFirst(benchmark::State& state) {
    Publish(state, false);
}
void BM_PublishTenPhotosSecond(benchmark::State& state) {
    Publish(state, true);
}

BENCHMARK(BM_PublishTenPhotosFirst)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PublishTenPhotosSecond)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TheStage().standin->Stop();
    return 0;
}
