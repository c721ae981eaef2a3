// The program's controller in a process of its own, which the model test kills with SIGKILL
// at a moment of its choosing: in a job, between the mark and the call, or in the middle of a
// save. It runs only when the model test starts it (MODEL_CHILD_FOLDER set) and then never
// ends by itself.

#include "publish/model_world.h"

#include "common/clock.h"
#include "common/product_config.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <iostream>

TEST(ModelChild, RunsTheEngineUntilKilled) {
    const QString folder = qEnvironmentVariable("MODEL_CHILD_FOLDER");
    if (folder.isEmpty()) GTEST_SKIP() << "started by the model test only";
    const TModelChildSetup setup = TModelChildSetup::FromEnvironment();
    SetProductConfigFile(folder + "/standin-product.conf");
    skedlo::SetClockForTesting([&setup] { return QDateTime::fromSecsSinceEpoch(setup.now); });
    TOptions options;
    options.OPT_VKPostponed = setup.handOff;
    options.OPT_DelOnSend = setup.delOnSend;
    FullDisk disk;
    disk.SetRoom(setup.room);
    TWorkLog log;
    TVKClient client(&log);
    client.AccessToken = setup.token;
    const std::unique_ptr<TPostController> controller =
        StartModelProgram(client, log, folder, disk, options);
    std::cout << "ready" << std::endl;
    for (;;) {
        // The window's publishing timer, one tick after the other's job.
        TickLikeTheTimer(*controller);
        while (controller->IsPublishing()) QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
        // As the window saves on its own occasions: a kill may come in the middle of one.
        controller->SaveQueueNow();
    }
}
