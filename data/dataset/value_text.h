// Text forms of dataset values: how a field shows its value as text and how
// text typed by a caller or carried by a reply becomes a typed value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/dataset/field_kind.h"
#include "util/datetime.h"

namespace zelto {

// Whole number with optional sign and surrounding blanks; nullopt otherwise.
std::optional<int64_t> ParseInt64Text(std::string_view text);
// Decimal number ("." or "," as separator, optional exponent); nullopt otherwise.
std::optional<double> ParseDoubleText(std::string_view text);
// "yyyy-mm-dd[ hh:nn[:ss[.zzz]]]", the same with "T", "dd/mm/yyyy[ hh:nn[:ss]]"
// or a time alone "hh:nn[:ss]" (on 1899-12-30).
std::optional<DateTime> ParseDateTimeText(std::string_view text);
// "True"/"False" (any case), "T"/"F", "S"/"N", "Y", "1"/"0", and the empty text as false.
std::optional<bool> ParseBooleanText(std::string_view text);
// A date as "yyyy-mm-dd", a time as "hh:nn:ss", a date-time as
// "yyyy-mm-dd hh:nn:ss" (".zzz" added when it has milliseconds).
std::string FormatDateTimeValue(DateTime value, FieldKind kind);
// "a; b;c" -> {"a", "b", "c"}, blanks trimmed, empty names dropped.
std::vector<std::string> SplitFieldNames(std::string_view names);

}  // namespace zelto
