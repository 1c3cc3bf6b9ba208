// The employee app's route table through real HTTP: the HTML routes are found
// only with an "Accept" header that takes HTML.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/jobs/server.h"
#include "tests/services/support/route_table_walk.h"
#include "tests/services/jobs/jobs_test_support.h"

namespace zelto::test {
namespace {

using JobsRoutesTest = JobsTest;

TEST_F(JobsRoutesTest, NfeAnswersEmptyForAnyId) {
    // The id in the path is arbitrary, and the call carries no content type and an empty body, yet
    // a 200 with nothing in it is expected.
    const HttpAnswer answer = Post("/zelto/jobs/nfe/id/123", "", "");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "");
}

TEST_F(JobsRoutesTest, StartPageIsHtmlForABrowserOnly) {
    // The one-argument Get must find the page, so the Accept header it sends by default has to
    // take HTML.
    const HttpAnswer page = Get("/zelto/jobs/inicio");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.Header("Content-Type").rfind("text/html", 0), 0u) << page.Header("Content-Type");
    EXPECT_EQ(page.body.rfind("<html>", 0), 0u) << page.body;
    // An Accept of JSON only leaves the HTML route unmatched, so the server answers 404 rather
    // than some JSON refusal.
    EXPECT_EQ(Get("/zelto/jobs/inicio", "application/json").status, 404);
}

TEST_F(JobsRoutesTest, SamplePinsForTheMap) {
    // An empty Accept still reaches this route, so it is not one of the HTML-only routes.
    const HttpAnswer answer = Get("/zelto/jobs/getTestJson", "");
    ASSERT_EQ(answer.status, 200);
    const nlohmann::ordered_json pins = nlohmann::ordered_json::parse(answer.body);
    ASSERT_TRUE(pins.is_array());
    ASSERT_EQ(pins.size(), 3u);
    for (const auto& pin : pins) {
        SCOPED_TRACE(pin.dump());
        std::vector<std::string> keys;
        // ordered_json keeps members in reply order, so this checks their order as well as their
        // names.
        for (const auto& [key, value] : pin.items()) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"lat", "lng", "label", "draggable", "iconUrl", "battery", "photo",
                                                  "battery_level", "balance"}));
        EXPECT_TRUE(pin["lat"].is_number() && pin["lng"].is_number());
        EXPECT_TRUE(pin["label"].is_string() && pin["iconUrl"].is_string() && pin["battery"].is_string() &&
                    pin["photo"].is_string());
        EXPECT_EQ(pin["draggable"], true);
        EXPECT_EQ(pin["battery_level"].get<std::string>().back(), '%');
        // Each pin must carry exactly two orders; each order is checked only for having the four
        // keys, not for their types.
        ASSERT_EQ(pin["balance"].size(), 2u);
        for (const auto& order : pin["balance"])
            for (const char* key : {"order", "customer", "value", "doc"}) EXPECT_TRUE(order.contains(key)) << key;
    }
}

TEST_F(JobsRoutesTest, EveryRouteOfTheTableAnswers) {
    // Not run: the writes, and the picture export.
    WalkRouteTable(TFuncionarioRestServer::Table(), env->Port(),
                   {"/zelto/jobs/", "NO-SUCH-TOKEN", "",
                    {"controleentrega/put/", "updateempresasaque", "notificacao/getnotificacao",
                     "filaimpressaoetiqueta/delete/{empresa_id}", "controleentrega/get/{imei}/{romaneio}"}});
}

}  // namespace
}  // namespace zelto::test
