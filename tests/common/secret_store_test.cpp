// The desktop's secret store, for real: the Secret Service of gnome-keyring on a session bus
// of the test's own (tests/support/with_keyring.sh).

#include "common/secret_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Waits for one answer of the store, at most twice its own time limit.
class Waiter {
public:
    SecretStore::Done Callback() {
        result_.reset();
        return [this](const TSecretResult& r) { result_ = r; };
    }
    TSecretResult Wait() {
        QElapsedTimer timer;
        timer.start();
        while (!result_ && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(result_.has_value()) << "the store never answered";
        return result_.value_or(TSecretResult{});
    }

private:
    std::optional<TSecretResult> result_;
};

TEST(SecretServiceTest, SecretsAreWrittenReadReplacedAndRemoved) {
    SecretStore store(nullptr, QStringLiteral("SkedloTest"), 8000);
    Waiter w;
    store.Read("token", w.Callback());
    ASSERT_EQ(w.Wait().outcome, TSecretResult::NotFound) << "is a Secret Service running?";

    store.Write("token", "vk1.a.первый", w.Callback());
    EXPECT_EQ(w.Wait().outcome, TSecretResult::Done);
    store.Read("token", w.Callback());
    TSecretResult read = w.Wait();
    EXPECT_EQ(read.outcome, TSecretResult::Done);
    EXPECT_EQ(read.value, "vk1.a.первый");

    store.Write("token", "vk1.a.second", w.Callback());  // an account change replaces it
    EXPECT_EQ(w.Wait().outcome, TSecretResult::Done);
    store.Write("refresh-token", "vk2.r.x", w.Callback());
    EXPECT_EQ(w.Wait().outcome, TSecretResult::Done);
    store.Read("token", w.Callback());
    EXPECT_EQ(w.Wait().value, "vk1.a.second");

    store.Remove("token", w.Callback());  // signing out
    EXPECT_EQ(w.Wait().outcome, TSecretResult::Done);
    store.Read("token", w.Callback());
    EXPECT_EQ(w.Wait().outcome, TSecretResult::NotFound);
    store.Remove("token", w.Callback());  // nothing left: still done
    EXPECT_EQ(w.Wait().outcome, TSecretResult::Done);
    store.Read("refresh-token", w.Callback());  // the other name is untouched
    EXPECT_EQ(w.Wait().value, "vk2.r.x");
}

}  // namespace
