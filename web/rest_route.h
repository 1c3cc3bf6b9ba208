// The route table of a REST component: per request method, the routes in the
// order registered, each with its key (path template, produced and consumed
// media types).
//
// A template segment in braces ("pessoa/{id}") matches any text of one
// segment, the empty text included, and becomes a request parameter.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "web/http_types.h"

namespace zelto::web {

// A route handler: receives the request and the response. The handlers of one
// endpoint may share state, but never per-request state.
using TRouteProc = std::function<void(Request&, Response&)>;

// A route key, or the key of a request (route path; "Accept" text as Produces;
// content type as Consumes).
struct TrsRouteCriteria {
    std::string Path;
    std::string Produces;
    std::string Consumes;
};

// Equality and hash of route keys, and the path rules of templates.
struct TrsCriteriaComparer {
    // Templates with "{": each segment as "{p}/" or itself + "/"; others as they are.
    static std::string NormalisedPath(std::string_view path);
    static bool Equal(const TrsRouteCriteria& a, const TrsRouteCriteria& b);
    static size_t CountSlashes(std::string_view path);
    static size_t Hash(const TrsRouteCriteria& key) { return CountSlashes(key.Path); }

    // Does a template match a route path (exactly, or segment by segment)?
    static bool PathMatches(std::string_view route_template, std::string_view route_path);
    // The placeholders of a matching template paired with the request's
    // segments: names without braces; empty values left out; of two
    // placeholders with one name the later one kept.
    static void PathParams(std::string_view route_template, std::string_view route_path,
                           std::vector<std::pair<std::string, std::string>>& params);
};

struct TrsRoute {
    TrsRoute(std::string path, TRouteProc handler);

    std::string FPath;
    TRouteProc FHandler;
    // Precomputed from FPath for the matching of every request.
    bool has_placeholders = false;
    size_t slashes = 0;
};

// Request key of one request: the route path split once for all templates.
class RequestKey {
public:
    RequestKey(std::string_view route_path, std::string_view content_type, std::string_view accept);
    std::string_view Path() const { return path_; }
    std::string_view Consumes() const { return consumes_; }
    std::string_view Produces() const { return produces_; }
    size_t Slashes() const { return slashes_; }

private:
    std::string_view path_;
    std::string_view consumes_;
    std::string_view produces_;
    size_t slashes_;
};

// Does a route's key match a request's key? Path as above; Consumes equal
// when the route has one; Produces a substring of "Accept" when the route has one.
bool Matches(const TrsRouteCriteria& route_key, const TrsRoute& route, const RequestKey& request);

// A route with its key.
struct TrsRouteMapping {
    TrsRouteCriteria key;
    TrsRoute route;
};

// The routes of one method.
class TrsRouteMappings {
public:
    // Fails with DuplicateMappingException "Duplicate mapping for %s" for a key
    // equal to one already present.
    void Add(TrsRouteCriteria key, TrsRoute route);
    // The first route, in registration order, whose key matches.
    const TrsRouteMapping* FindMatch(const RequestKey& request) const;
    size_t Count() const { return routes_.size(); }

private:
    std::vector<TrsRouteMapping> routes_;
    std::unordered_set<std::string> keys_;  // normalised path, produces and consumes joined
};

// The route table of one component.
class TrsConfiguration {
public:
    static constexpr std::array<std::string_view, 7> kMethods = {"GET",   "POST",  "PUT",    "HEAD",
                                                                  "DELETE", "PATCH", "OPTIONS"};

    // A template not beginning with "/" is the next route's path; one
    // beginning with "/" sets BasePath (without that "/").
    void SetPath(std::string_view path);
    void SetNextProduces(std::string_view media_type) { next_produces_ = media_type; }
    void SetNextConsumes(std::string_view media_type) { next_consumes_ = media_type; }
    // Registers a route for the next path under a method of kMethods.
    void AddMapping(std::string_view method, TRouteProc handler);
    // The table of a method text (compared exactly); fails with
    // "Unknown method "%s"" for any other text.
    const TrsRouteMappings& MethodMappings(std::string_view method) const;
    // Does a route of any method match?
    bool HasMatch(const RequestKey& request) const;
    void ClearNextPath() { next_path_.clear(); }
    void ClearProducesConsumes() {
        next_produces_.clear();
        next_consumes_.clear();
    }
    bool HasMappings() const { return has_mappings_; }
    const std::string& BasePath() const { return base_path_; }

private:
    static int MethodIndex(std::string_view method);

    bool has_mappings_ = false;
    std::string base_path_;
    std::string next_path_;
    std::string next_produces_;
    std::string next_consumes_;
    std::array<TrsRouteMappings, kMethods.size()> mappings_;
};

}  // namespace zelto::web
