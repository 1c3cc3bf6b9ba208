// Invoicing a pre-sale at the till, one invoicing after the other, against the
// same work done by hand: the pre-sale's UPDATE on a kept raw connection, then
// each of its three tables' rows written by the database server with
// SELECT ... INTO OUTFILE and packed by a `zip` run. Each invoicing takes an
// unprocessed pre-sale of its own; the two sides alternate, so both see the
// same load on a shared machine.
//   core_invoice_bench <port> <database> <first pre-sale> <runs>
// Uses pre-sales first .. first + 2 * runs - 1 and prints the p50 and p99 of
// each side in milliseconds:
//   service p50 <ms> p99 <ms>
//   by-hand p50 <ms> p99 <ms>
// Server from ZELTO_DB_*; the export files go to a temporary folder that the
// database server (on this machine) writes and that is removed at the end.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/core/core_bench_data.h"
#include "bench/support/raw_mysql.h"
#include "services/core/online_presales_sql.h"
#include "tests/web/framework/support/http_client.h"

extern char** environ;

using namespace zelto::bench;
namespace fs = std::filesystem;

namespace {

// One till on a kept connection that sends back its session cookie.
class Till {
public:
    explicit Till(uint16_t port) : client_("127.0.0.1", port) {}

    // A till has its session before it invoices: the first answer starts it.
    void Open() {
        const std::string path = std::string("/zelto/core/limitecliente/") + kCreditCompany + "/" + kCreditCustomer;
        KeepCookie(client_.Call("GET", path, "Accept: text/html\r\n"));
    }

    void Invoice(const std::string& prevenda_id) {
        const std::string body = "prevenda_id=" + prevenda_id + "&documentocupom_id=DOC-" + prevenda_id +
                                 "&numeroserie=001";
        const auto answer = client_.Call("POST", "/zelto/core/faturarprevenda",
                                         "Accept: text/html\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
                                             cookie_,
                                         body);
        if (answer.status != 200 || answer.body != "Y")
            throw std::runtime_error("faturarprevenda " + prevenda_id + ": " + std::to_string(answer.status) + " " +
                                     answer.body);
        KeepCookie(answer);
    }

private:
    void KeepCookie(const zelto::web::test::HttpAnswer& answer) {
        const std::string set = answer.Header("Set-Cookie");
        if (cookie_.empty() && !set.empty()) cookie_ = "Cookie: " + set.substr(0, set.find(';')) + "\r\n";
    }

    zelto::web::test::HttpClient client_;
    std::string cookie_;
};

void Zip(const std::string& package, const std::string& file) {
    const char* argv[] = {"zip", "-q", "-j", package.c_str(), file.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "zip", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        throw std::runtime_error("cannot run zip");
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("zip failed for " + file);
}

// The same statement the route runs, then the three tables as the route
// exports them (its rows of each, one file and one package per table).
void InvoiceByHand(MYSQL* m, const std::string& folder, const std::string& prevenda_id) {
    Run(m, zelto::core::InvoicePreSaleSql(prevenda_id, "DOC-" + prevenda_id, "001"));
    for (const char* table : zelto::core::kPreSaleExportTables) {
        const std::string file = folder + prevenda_id + "_" + table + ".txt";
        Run(m, std::string("select * from ") + table + " where prevenda_id = '" + prevenda_id + "' into outfile '" +
                   file + "'");
        Zip(folder + prevenda_id + "_" + table + ".zip", file);
    }
}

// Milliseconds at the quantile q of sorted samples (nearest rank).
double Quantile(const std::vector<double>& sorted, double q) {
    const size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

void Print(const char* side, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%s p50 %.3f p99 %.3f\n", side, Quantile(ms, 0.5), Quantile(ms, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
    const int first = argc == 5 ? std::atoi(argv[3]) : 0, runs = argc == 5 ? std::atoi(argv[4]) : 0;
    if (first < 1 || runs < 1 || first + 2 * runs - 1 > kPreSales) {
        std::fprintf(stderr, "usage: %s <port> <database> <first pre-sale> <runs>  (pre-sales 1..%d)\n", argv[0],
                     kPreSales);
        return 2;
    }
    const uint16_t port = static_cast<uint16_t>(std::atoi(argv[1]));
    const std::string database = argv[2];

    char folder_template[] = "/tmp/core_invoice_bench_XXXXXX";
    if (!mkdtemp(folder_template)) return 1;
    const std::string folder = std::string(folder_template) + "/";
    fs::permissions(folder, fs::perms::all);  // the database server writes here
    int code = 0;
    try {
        mysql_library_init(0, nullptr, nullptr);
        MYSQL* m = Raw(Server(), database);
        Till till(port);
        till.Open();
        std::ofstream(folder + "warm.txt") << "warm\n";
        Zip(folder + "warm.zip", folder + "warm.txt");  // the first run of zip reads it from disk: not timed
        std::vector<double> service, by_hand;
        for (int i = 0; i < runs; ++i) {
            const std::string a = PreSaleId(first + 2 * i), b = PreSaleId(first + 2 * i + 1);
            auto start = Clock::now();
            till.Invoice(a);
            service.push_back(Seconds(Clock::now() - start) * 1000);
            start = Clock::now();
            InvoiceByHand(m, folder, b);
            by_hand.push_back(Seconds(Clock::now() - start) * 1000);
        }
        mysql_close(m);
        Print("service", service);
        Print("by-hand", by_hand);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        code = 1;
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return code;
}
