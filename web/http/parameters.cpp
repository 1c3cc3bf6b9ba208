/*
 * Keeps parameters in insertion order and searches them one by one, so the earliest entry of a
 * name wins over later duplicates.
 */
#include "web/http/parameters.h"

#include "util/text.h"

namespace zelto::http {

void Parameters::Add(std::string name, std::string value) {
    entries_.push_back(Entry{std::move(name), std::move(value)});
}

const Parameters::Entry* Parameters::Find(std::string_view name) const {
    for (const Entry& entry : entries_) {
        if (EqualsIgnoreCaseAscii(entry.name, name)) return &entry;
    }
    return nullptr;
}

std::string Parameters::Get(std::string_view name) const {
    const Entry* entry = Find(name);
    // A missing name and an empty value read the same here.
    return entry ? entry->value : std::string();
}

}  // namespace zelto::http
