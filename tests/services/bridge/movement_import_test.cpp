// The movement import through real HTTP, with a stand-in bridge program in
// the program folder that notes how it was started.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/services/bridge/bridge_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/web/http/raw_client.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAnswer = "Envio de comando enviado com sucesso";

// Children of this process (the server runs in it) that ended unwaited.
int ZombieChildren() {
    int zombies = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        char state = '?';
        long parent = 0;
        if (fields >> state >> parent && parent == ::getpid() && state == 'Z') ++zombies;
    }
    return zombies;
}

class BridgeImportTest : public BridgeTest {
protected:
    void SetUp() override {
        Clean();
        // Relative names: the program runs in the program folder.
        WriteFileBytes(Folder() + "ZeltoBridge",
                       "#!/bin/sh\nprintf '%s|%s\\n' \"$PWD\" \"$*\" > started.part && mv started.part started\n");
        fs::permissions(Folder() + "ZeltoBridge", fs::perms(0755));
    }
    void TearDown() override { Clean(); }

    static void Clean() {
        for (const char* name : {"ZeltoBridge", "started", "started.part", "importamovimento.act"})
            fs::remove(Folder() + name);
        fs::remove_all(Folder() + "FTP/MovimentoPDV");
    }

    static bool Exists(const std::string& name) { return fs::exists(Folder() + name); }

    // The program runs on its own; its note is polled for, within a bound.
    static std::string WaitForStart() {
        http::test::Eventually([] { return Exists("started"); }, std::chrono::seconds(30));
        return ReadFileBytes(Folder() + "started");
    }

    static std::string ExpectedNote() {
        return fs::canonical(Folder()).string() + "|-importarmovimento\n";
    }

    static void WriteFlagAndWaiting(const char* waiting_file) {
        WriteFileBytes(Folder() + "importamovimento.act", "");
        fs::create_directories(Folder() + "FTP/MovimentoPDV/Temp");
        if (waiting_file != nullptr) WriteFileBytes(Folder() + "FTP/MovimentoPDV/Temp/" + waiting_file, "x");
    }
};

TEST_F(BridgeImportTest, StartsTheBridgeProgramDetachedAndAnswers) {
    const HttpAnswer answer = Get("/zelto/bridge/importarmovimento");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, kAnswer);
    EXPECT_EQ(ZombieChildren(), 0);
    EXPECT_EQ(WaitForStart(), ExpectedNote());
    EXPECT_EQ(ZombieChildren(), 0);
}

TEST_F(BridgeImportTest, FlagWithMovementsWaitingStaysAndTheProgramStartsAnyway) {
    // The mask is the store's: "*.pdv" without regard to case.
    for (const char* waiting : {"caixa01.pdv", "CAIXA02.PDV"}) {
        WriteFlagAndWaiting(waiting);
        const HttpAnswer answer = Get("/zelto/bridge/importarmovimento");
        EXPECT_EQ(answer.body, kAnswer) << waiting;
        EXPECT_EQ(WaitForStart(), ExpectedNote()) << waiting;
        EXPECT_TRUE(Exists("importamovimento.act")) << waiting;
        Clean();
        SetUp();
    }
}

// Takes the five seconds the route waits before it calls a flag stale.
TEST_F(BridgeImportTest, StaleFlagIsDeletedAfterThePause) {
    WriteFlagAndWaiting("other.delta");  // not a movement file
    const HttpAnswer answer = Get("/zelto/bridge/importarmovimento");
    EXPECT_EQ(answer.body, kAnswer);
    EXPECT_FALSE(Exists("importamovimento.act"));
    EXPECT_EQ(WaitForStart(), ExpectedNote());
    EXPECT_TRUE(Exists("FTP/MovimentoPDV/Temp/other.delta"));
}

TEST_F(BridgeImportTest, AnswersTheSameWhenTheProgramCannotStart) {
    fs::remove(Folder() + "ZeltoBridge");
    WriteFileBytes(Folder() + "ZeltoBridge", "not a program");  // not executable
    const HttpAnswer answer = Get("/zelto/bridge/importarmovimento");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, kAnswer);
    fs::remove(Folder() + "ZeltoBridge");
    EXPECT_EQ(Get("/zelto/bridge/importarmovimento").body, kAnswer);
    EXPECT_EQ(ZombieChildren(), 0);
}

}  // namespace
}  // namespace zelto::test
