// The raw floor of the occurrence post: the lines the route stores for
// bench::OccurrenceEnvelope (same values, same kind of ids), inserted over one
// raw client session in one of the forms the batch writer can use, with
// nothing else around them. Shared by occurrence_post_bench (the floor beside
// the route's figures) and occurrence_insert_raw_bench (where the server's
// time goes). Header only; link zelto_data (ids) and the MariaDB client.
#pragma once

#include <mysql.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/saver/sequence.h"

namespace zelto::bench {

// One stored line as the route writes it: the id it gives the line, the
// posted product, name and quantities, and the number it gives the line.
struct RawLine {
    std::string id, produto, nome, numero, estoque, quantidade;
};

// The lines of OccurrenceEnvelope(lines), in Latin-1 as the session sends them.
inline std::vector<RawLine> RawOccurrenceLines(size_t lines) {
    std::vector<RawLine> out(lines);
    for (size_t i = 0; i < lines; ++i) {
        const std::string n = std::to_string(100000 + i);
        out[i] = {NewGuidKey(),         "PR-" + n, "PRODUTO " + n + " \xC7", std::to_string(i + 1),
                  std::to_string(i % 13) + ".0000", std::to_string(i % 97) + ".5000"};
    }
    return out;
}

struct RawInsertForm {
    size_t batch_bytes = size_t{1} << 20;
    bool bound_arrays = false;    // one prepared insert executed with arrays of values
    bool key_order = false;       // the lines sent in the order of their ids
    bool quoted_numbers = true;   // '12.5000' as the saver writes them, or 12.5000
    bool transaction = true;      // one transaction, or each statement committing alone
};

struct RawInsertTiming {
    double wall = 0;       // from the first value written to the commit
    double in_client = 0;  // of which inside the client's query and execute calls
};

inline constexpr const char* kRawLineColumns =
    "insert into ocorrenciaprodutoitem(ocorrenciaprodutoitem_id, ocorrenciaproduto_id, produto_id, codigo, nome,"
    " flagcoletor, numero_item, complemento, obsitem, quantidadeestoque, quantidade, quantidadeinformada) values ";

inline void RawRun(MYSQL* m, const std::string& sql) {
    if (mysql_real_query(m, sql.data(), sql.size()) != 0) throw std::runtime_error(mysql_error(m));
}

// Inserts `lines` under the occurrence id `occurrence` in the form given.
inline RawInsertTiming RawInsertLines(MYSQL* m, const std::vector<RawLine>& lines, const std::string& occurrence,
                                      const RawInsertForm& form) {
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    RawInsertTiming t;
    const auto start = Clock::now();
    std::vector<const RawLine*> order;
    order.reserve(lines.size());
    for (const RawLine& l : lines) order.push_back(&l);
    if (form.key_order)
        std::sort(order.begin(), order.end(), [](const RawLine* a, const RawLine* b) { return a->id < b->id; });
    const auto timed = [&](auto&& call) {
        const auto at = Clock::now();
        call();
        t.in_client += seconds(Clock::now() - at);
    };
    if (form.transaction) timed([&] { RawRun(m, "START TRANSACTION"); });

    if (form.bound_arrays) {
        MYSQL_STMT* stmt = mysql_stmt_init(m);
        const std::string sql = std::string(kRawLineColumns) + "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        if (mysql_stmt_prepare(stmt, sql.data(), sql.size()) != 0) throw std::runtime_error(mysql_stmt_error(stmt));
        static const std::string zero = "0.0000";
        size_t at = 0;
        while (at < order.size()) {
            // Column by column: a pointer, a length and an indicator per row.
            std::vector<std::vector<const char*>> values(12);
            std::vector<std::vector<unsigned long>> lengths(12);
            std::vector<std::vector<char>> nulls(12);
            size_t bytes = 0;
            for (; at < order.size() && (bytes == 0 || bytes < form.batch_bytes); ++at) {
                const RawLine& l = *order[at];
                const std::string* cells[12] = {&l.id,     &occurrence, &l.produto, nullptr, &l.nome,       nullptr,
                                                &l.numero, nullptr,     nullptr,    &l.estoque, &l.quantidade, &zero};
                for (int c = 0; c < 12; ++c) {
                    values[c].push_back(cells[c] ? cells[c]->data() : "");
                    lengths[c].push_back(cells[c] ? cells[c]->size() : 0);
                    nulls[c].push_back(cells[c] ? STMT_INDICATOR_NONE : STMT_INDICATOR_NULL);
                    bytes += 10 + (cells[c] ? cells[c]->size() : 0);
                }
            }
            MYSQL_BIND binds[12] = {};
            for (int c = 0; c < 12; ++c) {
                binds[c].buffer_type = MYSQL_TYPE_STRING;
                binds[c].buffer = values[c].data();
                binds[c].length = lengths[c].data();
                binds[c].u.indicator = nulls[c].data();
            }
            unsigned int rows = static_cast<unsigned int>(values[0].size());
            mysql_stmt_attr_set(stmt, STMT_ATTR_ARRAY_SIZE, &rows);
            mysql_stmt_bind_param(stmt, binds);
            timed([&] {
                if (mysql_stmt_execute(stmt) != 0) throw std::runtime_error(mysql_stmt_error(stmt));
            });
        }
        mysql_stmt_close(stmt);
    } else {
        const char* q = form.quoted_numbers ? "'" : "";
        std::string sql;
        sql.reserve(form.batch_bytes + 4096);
        for (const RawLine* l : order) {
            sql += sql.empty() ? kRawLineColumns : ", ";
            sql += "('" + l->id + "', '" + occurrence + "', '" + l->produto + "', null, '" + l->nome + "', null, " + q +
                   l->numero + q + ", null, null, " + q + l->estoque + q + ", " + q + l->quantidade + q + ", " + q +
                   "0.0000" + q + ")";
            if (sql.size() >= form.batch_bytes) {
                timed([&] { RawRun(m, sql); });
                sql.clear();
            }
        }
        if (!sql.empty()) timed([&] { RawRun(m, sql); });
    }
    if (form.transaction) timed([&] { RawRun(m, "COMMIT"); });
    t.wall = seconds(Clock::now() - start);
    return t;
}

}  // namespace zelto::bench
