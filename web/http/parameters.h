// The request parameters: an ordered list of name/value pairs. The server fills
// it from the query string and from a form-encoded body; the framework appends
// the path placeholders after them, so a query or form value of the same name
// wins when read by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelto::http {

class Parameters {
public:
    struct Entry {
        std::string name;
        std::string value;
    };

    void Add(std::string name, std::string value);
    // The value of the first entry of that name, compared without regard to ASCII
    // case; empty text when there is none.
    std::string Get(std::string_view name) const;
    // The first entry of that name, or nullptr. Valid until the next Add.
    const Entry* Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }

    const std::vector<Entry>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace zelto::http
