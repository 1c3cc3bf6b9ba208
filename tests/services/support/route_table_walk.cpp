/*
 * Checks every route of an endpoint's route table against its running server over HTTP. Each
 * template is filled into a concrete path. The other method must then get a 405 and a mismatching
 * Accept a 404. Next, a call with the refused token must get the refusal the table declares, or,
 * for routes any caller may use, a normal call must answer in the route's reply form. Names in
 * not_run skip only that last call, and each of them must be a route template of the table.
 */
#include "tests/services/support/route_table_walk.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/web/framework/support/http_client.h"
#include "web/rest_route.h"

namespace zelto::test {

namespace {

using web::test::HttpAnswer;

// The template with every "{name}" segment filled with "x".
std::string ConcretePath(std::string_view route_template) {
    // Each '{' starts a parameter: i jumps to its '}' and the loop's ++i steps past it, so
    // "pedido/{id}/itens" becomes "pedido/x/itens".
    std::string path;
    for (size_t i = 0; i < route_template.size(); ++i) {
        if (route_template[i] == '{') {
            path += 'x';
            i = route_template.find('}', i);
        } else {
            path += route_template[i];
        }
    }
    return path;
}

// Does another route of the table serve this path under `method`?
bool ServedUnder(const RouteTable& table, std::string_view method, std::string_view path) {
    // Compares each route's template to the filled path with the framework's own matcher, so a
    // template with parameters can match it too.
    for (const EndpointRoute& route : table)
        if (route.method == method && web::TrsCriteriaComparer::PathMatches(route.path, path)) return true;
    return false;
}

std::string AcceptHeader(std::string_view produces) {
    // An empty produces adds no header at all; otherwise it adds one line ending in CR LF, ready
    // to join with other header lines.
    return produces.empty() ? std::string() : "Accept: " + std::string(produces) + "\r\n";
}

bool HasCharSet(const HttpAnswer& answer) {
    return answer.Header("Content-Type").find("charset=utf-8") != std::string::npos;
}

// A call the token rule refuses: the refused token where the rule reads it.
HttpAnswer RefusedCall(const EndpointRoute& route, const std::string& path, uint16_t port, const RouteWalk& walk) {
    std::string headers = AcceptHeader(route.produces);
    std::string target = walk.mount + path;
    std::string body = route.reply.json_body_operation ? "{}" : "";
    // The refused token goes where the rule reads it: a header, the query string for GET, or else
    // a form-encoded body, which replaces the "{}" set above.
    if (route.token.source == TokenSource::kHeader) {
        headers += "auth-token: " + walk.refused_token + "\r\n";
    } else if (route.method == "GET") {
        target += "?token=" + walk.refused_token;
    } else {
        headers += "Content-Type: application/x-www-form-urlencoded\r\n";
        body = "token=" + walk.refused_token;
    }
    return web::test::Fetch(port, route.method, target, headers, body);
}

void WalkRefusal(const EndpointRoute& route, const HttpAnswer& answer) {
    // Each refusal kind fixes status and body: a failure is a 500, no answer is a 200 with an
    // empty body, and the three reply kinds are a 200 whose body is exactly RefusalReply(route)
    // and whose charset follows the reply form.
    switch (route.token.refusal) {
        case Refusal::kFailure: EXPECT_EQ(answer.status, 500) << answer.body; return;
        case Refusal::kNoAnswer:
            EXPECT_EQ(answer.status, 200);
            EXPECT_EQ(answer.body, "");
            return;
        case Refusal::kReply:
        case Refusal::kStatusReply:
        case Refusal::kCodedReply:
            EXPECT_EQ(answer.status, 200);
            EXPECT_EQ(answer.body, RefusalReply(route));
            EXPECT_EQ(HasCharSet(answer), route.reply.form != ReplyForm::kNoCharSet) << answer.Header("Content-Type");
            return;
    }
}

void WalkAnswer(const EndpointRoute& route, const HttpAnswer& answer) {
    EXPECT_NE(answer.status, 404) << answer.body;
    EXPECT_NE(answer.status, 405) << answer.body;
    // Only a 200 with a body has a form to check; any other answer passes once it is neither 404
    // nor 405, meaning the route was found.
    if (answer.status != 200 || answer.body.empty()) return;
    switch (route.reply.form) {
        case ReplyForm::kDone: {
            EXPECT_TRUE(HasCharSet(answer)) << answer.Header("Content-Type");
            // Parsing without exceptions gives a discarded value on bad JSON, which then fails
            // is_object instead of throwing out of the walk.
            const auto reply = nlohmann::json::parse(answer.body, nullptr, false);
            EXPECT_TRUE(reply.is_object() && reply.contains("message")) << answer.body;
            return;
        }
        case ReplyForm::kText:
        case ReplyForm::kSpooled:
        case ReplyForm::kTextOrNothing: EXPECT_TRUE(HasCharSet(answer)) << answer.Header("Content-Type"); return;
        case ReplyForm::kNoCharSet: EXPECT_FALSE(HasCharSet(answer)) << answer.Header("Content-Type"); return;
        case ReplyForm::kOwn: return;
    }
}

}  // namespace

void WalkRouteTable(const RouteTable& table, uint16_t port, const RouteWalk& walk) {
    // ASSERT returns from this function on an empty table, so no route is walked.
    ASSERT_FALSE(table.empty());
    for (const EndpointRoute& route : table) {
        const std::string path = ConcretePath(route.path);
        SCOPED_TRACE(std::string(route.method) + " " + walk.mount + path);

        // The other method finds the path but no route: 405.
        const std::string_view other = route.method == "GET" ? "POST" : "GET";
        // Skipped when another route serves the same filled path under the other method, since
        // then that route answers instead of a 405.
        if (!ServedUnder(table, other, path)) {
            const std::string headers = AcceptHeader(route.produces) + walk.headers;
            EXPECT_EQ(web::test::Fetch(port, other, walk.mount + path, headers).status, 405);
        }
        // A route that produces a type is found only by a caller that accepts it.
        if (!route.produces.empty()) {
            const std::string headers = "Accept: application/json\r\n" + walk.headers;
            EXPECT_EQ(web::test::Fetch(port, route.method, walk.mount + path, headers).status, 404);
        }

        // Routes whose token rule refuses some callers are checked only for the refusal; their
        // operation never runs, whether or not not_run lists them.
        if (!route.token.AnyCaller()) {
            WalkRefusal(route, RefusedCall(route, path, port, walk));
            continue;
        }
        // not_run is keyed by the route template, not by the filled path.
        if (walk.not_run.count(std::string(route.path)) != 0) continue;
        const std::string headers = AcceptHeader(route.produces) + walk.headers;
        WalkAnswer(route, web::test::Fetch(port, route.method, walk.mount + path, headers));
    }
    // Each not_run entry must be a template of the table, so a name that matches no route is
    // reported.
    for (const std::string& name : walk.not_run) {
        bool listed = false;
        for (const EndpointRoute& route : table) listed = listed || route.path == name;
        EXPECT_TRUE(listed) << "not a route of the table: " << name;
    }
}

}  // namespace zelto::test
