// The desktop's secret store where none answers: the test programs run without a session bus.

#include "common/secret_store.h"
#include "support/secrets_wait.h"


#include <gtest/gtest.h>


namespace {

// No session bus, or nobody on it: every call says so at once, and nothing is written in the
// clear anywhere instead.
TEST(NoSecretServiceTest, EveryCallSaysThereIsNoStore) {
    ASSERT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/nonexistent/bus");
    SecretStore store(nullptr, QStringLiteral("SkedloTest"), 8000);
    EXPECT_EQ(
        StoreAnswer([&](SecretStore::Done d) { store.Write("token", "vk1.a.secret", d); }).outcome,
        TSecretResult::NoService);
    EXPECT_EQ(StoreAnswer([&](SecretStore::Done d) { store.Read("token", d); }).outcome,
              TSecretResult::NoService);
}

}  // namespace
