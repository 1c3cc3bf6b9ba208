// scripts/config.sh password: what it writes into Config.ini is what the
// service reads back as the database password, and nothing else changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "data/session/config_ini.h"
#include "service/process_runner.h"
#include "tests/support/temp_folder.h"
#include "util/cipher.h"

namespace zelto {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ConfigScript : public ::testing::Test {
protected:
    // Stores `password`, given on standard input, in the folder's Config.ini.
    ProcessResult StorePassword(const std::string& password, const std::string& key_setting = "") const {
        // "env -u" drops any inherited key and then sets it to key_setting, which is present but
        // empty by default. Inside sh, $0 is the script, $1 the password and $2 the folder. printf
        // feeds the password and a newline to bash's standard input, and 2>&1 puts the script's
        // messages into output.
        return RunProcess({"env", "-u", "ZELTO_DB_PASSWORD_KEY", "ZELTO_DB_PASSWORD_KEY=" + key_setting, "sh", "-c",
                           "printf '%s\\n' \"$1\" | bash \"$0\" password \"$2\" 2>&1",
                           ZELTO_SOURCE_DIR "/scripts/config.sh", password, folder.Path()});
    }
    std::string StoredPassword(const std::string& key) const {
        // A missing SENHA yields "(none)", so an absent entry fails the comparison instead of
        // passing as an empty password.
        return XorCipherText(ReadIniString(folder / "Config.ini", "DADOS", "SENHA", "(none)"), key);
    }
    unsigned Mode() const {
        struct stat s{};
        EXPECT_EQ(::stat((folder / "Config.ini").c_str(), &s), 0);
        // Keeps only the permission bits (with setuid, setgid and sticky), so the result compares
        // directly with 0600.
        return s.st_mode & 07777;
    }

    test::TempFolder folder;
};

TEST_F(ConfigScript, ServiceReadsBackEveryStorablePasswordAndTheRestOfTheFileStays) {
    // The lowercase "senha = velha" with blanks must be replaced in place by "SENHA=". The SENHA
    // under [JOBS] must stay untouched.
    const std::string before =
        "[WEBSERVER]\r\nPORTA=8999\r\n\r\n[DADOS]\r\nHOST=127.0.0.1\r\nsenha = velha\r\nBANCO=loja\r\n[JOBS]\r\n"
        "SENHA=outra\r\n";
    // Plain, an encoding that ends with a blank, one that is a lone double
    // quote, one that is a blank, and punctuation.
    for (const std::string password : {"zelto", "segredo", "s", "q", "a%b\\c;d=$e'"}) {
        folder.Write("Config.ini", before);
        ::chmod((folder / "Config.ini").c_str(), 0644);
        ProcessResult r = StorePassword(password);
        ASSERT_EQ(r.exit_code, 0) << password << "\n" << r.output;
        // With the key setting empty and no senha.key, the password is read back with Q-RUVNO.
        EXPECT_EQ(StoredPassword("Q-RUVNO"), password) << folder.Read("Config.ini");
        EXPECT_EQ(Mode(), 0600u) << password;
        std::string ini = folder.Read("Config.ini");
        EXPECT_TRUE(ini.starts_with("[WEBSERVER]\r\nPORTA=8999\r\n\r\n[DADOS]\r\nHOST=127.0.0.1\r\nSENHA=")) << ini;
        EXPECT_TRUE(Contains(ini, "\r\nBANCO=loja\r\n[JOBS]\r\nSENHA=outra\r\n")) << ini;
        EXPECT_FALSE(Contains(ini, "velha")) << ini;
    }
}

TEST_F(ConfigScript, SectionAndFileAreAddedWhenMissing) {
    // The first run has no Config.ini at all, so the file is created.
    ProcessResult r = StorePassword("zelto");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(StoredPassword("Q-RUVNO"), "zelto");
    // This file lacks [DADOS], so the section must be added after the existing lines.
    folder.Write("Config.ini", "[WEBSERVER]\r\nPORTA=1\r\n");
    r = StorePassword("zelto");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(StoredPassword("Q-RUVNO"), "zelto");
    EXPECT_TRUE(folder.Read("Config.ini").starts_with("[WEBSERVER]\r\nPORTA=1\r\n")) << folder.Read("Config.ini");
}

TEST_F(ConfigScript, KeyOfTheSettingOrOfSenhaKeyAsTheServiceFindsIt) {
    // The blanks and CRLF around the key are trimmed, which gives the key 0123.
    folder.Write("senha.key", "  0123  \r\n");
    ASSERT_EQ(StorePassword("zelto").exit_code, 0);
    EXPECT_EQ(StoredPassword("0123"), "zelto");
    // A non-empty setting outranks senha.key.
    ASSERT_EQ(StorePassword("zelto", "Outra7").exit_code, 0);
    EXPECT_EQ(StoredPassword("Outra7"), "zelto");
}

TEST_F(ConfigScript, PasswordsTheFileCannotHoldAreRefusedAndTheFileKept) {
    const std::string before = "[DADOS]\r\nSENHA=velha\r\n";
    struct Case {
        std::string password;
        const char* message;
    };
    // "[" meets the key's "Q" as a line feed.
    for (const Case& c : {Case{"[", "would hold a line break"}, Case{"senh\xc3\xa1", "must be printable ASCII"},
                          Case{"", "no password"}}) {
        folder.Write("Config.ini", before);
        // The empty case feeds /dev/null, so the script meets end of input rather than an empty
        // line. Here $1 is the folder.
        ProcessResult r = c.password.empty()
                              ? RunProcess({"sh", "-c", "bash \"$0\" password \"$1\" </dev/null 2>&1",
                                            ZELTO_SOURCE_DIR "/scripts/config.sh", folder.Path()})
                              : StorePassword(c.password);
        EXPECT_EQ(r.exit_code, 1) << c.password << "\n" << r.output;
        EXPECT_TRUE(Contains(r.output, c.message)) << r.output;
        // A refusal leaves the file byte for byte as it was.
        EXPECT_EQ(folder.Read("Config.ini"), before) << c.password;
    }
}

TEST_F(ConfigScript, FileKeepsTheOwnerItHad) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
    folder.Write("Config.ini", "[DADOS]\r\n");
    // The ids are ones the test process does not run as, so keeping them shows the owner survived
    // the rewrite.
    ASSERT_EQ(::chown((folder / "Config.ini").c_str(), 54321, 54322), 0);
    ASSERT_EQ(StorePassword("zelto").exit_code, 0);
    struct stat s{};
    ASSERT_EQ(::stat((folder / "Config.ini").c_str(), &s), 0);
    EXPECT_EQ(s.st_uid, 54321u);
    EXPECT_EQ(s.st_gid, 54322u);
}

}  // namespace
}  // namespace zelto
