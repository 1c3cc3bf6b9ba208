// Route keys, template matching and placeholders of the REST route table.
#include "web/rest_route.h"

#include <gtest/gtest.h>

#include "web/web_exception.h"

namespace zelto::web {
namespace {

// A template is compared to a path with case included, and the slashes must line up exactly; a
// placeholder takes any text without a "/", the empty text too.
TEST(RestRoute, TemplateMatching) {
    struct {
        const char* tmpl;
        const char* path;
        bool matches;
    } cases[] = {
        {"mesas", "mesas", true},
        {"mesas", "Mesas", false},  // case included
        {"mesas", "mesas/", false},
        {"pessoa/{id}", "pessoa/12", true},
        {"pessoa/{id}", "pessoa/", true},  // a placeholder matches the empty text
        {"pessoa/{id}", "pessoa/12/x", false},
        {"pessoa/{id}", "Pessoa/12", false},
        {"produtocodigo/{codigo}/", "produtocodigo/123/", true},
        {"produtocodigo/{codigo}/", "produtocodigo/123", false},
        {"produtocodigo/{codigo}", "produtocodigo/123", true},
        {"produtocodigo/{codigo}", "produtocodigo/123/", false},
        {"produtocodigo/{codigo}/", "produtocodigo//", true},
        {"{a}/{b}", "x/y", true},
        {"", "", true},
        {"", "x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrsCriteriaComparer::PathMatches(c.tmpl, c.path), c.matches) << c.tmpl << " ~ " << c.path;
}

// PathParams adds one pair per placeholder name found in the template.
TEST(RestRoute, PlaceholdersBecomeParameters) {
    using Params = std::vector<std::pair<std::string, std::string>>;
    struct {
        const char* tmpl;
        const char* path;
        Params expected;
    } cases[] = {
        {"pessoa/{id}", "pessoa/12", {{"id", "12"}}},
        {"produtocodigo/{codigo}/", "produtocodigo//", {}},
        {"{a}/x/{b}", "1/x/2", {{"a", "1"}, {"b", "2"}}},
        {"{a}/{a}", "1/2", {{"a", "2"}}},  // the later placeholder of one name wins
        {"{a}/{a}", "1/", {{"a", "1"}}},   // an empty value is left out
        {"mesas", "mesas", {}},
    };
    for (const auto& c : cases) {
        Params params;
        // params starts empty, so the expected list is exactly what PathParams adds.
        TrsCriteriaComparer::PathParams(c.tmpl, c.path, params);
        EXPECT_EQ(params, c.expected) << c.tmpl;
    }
}

TEST(RestRoute, KeysNormaliseTemplates) {
    // Placeholders become "{p}" and a trailing "/" is added, so the names of the placeholders drop
    // out of the key.
    EXPECT_EQ(TrsCriteriaComparer::NormalisedPath("pessoa/{id}"), "pessoa/{p}/");
    // Equal compares the normalised paths and the two type fields; a trailing slash or a different
    // produced type gives a different key.
    EXPECT_TRUE(TrsCriteriaComparer::Equal({"pessoa/{id}", "", ""}, {"pessoa/{codigo}", "", ""}));
    EXPECT_FALSE(TrsCriteriaComparer::Equal({"pessoa/{id}", "", ""}, {"pessoa/{id}/", "", ""}));
    EXPECT_FALSE(TrsCriteriaComparer::Equal({"pessoa/{id}", "text/html", ""}, {"pessoa/{id}", "", ""}));
    EXPECT_EQ(TrsCriteriaComparer::Hash({"a/b/c", "", ""}), 2u);
}

// A key may repeat across methods but not within one method.
TEST(RestRoute, DuplicateKeysFailPerMethod) {
    TrsConfiguration config;
    // Each AddMapping takes the path set since the previous route, so SetPath comes before every
    // mapping.
    config.SetPath("a/{x}");
    config.AddMapping("GET", nullptr);
    config.SetPath("a/{x}");
    config.AddMapping("POST", nullptr);  // another method: accepted
    // "a/{y}" normalises like "a/{x}", so this GET is a duplicate; the message shows the template
    // that was just set.
    config.SetPath("a/{y}");
    try {
        config.AddMapping("GET", nullptr);
        FAIL() << "no failure";
    } catch (const DuplicateMappingException& e) {
        EXPECT_STREQ(e.what(), "Duplicate mapping for a/{y}");
    }
    config.SetPath("a/{y}");
    // The produced type belongs only to the next mapping, and it gives that mapping a key distinct
    // from the earlier GET.
    config.SetNextProduces("text/html");
    config.AddMapping("GET", nullptr);  // another produced type: another key
    EXPECT_EQ(config.MethodMappings("GET").Count(), 2u);
}

TEST(RestRoute, AcceptAndContentTypeRules) {
    TrsConfiguration config;
    config.SetPath("pessoa/{id}");
    config.SetNextProduces("text/html");
    config.AddMapping("GET", nullptr);
    config.SetPath("upload");
    config.SetNextConsumes("application/json");
    config.AddMapping("POST", nullptr);
    config.SetPath("plain");  // produced type was for the previous route only
    config.AddMapping("GET", nullptr);

    const auto& get = config.MethodMappings("GET");
    EXPECT_NE(get.FindMatch(RequestKey("pessoa/12", "", "text/html,application/xhtml+xml")), nullptr);
    EXPECT_EQ(get.FindMatch(RequestKey("pessoa/12", "", "*/*")), nullptr);
    EXPECT_EQ(get.FindMatch(RequestKey("pessoa/12", "", "")), nullptr);
    EXPECT_EQ(get.FindMatch(RequestKey("pessoa/12", "", "TEXT/HTML")), nullptr);  // case included
    // A route with no produced type matches an empty Accept.
    EXPECT_NE(get.FindMatch(RequestKey("plain", "", "")), nullptr);
    const auto& post = config.MethodMappings("POST");
    EXPECT_NE(post.FindMatch(RequestKey("upload", "application/json", "")), nullptr);
    // Content-Type is compared as a whole, so a charset parameter stops the match.
    EXPECT_EQ(post.FindMatch(RequestKey("upload", "application/json; charset=utf-8", "")), nullptr);
    // HasMatch looks across the tables of every method.
    EXPECT_TRUE(config.HasMatch(RequestKey("upload", "application/json", "")));
    EXPECT_FALSE(config.HasMatch(RequestKey("nothing", "", "")));
}

TEST(RestRoute, MethodsAndBasePath) {
    TrsConfiguration config;
    // Each known method starts with an empty table.
    for (auto m : TrsConfiguration::kMethods) EXPECT_EQ(config.MethodMappings(m).Count(), 0u);
    // Method names are matched with case included; unknown ones throw with the name in quotes,
    // under the class name "Exception".
    for (const char* bad : {"TRACE", "get", "CONNECT", ""}) {
        try {
            config.MethodMappings(bad);
            FAIL() << bad;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Unknown method \"") + bad + "\"");
            EXPECT_EQ(ExceptionClassName(e), "Exception");
        }
    }
    // "/api" serves as the base path here; routes under it are matched without the leading slash,
    // as "api/x".
    config.SetPath("/api");
    config.SetPath("x");
    config.AddMapping("GET", nullptr);
    config.AddMapping("GET", nullptr);  // no Path since the last route: the base path alone
    EXPECT_NE(config.MethodMappings("GET").FindMatch(RequestKey("api/x", "", "")), nullptr);
    EXPECT_NE(config.MethodMappings("GET").FindMatch(RequestKey("api", "", "")), nullptr);
}

}  // namespace
}  // namespace zelto::web
