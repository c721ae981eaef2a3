// Publishing a post with three photos against the local VK stand-in over TLS, with the
// real one-second pause after each photo: the first publication of a run (album lookup
// included) and the second one to the same community.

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
        for (int i = 0; i < 3; ++i) {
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
        const size_t before = stage.standin->Requests().size();
        const int uploadsBefore = stage.standin->UploadCount();
        state.ResumeTiming();
        const bool ok = client.VK_AddPost("123", "Три фото", stage.photos, "https://example.org",
                                          false, QString::number(++post));
        state.PauseTiming();
        if (!ok) state.SkipWithError("not published");
        state.counters["requests"] = double(stage.standin->Requests().size() - before);
        state.counters["uploads"] = stage.standin->UploadCount() - uploadsBefore;
        state.ResumeTiming();
    }
}

void BM_PublishThreePhotosFirst(benchmark::State& state) {
    Publish(state, false);
}
void BM_PublishThreePhotosSecond(benchmark::State& state) {
    Publish(state, true);
}

BENCHMARK(BM_PublishThreePhotosFirst)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PublishThreePhotosSecond)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TheStage().standin->Stop();
    return 0;
}
