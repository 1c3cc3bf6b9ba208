/*
 * Builds the counter statements as plain text. The counter statements find their row by tabela and
 * campo, each value passed through SqlQuoted. CodeInUseSql puts the table and column names in as
 * given and quotes only the code.
 */
#include "data/saver/sequence_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto {

namespace {

std::string CounterFilter(std::string_view table, std::string_view column) {
    // Begins with a space so callers can append it straight after the table name.
    return " where tabela = " + SqlQuoted(table) + " and campo = " + SqlQuoted(column);
}

}  // namespace

std::string SequenceTouchSql(std::string_view table, std::string_view column) {
    // Assigning tabela to itself changes no data and only takes the row lock; it matches nothing
    // while the counter does not exist yet.
    return "update sequencia set tabela = tabela" + CounterFilter(table, column);
}

std::string SequenceLockSql(std::string_view table, std::string_view column) {
    return "select valor, prefixo from sequencia" + CounterFilter(table, column) + " FOR UPDATE";
}

std::string SequenceUpsertSql(std::string_view table, std::string_view column, std::string_view next,
                              std::string_view on_duplicate) {
    // When the insert meets an existing key, the server runs the update; on_duplicate is inserted
    // as raw SQL, so it may be an expression such as "valor + 1".
    return "insert into sequencia(tabela, campo, valor)  values (" + SqlQuoted(table) + "," + SqlQuoted(column) + "," +
           SqlQuoted(next) + ") on duplicate key   update valor = " + std::string(on_duplicate);
}

std::string SequenceValueSql(std::string_view table, std::string_view column) {
    return "select valor from sequencia" + CounterFilter(table, column);
}

std::string CodeInUseSql(std::string_view table, std::string_view column, std::string_view code) {
    // Table and column are not quoted, so they must be plain identifiers supplied by the program.
    return "select 1   from " + std::string(table) + " where " + std::string(column) + "=" + SqlQuoted(code);
}

std::string SequenceSetSql(std::string_view table, std::string_view column, std::string_view next) {
    return "update sequencia    set valor = " + SqlQuoted(next) + " where tabela = " + SqlQuoted(table) +
           "   and campo = " + SqlQuoted(column);
}

}  // namespace zelto
