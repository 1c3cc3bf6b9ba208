// The kinds of a dataset's fields (dataset.h), for what reads or writes a
// value of a kind without a dataset at hand (value_text.h).
#pragma once

#include <cstdint>

namespace zelto {

enum class FieldKind : uint8_t {
    kInt8,
    kInt16,
    kInt32,
    kAutoInc,    // 32-bit auto-increment column
    kInt64,
    kDecimal,    // exact decimal (DECIMAL/NUMERIC columns)
    kMoney,      // currency: four-decimal fixed point
    kFloat,      // double precision floating point
    kDate,
    kTime,
    kDateTime,
    kTimeStamp,
    kText,       // character column of a given size
    kMemo,       // text large object
    kBlob,       // binary large object
    kBoolean,
};

}  // namespace zelto
