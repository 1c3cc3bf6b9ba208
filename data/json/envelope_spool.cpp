#include "data/json/envelope_spool.h"

#include "data/dataset/dataset.h"
#include "data/json/envelope.h"
#include "data/json/json_writer.h"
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
            first_batch = false;
            has_rows = batch.RecordCount() > 0;
            JsonWriter w(out);
            w.BeginObject();
            if (with_status) {
                w.Key("success").Int(has_rows ? 1 : 0);
                if (!has_rows) w.Key("message").String(kNoDataMessage);
            }
            if (!title.empty()) w.Key("title").String(title);
            if (with_metadata) {
                w.Key("metadata").BeginObject().Key(name);
                AppendEnvelopeMetadata(out, batch);
                w.EndObject();
            }
            if (!has_rows) return;
            w.Key("data").BeginObject().Key(name.empty() ? "records" : name);
            out.push_back('[');
        } else {
            out.push_back(',');
        }
        const EnvelopeRowWriter rows(batch, nulls_as_null);
        // Repeated values are copied from the rows of the same batch only:
        // the rows before may have gone to the file.
        EnvelopeRowWriter::Repeats repeats;
        bool first = true;
        for (batch.First(); !batch.Eof(); batch.Next()) {
            if (!first) out.push_back(',');
            first = false;
            rows.AppendRowWith(out, batch.CurrentRow().Row(), {}, &repeats);
        }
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
