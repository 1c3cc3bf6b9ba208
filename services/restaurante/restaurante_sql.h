// SQL pieces that several waiter operations share.
#pragma once

#include <string>
#include <string_view>

namespace zelto::restaurante {

// An order is open while it is neither cancelled, deleted nor invoiced.
inline constexpr std::string_view kOpenOrderTests =
    " and coalesce(flagcancelado,'0')= '0' and coalesce(flagexcluido, '0')= '0'"
    " and coalesce(flagfaturado, '0')= '0' ";
inline constexpr std::string_view kOpenOrderTestsOnP =
    " and coalesce(p.flagcancelado,'0')= '0' and coalesce(p.flagexcluido, '0')= '0'"
    " and coalesce(p.flagfaturado, '0')= '0' ";

// "select p.* from pedido p where 1=1", the open-order tests, then `filter`.
inline std::string OpenOrdersSql(std::string_view filter) {
    std::string sql = "select p.* from pedido p where 1=1";
    sql += kOpenOrderTests;
    sql += filter;
    return sql;
}

}  // namespace zelto::restaurante
