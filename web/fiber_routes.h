// The routes whose handlers wait on nothing but the database, by method and
// full path template ("/zelto/restaurante/mesa/{id}"; a "{name}" segment
// stands for any one segment). The HTTP server runs their requests on its
// I/O threads as fibers (web/http/fiber.h): while the database works, the
// thread serves other connections and no thread sleeps.
//
// A route belongs here only when nothing its handler does can block the
// thread other than through the thread's socket waiter: statements through
// the data layer, short critical sections that never wait across a
// statement, no shared service-wide connection, no named lock, no file it
// may wait on, no long computation.
#pragma once

#include <string_view>

namespace zelto::web {

// Adds a route (any time: a request takes the routes as they are when it
// arrives). Throws std::bad_alloc.
void AddFiberRoute(std::string_view method, std::string_view path_template);

// Whether a request (method, decoded path) is of such a route: quick, never
// throws, callable from any thread.
bool IsFiberRoute(std::string_view method, std::string_view path) noexcept;

}  // namespace zelto::web
