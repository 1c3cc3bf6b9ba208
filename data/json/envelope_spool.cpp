#include "data/json/envelope_spool.h"

#include "data/dataset/dataset.h"
#include "data/json/envelope.h"
#include "data/session/connection.h"
#include "data/session/streamed_query.h"

namespace zelto {

SpooledText QueryToJsonSpool(Connection& connection, std::string_view sql, std::string_view name, bool with_status,
                             std::string_view title, bool nulls_as_null, bool with_metadata, size_t memory_limit) {
    TextSpool spool(memory_limit);
    std::string& out = spool.Tail();
    bool first_batch = true;
    bool has_rows = false;
    StreamQuery(sql, connection, [&](DataSet& batch) {
        if (first_batch) {
            // The head waits for the first batch: whether there are rows, and the fields.
            has_rows = batch.RecordCount() > 0;
            AppendEnvelopeHead(out, batch, name, with_status, title, with_metadata, has_rows);
            if (has_rows) out.push_back('[');
        }
        // Repeated values are copied from the rows of the same batch only:
        // the rows before may have gone to the file.
        if (has_rows) AppendEnvelopeRows(out, batch, nulls_as_null, first_batch);
        first_batch = false;
        spool.Spill();
    });
    if (first_batch) {
        // A connection that is not connected: the envelope of no dataset.
        DataSet none;
        out = DataSetToJsonText(none, name, with_status, title, nulls_as_null, with_metadata);
        return spool.Finish();
    }
    if (has_rows) out.append("]}");
    out.push_back('}');
    return spool.Finish();
}

}  // namespace zelto
