// The desktop's secret store, for real: the Secret Service of gnome-keyring on a session bus
// of the test's own (tests/support/with_keyring.sh).

#include "common/secret_store.h"
#include "support/secrets_wait.h"

#include <gtest/gtest.h>

namespace {

TEST(SecretServiceTest, SecretsAreWrittenReadReplacedAndRemoved) {
    SecretStore store(nullptr, QStringLiteral("SkedloTest"), 8000);
    auto read = [&](const char* name) {
        return StoreAnswer([&](SecretStore::Done done) { store.Read(name, done); });
    };
    auto write = [&](const char* name, const char* value) {
        return StoreAnswer(
            [&](SecretStore::Done done) { store.Write(name, QString::fromUtf8(value), done); });
    };
    auto remove = [&](const char* name) {
        return StoreAnswer([&](SecretStore::Done done) { store.Remove(name, done); });
    };
    ASSERT_EQ(read("token").outcome, TSecretResult::NotFound) << "is a Secret Service running?";

    EXPECT_EQ(write("token", "vk1.a.первый").outcome, TSecretResult::Done);
    const TSecretResult first = read("token");
    EXPECT_EQ(first.outcome, TSecretResult::Done);
    EXPECT_EQ(first.value, "vk1.a.первый");

    EXPECT_EQ(write("token", "vk1.a.second").outcome, TSecretResult::Done);  // an account change
    EXPECT_EQ(write("refresh-token", "vk2.r.x").outcome, TSecretResult::Done);
    EXPECT_EQ(read("token").value, "vk1.a.second");

    EXPECT_EQ(remove("token").outcome, TSecretResult::Done);  // signing out
    EXPECT_EQ(read("token").outcome, TSecretResult::NotFound);
    EXPECT_EQ(remove("token").outcome, TSecretResult::Done);  // nothing left: still done
    EXPECT_EQ(read("refresh-token").value, "vk2.r.x");        // the other name is untouched
}

}  // namespace
