// The path map of a web context: which mounted component answers a path.
//
// Spec kinds and their precedence: an exact spec ("/index.html") wins over
// every prefix spec ("/core/*", the longer of nested ones first), which wins
// over suffix specs ("*.jpg"), which win over the default spec "/".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto::web {

class TWebComponentHolder;

enum class TSpecType { stUnknown = 0, stExact = 1, stPrefix = 2, stSuffix = 3, stDefault = 4 };

class TPathMap {
public:
    using Match = std::pair<std::string, TWebComponentHolder*>;

    static TSpecType GetSpecType(std::string_view spec);

    // Fails with "Mapping key exists" when the spec is present (compared
    // without regard to case); the caller has refused stUnknown specs.
    void AddPathSpec(const std::string& spec, TWebComponentHolder* holder);
    void CheckExists(std::string_view spec) const;

    // Every (spec, holder) of the first precedence step that matches, in
    // precedence order.
    std::vector<Match> GetMatches(std::string_view path) const;
    // The first started holder of that step, or none: a lower step is not
    // tried when the components of a higher one are stopped. Allocates nothing.
    TWebComponentHolder* FindMatchingHolder(std::string_view path) const;

private:
    struct Entry {
        std::string spec;
        std::string key;  // exact: the spec; prefix: spec with "/*" -> "/"; suffix: spec
        TWebComponentHolder* holder;
    };
    // Calls visit(entry) for the entries of the first step that matches path,
    // in precedence order, until visit returns true.
    template <class Visit>
    void VisitMatches(std::string_view path, Visit&& visit) const;

    std::vector<std::string> specs_;  // every spec, kept sorted without regard to case
    std::vector<Entry> exact_;        // sorted without regard to case
    std::vector<Entry> prefix_;       // longest first
    std::vector<Entry> suffix_;
    std::vector<Entry> default_;
};

}  // namespace zelto::web
