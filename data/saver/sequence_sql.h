// The statements of a counter draw in table "sequencia" (NextSequenceValue
// runs them in this order), built as text with every value quoted.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// Touches the counter row so that it stays locked until the caller commits.
std::string SequenceTouchSql(std::string_view table, std::string_view column);
// The counter's value and prefix, read for update.
std::string SequenceLockSql(std::string_view table, std::string_view column);
// Creates the counter at `next` or sets it to `on_duplicate` (an SQL
// expression: a quoted value, or "valor + 1" for a counter another draw
// created meanwhile).
std::string SequenceUpsertSql(std::string_view table, std::string_view column, std::string_view next,
                              std::string_view on_duplicate);
// The counter's value as stored.
std::string SequenceValueSql(std::string_view table, std::string_view column);
// A row of `table` whose `column` holds `code` already.
std::string CodeInUseSql(std::string_view table, std::string_view column, std::string_view code);
// Moves the counter past a code in use.
std::string SequenceSetSql(std::string_view table, std::string_view column, std::string_view next);

}  // namespace zelto
