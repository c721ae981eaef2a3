// A hold on a post lets go by itself on every path, and never reaches an engine already gone.

#include "publish/held_post.h"

#include "common/options.h"
#include "publish/publication_engine.h"
#include "queue/post_history.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

class HeldPostTest : public ::testing::Test {
protected:
    TOptions options;
    TMyPostHistory queue{options};
    std::unique_ptr<PublicationEngine> engine =
        std::make_unique<PublicationEngine>(queue, options, [] { return QString(); });
};

TEST_F(HeldPostTest, LetsGoAtTheEndOfItsScopeOnEveryPath) {
    {
        THeldPost hold(*engine, "1");
        THeldPost again(*engine, "1");  // holds count: the first to go leaves the other
        EXPECT_TRUE(engine->IsHeld("1"));
        again.Release();
        again.Release();  // once only
        EXPECT_TRUE(engine->IsHeld("1"));
    }
    EXPECT_FALSE(engine->IsHeld("1"));
    try {
        THeldPost hold(*engine, "2");
        throw std::runtime_error("a failure while a question is open");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(engine->IsHeld("2"));
    // The program ends while a modal loop runs: the engine goes first.
    auto hold = std::make_unique<THeldPost>(*engine, "3");
    engine.reset();
    hold.reset();  // nothing to reach, and no crash
}

}  // namespace
