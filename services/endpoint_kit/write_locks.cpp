/*
 * Takes the named locks of a WriteLocks object, keys before records; each lock stays in held_
 * until the object goes, and record ids are remembered so each record is locked only once.
 */
#include "services/endpoint_kit/write_locks.h"

#include <algorithm>
#include <stdexcept>

namespace zelto {

namespace {

constexpr int kWaitSeconds = 30;

}  // namespace

void WriteLocks::LockKey(std::string_view kind, std::string_view key) {
    if (key.empty()) return;
    // A key after a record lock would break the order of taking.
    if (!records_.empty()) throw std::logic_error("key locks come before record locks");
    held_.push_back(std::make_unique<NamedLock>(connection_, kind, key, kWaitSeconds, kRecordBusy));
}

void WriteLocks::LockRecord(std::string_view id) {
    // Asking again for a record already held adds no second lock.
    if (HoldsRecord(id)) return;
    held_.push_back(std::make_unique<NamedLock>(connection_, record_kind_, id, kWaitSeconds, kRecordBusy));
    records_.emplace_back(id);
}

bool WriteLocks::HoldsRecord(std::string_view id) const {
    return std::find(records_.begin(), records_.end(), id) != records_.end();
}

}  // namespace zelto
