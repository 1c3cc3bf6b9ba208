// Changes to one pre-sale (its items, its customer, closing it, copying it
// into an order) are serialised per pre-sale: each takes the pre-sale's write
// lock (a named lock of the database server, kind "prevenda", held by the
// request's connection, so it orders writers of every service process) and
// only then reads the header it works from. A writer therefore always sees
// the items and totals the previous writer committed: item numbers never
// repeat and no total is lost. The lock is given back when the object goes,
// after the caller's transaction has ended.
//
// Only a live pre-sale is found: one that is processed by the point of sale,
// cancelled or deleted takes no more changes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "data/dataset/dataset.h"
#include "data/session/connection.h"
#include "data/session/named_lock.h"

namespace zelto::prevenda {

// The record kind of the pre-sale's lock: WriteLocks(connection, "prevenda")
// takes the same lock for the same id.
inline constexpr std::string_view kPreSaleLockKind = "prevenda";

inline constexpr std::string_view kPreSaleNotFound = "Pré-Venda não encontrada";
inline constexpr std::string_view kPreSaleOpenAtTerminal = "Esta prevenda está aberta no terminal";
inline constexpr std::string_view kPreSaleClosed = "Esta pré-venda já está fechada";
// The answer when another change of the same pre-sale holds it too long.
inline constexpr std::string_view kPreSaleBusy =
    "Esta pré-venda está sendo alterada por outra operação; tente novamente";


class LockedPreSale {
public:
    // Takes the lock of `prevenda_id` on `connection` (raising
    // std::runtime_error with kPreSaleBusy when it cannot be had in time),
    // then reads the live header under it.
    LockedPreSale(Connection& connection, std::string_view prevenda_id);
    LockedPreSale(const LockedPreSale&) = delete;
    LockedPreSale& operator=(const LockedPreSale&) = delete;

    // The header row (every column of `prevenda`), empty when not found.
    DataSet& Header() { return header_; }
    bool Found() const { return found_; }
    // True when a desktop session on another connection holds it open.
    bool OpenAtTerminal() const { return open_at_terminal_; }
    // Released to the checkout (`flagpermitefaturar` '1').
    bool Closed() const { return closed_; }

    // What an item or customer change answers instead of going on, in this
    // order: open at a terminal, not found, closed; empty when it may go on.
    std::string ChangeRefusal() const;

private:
    std::unique_ptr<NamedLock> lock_;
    DataSet header_;
    bool found_ = false;
    bool open_at_terminal_ = false;
    bool closed_ = false;
};

}  // namespace zelto::prevenda
