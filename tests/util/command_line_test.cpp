#include "util/command_line.h"

#include <gtest/gtest.h>

namespace zelto {
namespace {

TEST(CommandLine, SwitchesAreExactAndAmongTheFirstElevenItems) {
    std::vector<std::string> own = CommandLineItems();
    ASSERT_FALSE(own.empty());
    EXPECT_NE(own[0].find("util_tests"), std::string::npos);  // read from the process until main records it

    const char* argv[] = {"/opt/zelto/service", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "-LOGSQL", "-reisnstall", "-logsql"};
    SetCommandLine(12, argv);
    struct Case { const char* name; bool found; } cases[] = {
        {"-logsql", false},      // only in capitals, or as the twelfth item
        {"-LOGSQL", true}, {"-reisnstall", true}, {"/opt/zelto/service", true}, {"a1", true}, {"", false},
    };
    for (auto& c : cases) EXPECT_EQ(HasCommandLineSwitch(c.name), c.found) << c.name;

    std::vector<const char*> restore;
    for (auto& item : own) restore.push_back(item.c_str());
    SetCommandLine(static_cast<int>(restore.size()), restore.data());
}

}  // namespace
}  // namespace zelto
