#include "web/fiber_routes.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zelto::web {

namespace {

struct FiberRoute {
    std::string method;
    std::string path;  // the template
};

using RouteList = std::vector<FiberRoute>;

// Readers take the current list without a lock; a change publishes a new
// one. Every list stays allocated until the process exits (routes are added
// a few times at start-up), so a reader never holds a freed one.
struct Registry {
    std::mutex mutex;
    std::vector<std::unique_ptr<const RouteList>> lists;
    std::atomic<const RouteList*> current{nullptr};
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // never destroyed: read until the last thread ends
    return *registry;
}

bool Matches(std::string_view pattern, std::string_view path) {
    for (;;) {
        size_t pattern_end = pattern.find('/');
        size_t path_end = path.find('/');
        std::string_view want = pattern.substr(0, pattern_end);
        std::string_view have = path.substr(0, path_end);
        bool any = want.size() >= 2 && want.front() == '{' && want.back() == '}';
        if (any ? have.empty() : want != have) return false;
        if (pattern_end == std::string_view::npos || path_end == std::string_view::npos)
            return pattern_end == path_end;
        pattern.remove_prefix(pattern_end + 1);
        path.remove_prefix(path_end + 1);
    }
}

}  // namespace

void AddFiberRoute(std::string_view method, std::string_view path_template) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const RouteList* current = registry.current.load(std::memory_order_relaxed);
    auto next = std::make_unique<RouteList>(current ? *current : RouteList());
    for (const FiberRoute& route : *next)
        if (route.method == method && route.path == path_template) return;
    next->push_back({std::string(method), std::string(path_template)});
    registry.lists.push_back(std::move(next));
    registry.current.store(registry.lists.back().get(), std::memory_order_release);
}

bool IsFiberRoute(std::string_view method, std::string_view path) noexcept {
    const RouteList* routes = TheRegistry().current.load(std::memory_order_acquire);
    if (!routes) return false;
    for (const FiberRoute& route : *routes)
        if (route.method == method && Matches(route.path, path)) return true;
    return false;
}

}  // namespace zelto::web
