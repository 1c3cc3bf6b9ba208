/*
 * Builds and searches REST route tables. TrsConfiguration collects a base path, a next path and
 * next media types, and AddMapping joins them into a route filed under one of the kMethods tables.
 * Each TrsRouteMappings refuses keys whose normalised path and media types repeat and answers a
 * request with its first matching route. Matching takes the route path exactly or, for templates
 * with "{", segment by segment, with slash counts precomputed on both TrsRoute and RequestKey
 * rejecting most routes cheaply.
 */
#include "web/rest_route.h"

#include <algorithm>
#include <stdexcept>

#include "web/web_exception.h"

namespace zelto::web {

namespace {

// Walks a path segment by segment (split at "/"), like a split that keeps empty segments.
class Segments {
public:
    explicit Segments(std::string_view path) : rest_(path) {}
    // Example: "a//b" yields "a", "" and "b"; "a/" yields "a" and ""; an empty path yields one
    // empty segment, then false.
    bool Next(std::string_view& segment) {
        if (done_) return false;
        size_t slash = rest_.find('/');
        if (slash == std::string_view::npos) {
            segment = rest_;
            done_ = true;
        } else {
            segment = rest_.substr(0, slash);
            rest_.remove_prefix(slash + 1);
        }
        return true;
    }

private:
    std::string_view rest_;
    bool done_ = false;
};

bool HasPlaceholders(std::string_view path) { return path.find('{') != std::string_view::npos; }

std::string PlaceholderName(std::string_view segment) {
    std::string name(segment);
    // Only the first '{' and the first '}' are removed: "{id}" gives "id".
    if (size_t open = name.find('{'); open != std::string::npos) name.erase(open, 1);
    if (size_t close = name.find('}'); close != std::string::npos) name.erase(close, 1);
    return name;
}

}  // namespace

std::string TrsCriteriaComparer::NormalisedPath(std::string_view path) {
    // A path without '{' comes back untouched, without the trailing '/' templates get.
    if (!HasPlaceholders(path)) return std::string(path);
    std::string out;
    Segments segments(path);
    std::string_view segment;
    while (segments.Next(segment)) {
        // Example: "pessoa/{id}" becomes "pessoa/{p}/", so templates differing only in placeholder
        // names normalise alike.
        if (segment.starts_with('{')) out += "{p}";
        else out += segment;
        out += '/';
    }
    return out;
}

bool TrsCriteriaComparer::Equal(const TrsRouteCriteria& a, const TrsRouteCriteria& b) {
    return a.Produces == b.Produces && a.Consumes == b.Consumes && NormalisedPath(a.Path) == NormalisedPath(b.Path);
}

size_t TrsCriteriaComparer::CountSlashes(std::string_view path) {
    return static_cast<size_t>(std::count(path.begin(), path.end(), '/'));
}

bool TrsCriteriaComparer::PathMatches(std::string_view route_template, std::string_view route_path) {
    if (route_template == route_path) return true;
    // Equal slash counts mean equal segment counts, so the loop pairs every segment. Example:
    // "pessoa/{id}" and "pessoa/42" both have one slash and match.
    if (!HasPlaceholders(route_template) || CountSlashes(route_template) != CountSlashes(route_path)) return false;
    Segments t(route_template), p(route_path);
    std::string_view ts, ps;
    while (t.Next(ts) && p.Next(ps))
        if (!ts.starts_with('{') && ts != ps) return false;
    return true;
}

void TrsCriteriaComparer::PathParams(std::string_view route_template, std::string_view route_path,
                                     std::vector<std::pair<std::string, std::string>>& params) {
    // Takes the template as already matched; segments pair up only as far as the shorter path
    // goes.
    if (!HasPlaceholders(route_template)) return;
    Segments t(route_template), p(route_path);
    std::string_view ts, ps;
    while (t.Next(ts) && p.Next(ps)) {
        if (!ts.starts_with('{') || ps.empty()) continue;
        std::string name = PlaceholderName(ts);
        auto same = std::find_if(params.begin(), params.end(), [&](const auto& kv) { return kv.first == name; });
        if (same != params.end()) same->second = std::string(ps);
        else params.emplace_back(std::move(name), std::string(ps));
    }
}

// has_placeholders and slashes are computed from FPath after it is moved in, which holds because
// FPath is declared before them.
TrsRoute::TrsRoute(std::string path, TRouteProc handler)
    : FPath(std::move(path)),
      FHandler(std::move(handler)),
      has_placeholders(HasPlaceholders(FPath)),
      slashes(TrsCriteriaComparer::CountSlashes(FPath)) {}

// Only views are kept, so the three texts must outlive the key.
RequestKey::RequestKey(std::string_view route_path, std::string_view content_type, std::string_view accept)
    : path_(route_path),
      consumes_(content_type),
      produces_(accept),
      slashes_(TrsCriteriaComparer::CountSlashes(route_path)) {}

bool Matches(const TrsRouteCriteria& key, const TrsRoute& route, const RequestKey& request) {
    if (route.FPath != request.Path()) {
        // Unequal slash counts reject a template before any segment is walked.
        if (!route.has_placeholders || route.slashes != request.Slashes()) return false;
        if (!TrsCriteriaComparer::PathMatches(route.FPath, request.Path())) return false;
    }
    if (!key.Consumes.empty() && key.Consumes != request.Consumes()) return false;
    // Example: Produces "application/json" matches Accept "text/html, application/json" as a
    // substring.
    if (!key.Produces.empty() && request.Produces().find(key.Produces) == std::string_view::npos) return false;
    return true;
}

void TrsRouteMappings::Add(TrsRouteCriteria key, TrsRoute route) {
    std::string joined = TrsCriteriaComparer::NormalisedPath(key.Path);
    // The '\0' separators keep ("a", "bc") apart from ("ab", "c"); with the path normalised,
    // "pessoa/{id}" and "pessoa/{nome}" with equal media types collide.
    joined += '\0';
    joined += key.Produces;
    joined += '\0';
    joined += key.Consumes;
    // The route is stored only after its key is accepted, so a duplicate leaves the table as it
    // was.
    if (!keys_.insert(std::move(joined)).second)
        throw DuplicateMappingException("Duplicate mapping for " + route.FPath);
    routes_.push_back(TrsRouteMapping{std::move(key), std::move(route)});
}

const TrsRouteMapping* TrsRouteMappings::FindMatch(const RequestKey& request) const {
    for (const auto& e : routes_)
        if (Matches(e.key, e.route, request)) return &e;
    return nullptr;
}

void TrsConfiguration::SetPath(std::string_view path) {
    // Example: "/api" sets base path "api"; "pessoa" sets the next path.
    if (path.starts_with('/')) base_path_ = path.substr(1);
    else next_path_ = path;
}

int TrsConfiguration::MethodIndex(std::string_view method) {
    for (size_t i = 0; i < kMethods.size(); ++i)
        if (kMethods[i] == method) return static_cast<int>(i);
    return -1;
}

void TrsConfiguration::AddMapping(std::string_view method, TRouteProc handler) {
    int index = MethodIndex(method);
    if (index < 0) throw std::runtime_error("Unknown method \"" + std::string(method) + "\"");
    std::string path = base_path_;
    // Example: base "api" and next "pessoa/{id}" give "api/pessoa/{id}"; with no next path the
    // route is "api" itself.
    if (!base_path_.empty() && !next_path_.empty()) path += '/';
    path += next_path_;
    TrsRouteCriteria key{path, next_produces_, next_consumes_};
    mappings_[static_cast<size_t>(index)].Add(std::move(key), TrsRoute(path, std::move(handler)));
    // Clearing after Add makes the next media types and path apply to one route only.
    ClearProducesConsumes();
    has_mappings_ = true;
    ClearNextPath();
}

const TrsRouteMappings& TrsConfiguration::MethodMappings(std::string_view method) const {
    int index = MethodIndex(method);
    if (index < 0) throw std::runtime_error("Unknown method \"" + std::string(method) + "\"");
    return mappings_[static_cast<size_t>(index)];
}

bool TrsConfiguration::HasMatch(const RequestKey& request) const {
    // Tables are tried in kMethods order; the method of the request plays no part here.
    for (const auto& table : mappings_)
        if (table.FindMatch(request)) return true;
    return false;
}

}  // namespace zelto::web
