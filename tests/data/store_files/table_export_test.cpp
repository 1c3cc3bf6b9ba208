/*
 * Runs ExportTableToPdvZip against a scratch database whose prevendaproduto table holds three
 * fixture rows with Latin-1 text, line breaks, quotes, a pipe, a bigint above 32 bits, nulls and a
 * date-time. Each test exports rows by key, unzips the returned package and compares its single
 * .pdv entry byte for byte with text built here using the process's decimal separator. Other tests
 * run twelve exports of one table at once, fill two seconds' package names with empty placeholders
 * to see the one free number chosen, and check that odd names and unwritable numbers throw without
 * leaving a package.
 */
#include "data/store_files/table_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "data/store_files/pdv_lines.h"
#include "tests/support/data_env.h"
#include "tests/support/temp_folder.h"
#include "tests/web/http/raw_client.h"
#include "util/datetime.h"
#include "util/files.h"
#include "util/zip.h"

namespace zelto {
namespace {
namespace fs = std::filesystem;

// One column of each kind whose export format the tests check: int, decimal(15,4), bigint, double,
// short and long text, date-time and a one-character flag.
constexpr const char* kItems =
    "CREATE TABLE prevendaproduto (prevendaproduto_id varchar(36) NOT NULL, prevenda_id varchar(36),"
    " numeroitem int, quantidade decimal(15,4), contagem bigint, fator double, codigoproduto varchar(20),"
    " observacao text, datacadastro datetime, flagcancelado char(1), PRIMARY KEY (prevendaproduto_id))"
    " ENGINE=InnoDB DEFAULT CHARSET=latin1";

// The one entry of a package, as bytes.
std::string PackageEntry(const std::string& package, const std::string& entry) {
    // Unzipping into its own temporary folder keeps entries of different packages apart; the
    // listing check fails the test when the package holds anything but exactly `entry`.
    test::TempFolder out;
    UnzipFile(package, out.Path());
    EXPECT_EQ(ListFiles(out.Path(), "*.*"), std::vector<std::string>{entry});
    return test::ReadFileBytes(out.Path() + entry);
}

// Sorted because directory_iterator yields entries in no fixed order; it throws when `folder` does
// not exist, which is why the last test checks existence first.
std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class TableExport : public ::testing::Test {
protected:
    // Every test starts from these three rows: I1 and I2 under key P1, I3 under P2; I2 leaves its
    // five middle columns null.
    TableExport() : env_("tblexport", true) {
        env_.Db().Execute(kItems);
        // Latin-1 literals: the session that loads them runs in latin1.
        env_.Db().Execute(
            "INSERT INTO prevendaproduto VALUES"
            " ('I1', 'P1', 1, 2.5, 4294967296, 0.125, 'A\xE7\xFA" "car', 'linha1\r\nlinha2 \"x\" a|b D''Avila',"
            "  '2024-03-05 14:30:09', '0'),"
            " ('I2', 'P1', 2, -0.25, NULL, NULL, NULL, NULL, NULL, '1'),"
            " ('I3', 'P2', 1, 1, 1, 1, 'other', 'other', '2024-01-01', '0')");
    }
    // Decimals come out with the process's regional separator, so expected text is built with it:
    // Dec("2", "5000") gives "2,5000" where the separator is a comma and "2.5000" where it is a
    // point.
    std::string Dec(const char* integer, const char* fraction) const {
        return std::string(integer) + ProcessRegionalSeparators().decimal + fraction;
    }
    test::DataEnv env_;
};

TEST_F(TableExport, PackageHoldsTheRowsOfTheKeyInTheExportLayout) {
    // Filtering prevenda_id on P1 selects I1 and I2 only, so I3 must be absent from the entry.
    std::string package = ExportTableToPdvZip("prevendaproduto", "P1", "prevenda_id");

    std::string name = package.substr(package.rfind('/') + 1);
    EXPECT_EQ(package, env_.Folder() + "Export/Matriz/" + name);
    // The name is exp-, a 14-digit stamp, the table name and a number of one to three digits.
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(exp-\d{14}_prevendaproduto_\d{1,3}\.zip)"))) << name;
    std::string header =
        "H|prevendaproduto_id|prevenda_id|numeroitem|quantidade|contagem|fator|codigoproduto|observacao|"
        "datacadastro|flagcancelado|\r\n";
    // Traced from the rows: decimals, bigint and double all get four fraction digits; null numbers
    // become zero while null text and dates stay empty; CR LF inside text becomes <#13>, a double
    // quote two single quotes, a pipe <#179>; the date-time is written day/month/year with
    // seconds; every line, the header too, ends in a pipe and CR LF.
    std::string expected = header +
        "D|I1|P1|1|" + Dec("2", "5000") + "|" + Dec("4294967296", "0000") + "|" + Dec("0", "1250") +
        "|A\xE7\xFA" "car|linha1<#13>linha2 ''x'' a<#179>b D'Avila|05/03/2024 14:30:09|0|\r\n"
        "D|I2|P1|2|" + Dec("-0", "2500") + "|" + Dec("0", "0000") + "|" + Dec("0", "0000") + "||||1|\r\n";
    EXPECT_EQ(PackageEntry(package, "prevendaproduto.pdv"), expected);
    EXPECT_TRUE(Files(env_.Folder() + "temp").empty());  // working files removed

    // No row for the key: the table's header alone. An empty key column: every row.
    EXPECT_EQ(PackageEntry(ExportTableToPdvZip("prevendaproduto", "none", "prevenda_id"), "prevendaproduto.pdv"), header);
    // With an empty key and column no filter applies: three rows plus the header give four line
    // ends.
    std::string all = PackageEntry(ExportTableToPdvZip("prevendaproduto", "", ""), "prevendaproduto.pdv");
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 4);
}

TEST_F(TableExport, SimultaneousExportsOfOneTableKeepTheirOwnRows) {
    std::string inserts;
    for (int k = 0; k < 12; ++k)
        for (int i = 0; i < 50; ++i)
            inserts += std::string(inserts.empty() ? "INSERT INTO prevendaproduto (prevendaproduto_id, prevenda_id, "
                                                     "numeroitem) VALUES " : ",") +
                       "('K" + std::to_string(k) + "-" + std::to_string(i) + "', 'K" + std::to_string(k) + "', " +
                       std::to_string(i) + ")";
    env_.Db().Execute(inserts);

    std::vector<std::string> packages(12);
    std::vector<std::thread> threads;
    for (int k = 0; k < 12; ++k)
        threads.emplace_back([&, k] { packages[k] = ExportTableToPdvZip("prevendaproduto", "K" + std::to_string(k), "prevenda_id"); });
    for (auto& t : threads) t.join();

    EXPECT_EQ(std::set<std::string>(packages.begin(), packages.end()).size(), 12u);
    EXPECT_EQ(Files(env_.Folder() + "Export/Matriz").size(), 12u);
    for (int k = 0; k < 12; ++k) {
        std::string text = PackageEntry(packages[k], "prevendaproduto.pdv");
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 51) << k;
        std::string own = "|K" + std::to_string(k) + "|";
        size_t found = 0;
        // The closing pipe keeps "|K1|" from matching K10 or K11, and the item id column ("K1-3")
        // never matches, so 50 hits means the package holds exactly its own key's rows.
        for (size_t at = text.find(own); at != std::string::npos; at = text.find(own, at + 1)) ++found;
        EXPECT_EQ(found, 50u) << k;
    }
    EXPECT_TRUE(Files(env_.Folder() + "temp").empty());
}

TEST_F(TableExport, ATakenPackageNameIsNeverReplaced) {
    // Every number but 500 is taken for two seconds ahead, and the export
    // starts as the first of them begins. Laying out the names may itself take
    // many seconds on a busy machine: the seconds are chosen twice as far
    // ahead as the last laying out took. An export named for another second
    // (or names laid out too late) starts over.
    constexpr const char* kStamp = "yyyymmddhhnnss";
    std::string folder = env_.Folder() + "Export/Matriz/";
    fs::create_directories(folder);
    std::string package;
    std::chrono::steady_clock::duration laying_out{};
    for (int attempt = 0; attempt < 5 && package.empty(); ++attempt) {
        // After an attempt whose laying out took 1.5 s, the next lead is 2 + 2 × 1.5 = 5 s.
        const auto lead = std::chrono::seconds(2) + 2 * laying_out;
        const auto started = std::chrono::steady_clock::now();
        const DateTime first = DateTime::Now().AddSeconds(std::chrono::duration<double>(lead).count());
        const std::set<std::string> stamps = {first.Format(kStamp), first.AddSeconds(1).Format(kStamp)};
        // 998 empty files per stamp, numbers 0 to 999 but 500; each temporary ofstream creates its
        // file and closes it at once.
        for (const std::string& stamp : stamps)
            for (int n = 0; n < 1000; ++n)
                if (n != 500) std::ofstream(folder + "exp-" + stamp + "_prevendaproduto_" + std::to_string(n) + ".zip");
        laying_out = std::chrono::steady_clock::now() - started;
        // Placeholders finished after their first second began would leave the export free names
        // of that second, so the attempt is retried with a longer lead.
        if (DateTime::Now().Format(kStamp) > *stamps.begin()) continue;
        http::test::Eventually([&] { return DateTime::Now().Format(kStamp) >= *stamps.begin(); },
                               std::chrono::duration_cast<std::chrono::milliseconds>(lead) + std::chrono::seconds(2));
        // An export named for another second says nothing about taken names, so its package is
        // removed and the attempt repeats.
        const std::string made = ExportTableToPdvZip("prevendaproduto", "P2", "prevenda_id");
        // "exp-" and the stamp lead the name.
        if (stamps.count(fs::path(made).filename().string().substr(4, 14))) package = made;
        else fs::remove(made);
    }
    ASSERT_FALSE(package.empty()) << "no export was named for a second whose names were taken";
    EXPECT_EQ(package.substr(package.size() - 8), "_500.zip");
    size_t nonempty = 0;
    // The placeholders are empty, so exactly one non-empty file shows that none of them was
    // overwritten.
    for (const auto& item : fs::directory_iterator(folder)) nonempty += fs::file_size(item.path()) > 0;
    EXPECT_EQ(nonempty, 1u);
}

TEST_F(TableExport, RefusesOddNamesAndFailsOnNumbersItCannotWrite) {
    EXPECT_THROW(ExportTableToPdvZip("prevendaproduto where 1=1; drop table x", "", ""), std::invalid_argument);
    EXPECT_THROW(ExportTableToPdvZip("prevendaproduto", "P1", "prevenda_id = prevenda_id or 1"), std::invalid_argument);
    env_.Db().Execute("UPDATE prevendaproduto SET fator = 1e20 WHERE prevendaproduto_id = 'I3'");
    EXPECT_THROW(ExportTableToPdvZip("prevendaproduto", "P2", "prevenda_id"), std::runtime_error);
    // A failing export leaves no package behind; the folder may not even exist.
    EXPECT_TRUE(!fs::exists(env_.Folder() + "Export/Matriz") || Files(env_.Folder() + "Export/Matriz").empty());
}

}  // namespace
}  // namespace zelto
