// The ids of a subtree over a real table: a tree stored in the database may be
// of any depth, and the walk must still answer every level, in order. The
// walk runs on a thread with a small stack, so that one whose stack use grows
// with depth fails here whatever the platform's default.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "data/saver/record_helpers.h"
#include "data/session/shared_connection.h"
#include "tests/support/data_env.h"
#include "tests/support/small_stack.h"

namespace zelto {
namespace {

using test::DataEnv;

constexpr size_t kSmallStack = 512u << 10;
// Far deeper than the small stack would hold with one frame per level.
constexpr int kChain = 5000;

void RunOnSmallStack(const std::function<void()>& body) { test::RunOnSmallStack(kSmallStack, body); }

std::string Id(int n) { return "n" + std::to_string(n); }

// The ids met walking down the loop from `root`: root, root + 1, ..., kChain, 1, ..., root - 1.
std::string LoopFrom(int root) {
    std::string list = "(";
    for (int k = 0; k < kChain; ++k) list += (k == 0 ? "'" : ",'") + Id((root - 1 + k) % kChain + 1) + "'";
    return list + ")";
}

class ChildIdsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        env_ = new DataEnv("dchild", true);
        // n1 <- n2 <- ... <- n5000, and n1's parent is the last one: the chain is a loop.
        env_->Db().Execute(
            "create table arvore (arvore_id varchar(36) primary key, parent_id varchar(36), key (parent_id));"
            "insert into arvore select concat('n', seq), concat('n', if(seq = 1, " + std::to_string(kChain) +
            ", seq - 1)) from seq_1_to_" + std::to_string(kChain));
        OpenSharedConnection();
    }
    static void TearDownTestSuite() { delete env_; }
    static DataEnv* env_;
};
DataEnv* ChildIdsTest::env_ = nullptr;

TEST_F(ChildIdsTest, WalksALoopingChainOfAnyDepth) {
    RunOnSmallStack([] {
        for (int root : {1, kChain / 2}) EXPECT_EQ(ChildIds("arvore", Id(root)), LoopFrom(root)) << root;
    });
}

}  // namespace
}  // namespace zelto
