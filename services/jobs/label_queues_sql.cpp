/*
 * Builds the SQL texts of the label print queue and the collector queue: one-product inserts,
 * whole-table counts, and the label queue's list and clear for one company.
 */
#include "services/jobs/label_queues_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto::jobs {

namespace {

// A value read from a row: null when empty, so a missing company or user is
// stored as missing.
std::string QuotedOrNull(std::string_view value) { return value.empty() ? "null" : SqlQuoted(value); }

}  // namespace

std::string QueueLabelSql(std::string_view produto_id, std::string_view empresa_id) {
    return "insert into filaimpressaoetiqueta (produto_id, empresa_id) values (" + SqlQuoted(produto_id) + ", " +
           QuotedOrNull(empresa_id) + ")";
}

std::string QueueCollectedItemSql(std::string_view produto_id, std::string_view empresa_id,
                                  std::string_view usuario_id) {
    return "insert into filacoletor (produto_id, empresa_id, usuario_id) values (" + SqlQuoted(produto_id) + ", " +
           QuotedOrNull(empresa_id) + ", " + QuotedOrNull(usuario_id) + ")";
}

std::string LabelQueueCountSql() { return "select count(*) n from filaimpressaoetiqueta"; }

std::string CollectorQueueCountSql() { return "select count(*) n from filacoletor"; }

// Rows queued without a company hold null, which never equals a quoted id, so this list and the
// clear below never reach them, while the counts still include them.
std::string LabelQueueSql(std::string_view empresa_id) {
    return "select f.* from filaimpressaoetiqueta f where f.empresa_id = " + SqlQuoted(empresa_id) +
           " order by f.filaimpressaoetiqueta_id";
}

std::string ClearLabelQueueSql(std::string_view empresa_id) {
    return "delete from filaimpressaoetiqueta where empresa_id = " + SqlQuoted(empresa_id);
}

}  // namespace zelto::jobs
