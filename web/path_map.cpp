/*
 * Maps request paths to component holders. AddPathSpec classifies each spec with GetSpecType and
 * files it into one of four lists, and VisitMatches walks the lists in precedence order, stopping
 * after the first step that matches at all. GetMatches collects every entry of that step, while
 * FindMatchingHolder stops at the first started holder. specs_ serves only the duplicate check.
 */
#include "web/path_map.h"

#include <algorithm>

#include "util/text.h"
#include "web/component_holder.h"
#include "web/web_exception.h"

namespace zelto::web {

namespace {

// ASCII-only folding: lower-case letters are raised to upper case, then bytes compare unsigned, so
// "/Abc" sorts before "/abd" and bytes above 127 sort after all letters.
bool LessIgnoreCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
        return static_cast<unsigned char>(up(x)) < static_cast<unsigned char>(up(y));
    });
}

// "*" + the text from the path's last "." (just "*" when the path has none),
// compared with a suffix spec without building it.
bool SuffixMatches(std::string_view spec, std::string_view path) {
    // Example: spec "*.jpg" and path "/img/a.jpg" give ext ".jpg", equal to the spec after its
    // "*"; the comparison is case-sensitive, and a path without a dot never matches.
    size_t dot = path.rfind('.');
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : path.substr(dot);
    return spec.size() == ext.size() + 1 && spec.substr(1) == ext;
}

}  // namespace

TSpecType TPathMap::GetSpecType(std::string_view spec) {
    if (spec == "/") return TSpecType::stDefault;
    if (spec.starts_with("*.") && spec.find('/') == std::string_view::npos) return TSpecType::stSuffix;
    if (spec.starts_with("/")) {
        if (spec.find('*') == std::string_view::npos) return TSpecType::stExact;
        if (spec.size() > 1 && spec.find("/*") == spec.size() - 2) return TSpecType::stPrefix;
    }
    return TSpecType::stUnknown;
}

void TPathMap::CheckExists(std::string_view spec) const {
    for (const auto& s : specs_)
        if (EqualsIgnoreCaseAscii(s, spec)) throw EWebComponentException("Mapping key exists");
}

void TPathMap::AddPathSpec(const std::string& spec, TWebComponentHolder* holder) {
    CheckExists(spec);
    // upper_bound puts a spec after those equal to it without regard to case.
    specs_.insert(std::upper_bound(specs_.begin(), specs_.end(), spec, LessIgnoreCase), spec);
    switch (GetSpecType(spec)) {
        case TSpecType::stExact: {
            Entry e{spec, spec, holder};
            auto at = std::upper_bound(exact_.begin(), exact_.end(), e,
                                       [](const Entry& a, const Entry& b) { return LessIgnoreCase(a.spec, b.spec); });
            exact_.insert(at, std::move(e));
            break;
        }
        case TSpecType::stPrefix: {
            Entry e{spec, spec.substr(0, spec.size() - 1), holder};
            // Every prefix spec that matches a path is a prefix of every longer
            // one that matches it too, so the longer (more specific) goes first.
            auto at = std::upper_bound(prefix_.begin(), prefix_.end(), e, [](const Entry& a, const Entry& b) {
                return a.key.size() > b.key.size();
            });
            prefix_.insert(at, std::move(e));
            break;
        }
        case TSpecType::stSuffix: suffix_.push_back(Entry{spec, spec, holder}); break;
        case TSpecType::stDefault: default_.push_back(Entry{spec, spec, holder}); break;
        case TSpecType::stUnknown: break;  // refused by the component handler before it gets here
    }
}

template <class Visit>
void TPathMap::VisitMatches(std::string_view path, Visit&& visit) const {
    // Exact keys are compared case-sensitively here, and the first hit is final whatever visit
    // returns.
    for (const auto& e : exact_)
        if (e.key == path) {
            visit(e);
            return;
        }
    bool any = false;
    for (const auto& e : prefix_)
        if (path.starts_with(e.key)) {
            any = true;
            if (visit(e)) return;
        }
    // A match stops the lower steps even when every visit returned false.
    if (any) return;
    for (const auto& e : suffix_)
        if (SuffixMatches(e.key, path)) {
            any = true;
            if (visit(e)) return;
        }
    if (any) return;
    // "/" can be added only once, so this list holds at most one entry.
    for (const auto& e : default_)
        if (visit(e)) return;
}

std::vector<TPathMap::Match> TPathMap::GetMatches(std::string_view path) const {
    std::vector<Match> result;
    VisitMatches(path, [&](const Entry& e) {
        result.emplace_back(e.spec, e.holder);
        // Returning false keeps the walk going so every entry of the step is collected.
        return false;
    });
    return result;
}

TWebComponentHolder* TPathMap::FindMatchingHolder(std::string_view path) const {
    TWebComponentHolder* found = nullptr;
    VisitMatches(path, [&](const Entry& e) {
        // A null or stopped holder is skipped but still counts as a match of its step.
        if (e.holder != nullptr && e.holder->IsStarted()) {
            found = e.holder;
            return true;
        }
        return false;
    });
    return found;
}

}  // namespace zelto::web
