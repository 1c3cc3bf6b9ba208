// Runs a route's statements over the raw C client: the statements (as the
// service sent them, separated by NUL bytes in FILE) one after another on one
// kept connection, every row fetched, once to warm up and then ROUNDS times.
// Prints "<median ms> <rows of one round> <statements>".
//   store_raw_replay DATABASE FILE [ROUNDS]
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/raw_mysql.h"

using namespace zelto::bench;

namespace {

std::vector<std::string> ReadStatements(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> statements;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        if (end > start) statements.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return statements;
}

// One round; returns the rows fetched.
long Round(MYSQL* m, const std::vector<std::string>& statements) {
    long rows = 0;
    for (const std::string& sql : statements) {
        if (mysql_real_query(m, sql.data(), sql.size()) != 0)
            throw std::runtime_error(std::string("query: ") + mysql_error(m) + "\n" + sql.substr(0, 300));
        do {
            if (MYSQL_RES* result = mysql_store_result(m)) {
                rows += static_cast<long>(mysql_num_rows(result));
                mysql_free_result(result);
            }
        } while (mysql_next_result(m) == 0);
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATABASE FILE [ROUNDS]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const std::vector<std::string> statements = ReadStatements(argv[2]);
    try {
        mysql_library_init(0, nullptr, nullptr);
        MYSQL* m = Raw(Server{}, argv[1]);
        const long rows = Round(m, statements);
        std::vector<double> ms;
        for (int i = 0; i < rounds; ++i) {
            const auto start = Clock::now();
            Round(m, statements);
            ms.push_back(Seconds(Clock::now() - start) * 1000.0);
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%.1f %ld %zu\n", ms[ms.size() / 2], rows, statements.size());
        mysql_close(m);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
