// Config.ini section DADOS, read as the store's Windows programs read INI files.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fstream>

#include "data/session/config_ini.h"
#include "data/session/connection.h"
#include "data/session/connection_settings.h"
#include "tests/support/data_env.h"
#include "util/cipher.h"

namespace zelto {
namespace {

TEST(ConfigIni, WindowsRules) {
    // The text uses CRLF endings throughout. It has a lower-case section name, a repeated key that
    // differs only in case, a commented-out key, a quoted value and a second [DADOS] section; each
    // case below checks one of these.
    const std::string ini =
        "; comment\r\n[dados]\r\nHost = 10.0.0.1 \r\nhost=second\r\n;PORTA=1\r\nBANCO=\"erp\"\r\n"
        "[WEBSERVER]\r\nPORTA=8999\r\n[DADOS]\r\nUSER=later\r\n";
    const struct { const char* section; const char* key; const char* expected; } cases[] = {
        {"DADOS", "HOST", "10.0.0.1"},  // names without regard to case, first key wins
        {"DADOS", "PORTA", "def"},      // commented out
        {"DADOS", "banco", "erp"},      // quotes dropped
        {"DADOS", "USER", "def"},       // only the first section of a name counts
        {"webserver", "porta", "8999"},
        {"NADA", "HOST", "def"},
    };
    for (auto& c : cases) EXPECT_EQ(FindIniValue(ini, c.section, c.key, "def"), c.expected) << c.section << "." << c.key;
}

// Each test gets a fresh temporary program folder, so ReadConnectionSettings sees only the files
// the test writes. TearDown clears the program folder and removes folder_.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/zelto_settings_XXXXXX";
        folder_ = std::string(mkdtemp(pattern)) + "/";
        SetProgramFolder(folder_);
    }
    void TearDown() override {
        SetProgramFolder("");
        std::filesystem::remove_all(folder_);
    }
    void Write(const std::string& name, const std::string& text) {
        // Binary mode keeps the "\r\n" of the texts as written. The temporary stream is closed at
        // the end of the statement, so the file is complete before the next read.
        std::ofstream(folder_ + name, std::ios::binary) << text;
    }
    std::string folder_;
};

TEST_F(SettingsTest, DefaultsWithoutConfigIni) {
    ConnectionSettings s = ReadConnectionSettings();
    EXPECT_EQ(s.host, "127.0.0.1");
    EXPECT_EQ(s.Port(), 3306u);
    EXPECT_EQ(s.database, "");
    EXPECT_EQ(s.user, "");
    EXPECT_EQ(s.password, "");
}

TEST_F(SettingsTest, PasswordDecodedAndForceFileWins) {
    Write("Config.ini", "[DADOS]\r\nHOST=db.loja\r\nBANCO=erp\r\nUSER=caixa\r\nPORTA=3307\r\nSENHA=" +
                            XorCipherText("s3gr3d0", "Q-RUVNO") + "\r\n");
    ConnectionSettings s = ReadConnectionSettings();
    EXPECT_EQ(s.host, "db.loja");
    EXPECT_EQ(s.database, "erp");
    EXPECT_EQ(s.password, "s3gr3d0");
    Write("ruvezirad.force", "");
    s = ReadConnectionSettings();
    EXPECT_EQ(s.host, "127.0.0.1");
    EXPECT_EQ(s.database, "ruvezirad");
    EXPECT_EQ(s.user, "caixa");
    EXPECT_EQ(s.Port(), 3307u);
    EXPECT_EQ(s.password, "s3gr3d0");
}

TEST_F(SettingsTest, PasswordKeyFromKeyFile) {
    Write("senha.key", "OUTRA-CHAVE\n");
    Write("Config.ini", "[DADOS]\r\nSENHA=" + XorCipherText("abc", "OUTRA-CHAVE") + "\r\n");
    // The expected password holds only when the key comes from senha.key, so the test skips when
    // the variable is set.
    if (std::getenv("ZELTO_DB_PASSWORD_KEY")) GTEST_SKIP() << "the environment names the key";
    EXPECT_EQ(ReadConnectionSettings().password, "abc");
}

TEST_F(SettingsTest, EditsTakeEffectOnTheNextConnectionOnceSettingsAreKept) {
    if (std::getenv("ZELTO_DB_PASSWORD_KEY")) GTEST_SKIP() << "the environment names the key";
    Write("Config.ini", "[DADOS]\r\nHOST=loja-a\r\nSENHA=" + XorCipherText("abc", "Q-RUVNO") + "\r\n");
    // Settings are kept between connections only once their files have been
    // quiet for a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_EQ(ReadConnectionSettings().host, "loja-a");
    // The second read, after the quiet period, must come from the kept settings and still match.
    EXPECT_EQ(ReadConnectionSettings().host, "loja-a");
    // An edit of the same size, a key file, the force file: each is seen at once.
    Write("Config.ini", "[DADOS]\r\nHOST=loja-b\r\nSENHA=" + XorCipherText("abc", "Q-RUVNO") + "\r\n");
    EXPECT_EQ(ReadConnectionSettings().host, "loja-b");
    Write("senha.key", "OUTRA\n");
    // With senha.key present, the stored text is decoded with that key instead of the default one,
    // giving the double XorCipherText shown.
    EXPECT_EQ(ReadConnectionSettings().password, XorCipherText(XorCipherText("abc", "Q-RUVNO"), "OUTRA"));
    Write("ruvezirad.force", "");
    EXPECT_EQ(ReadConnectionSettings().database, "ruvezirad");
    std::filesystem::remove(folder_ + "ruvezirad.force");
    std::filesystem::remove(folder_ + "senha.key");
    // With the force file and key file gone, the database and password fall back to Config.ini and
    // the default key.
    EXPECT_EQ(ReadConnectionSettings().database, "");
    EXPECT_EQ(ReadConnectionSettings().password, "abc");
    // Another program folder has settings of its own.
    const std::string first = folder_;
    char pattern[] = "/tmp/zelto_settings_XXXXXX";
    folder_ = std::string(mkdtemp(pattern)) + "/";
    SetProgramFolder(folder_);
    EXPECT_EQ(ReadConnectionSettings().host, "127.0.0.1");
    // TearDown removes only the current folder_, so the first folder is removed here.
    std::filesystem::remove_all(first);
}

TEST_F(SettingsTest, UnreachableServerRaisesAtConnect) {
    // Port 1 is used so the connect fails. Both the pooled and the direct connection are expected
    // to throw DatabaseError.
    Write("Config.ini", "[DADOS]\r\nHOST=127.0.0.1\r\nPORTA=1\r\n");
    EXPECT_THROW(NewDatabaseConnection(), DatabaseError);
    EXPECT_THROW(CreateDatabaseConnection(), DatabaseError);
}

}  // namespace
}  // namespace zelto
