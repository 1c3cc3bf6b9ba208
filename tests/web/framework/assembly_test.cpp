// Assembling the framework without traffic: life cycle rules, context names,
// configuration keys, path specs and their precedence, mounting failures.
#include <gtest/gtest.h>

#include <stdexcept>

#include "web/app_context.h"
#include "web/context.h"
#include "web/error_pages.h"
#include "web/life_cycle.h"
#include "web/path_map.h"
#include "web/web_exception.h"

namespace zelto::web {
namespace {

// Counts each call into the two life-cycle hooks, failed calls included, and can throw on demand
// so tests can see which changes of state reach the hooks.
class CountingLifeCycle : public TLifeCycle {
public:
    // Raised before the optional throw, so a start that fails still counts.
    int starts = 0;
    int stops = 0;
    // When set, the matching hook throws after counting; the tests expect TLifeCycle to absorb the
    // exception.
    bool fail_start = false;
    bool fail_stop = false;

protected:
    void DoStart() override {
        ++starts;
        if (fail_start) throw std::runtime_error("cannot start");
    }
    void DoStop() override {
        ++stops;
        if (fail_stop) throw std::runtime_error("cannot stop");
    }
};

// Start and Stop call the hooks only on a real change of state: repeating either call leaves its
// counter at 1.
TEST(LifeCycle, StartAndStopActOncePerChangeOfState) {
    CountingLifeCycle object;
    EXPECT_TRUE(object.IsStopped());
    EXPECT_FALSE(object.IsStarted());
    object.Stop();  // never started: nothing happens
    EXPECT_EQ(object.stops, 0);
    object.Start();
    object.Start();
    EXPECT_EQ(object.starts, 1);
    EXPECT_TRUE(object.IsStarted());
    EXPECT_FALSE(object.IsStopped());
    object.Stop();
    object.Stop();
    EXPECT_EQ(object.stops, 1);
    EXPECT_TRUE(object.IsStopped());
}

// A hook that throws leaves the object in its earlier state: a failed start stays stopped, a
// failed stop stays started.
TEST(LifeCycle, FailuresAreSwallowedAndKeepTheState) {
    CountingLifeCycle object;
    object.fail_start = true;
    EXPECT_NO_THROW(object.Start());
    EXPECT_TRUE(object.IsStopped());
    object.fail_start = false;
    object.Start();
    EXPECT_TRUE(object.IsStarted());
    object.fail_stop = true;
    EXPECT_NO_THROW(object.Stop());
    // Stop returned normally, yet IsStarted still holds, so the state must be checked to learn
    // that stopping failed.
    EXPECT_TRUE(object.IsStarted());
}

TEST(Context, NameValidation) {
    // The empty name and the punctuation marks listed here are all accepted.
    for (const char* good : {"zelto", "a.b-c_1", "", "!$%&'()*+,-.:;=@_~", "Zelto9"})
        EXPECT_NO_THROW(TContext{good}) << good;
    // Each of these holds a space, a tab, one of the listed delimiters or bytes above 0x7F, and
    // the constructor must throw EWebComponentException.
    for (const char* bad : {"my context", "a/b", "a\\b", "a\"b", "a#b", "<a>", "a?b", "[a]", "{a}", "a^b", "a`b",
                            "a|b", "a\tb", "caf\xC3\xA9"}) {
        try {
            TContext context{bad};
            ADD_FAILURE() << bad;
        } catch (const EWebComponentException& e) {
            // The message quotes the rejected name exactly as it was given.
            EXPECT_EQ(std::string(e.what()), std::string("Invalid context name \"") + bad + "\"");
        }
    }
}

TEST(Context, ConfigurationKeysAndCopies) {
    TContextConfig config;
    config.Add("a", "1");
    try {
        // A second Add under an existing key throws, and the first value is kept, as the next
        // check shows.
        config.Add("a", "2");
        FAIL();
    } catch (const EWebComponentException& e) {
        EXPECT_STREQ(e.what(), "Duplicate key a in configuration");
    }
    EXPECT_EQ(config.GetInitParameter("a"), "1");
    // An unknown key yields the empty string, not an exception.
    EXPECT_EQ(config.GetInitParameter("missing"), "");
    TContext context("zelto");
    // After Init the context answers from the given configuration: both its values and the list of
    // its keys.
    context.Init(config);
    EXPECT_EQ(context.GetInitParameter("a"), "1");
    EXPECT_EQ(context.GetInitParameterNames(), std::vector<std::string>{"a"});
}

TEST(PathMap, SpecKinds) {
    struct {
        const char* spec;
        TSpecType type;
    } cases[] = {
        {"/", TSpecType::stDefault},          {"/index.html", TSpecType::stExact},
        {"/core", TSpecType::stExact},        {"/core/*", TSpecType::stPrefix},
        {"/*", TSpecType::stPrefix},          {"/a/b/*", TSpecType::stPrefix},
        {"*.jpg", TSpecType::stSuffix},       {"*.", TSpecType::stSuffix},
        {"*.a/b", TSpecType::stUnknown},      {"/a*b", TSpecType::stUnknown},
        {"/a/*/b/*", TSpecType::stUnknown},   {"core/*", TSpecType::stUnknown},
        {"", TSpecType::stUnknown},           {"*", TSpecType::stUnknown},
        {"/core*", TSpecType::stUnknown},
    };
    for (const auto& c : cases) EXPECT_EQ(TPathMap::GetSpecType(c.spec), c.type) << c.spec;
}

// These three components differ only in kClassName; SameName reuses Plain's name so that the
// mounting test can add a distinct class under a name that is already taken.
class Plain : public TWebComponent {
public:
    static constexpr const char* kClassName = "TPlain";
};
class Other : public TWebComponent {
public:
    static constexpr const char* kClassName = "TOther";
};
class SameName : public TWebComponent {
public:
    static constexpr const char* kClassName = "TPlain";
};

// A path gets the matches of the highest step that answers: exact, then the prefixes, then the
// suffix, then the default.
TEST(PathMap, PrecedenceExactPrefixSuffixDefault) {
    TPathMap map;
    TWebComponentHolder exact(ComponentClass<Plain>()), core(ComponentClass<Plain>()),
        core_sub(ComponentClass<Plain>()), jpg(ComponentClass<Plain>()), root(ComponentClass<Plain>());
    // Specs are added default first and exact last, so the results below do not depend on the
    // order of adding.
    map.AddPathSpec("/", &root);
    map.AddPathSpec("*.jpg", &jpg);
    map.AddPathSpec("/core/*", &core);
    map.AddPathSpec("/core/sub/*", &core_sub);
    map.AddPathSpec("/core/x.jpg", &exact);
    using M = std::vector<TPathMap::Match>;
    EXPECT_EQ(map.GetMatches("/core/x.jpg"), (M{{"/core/x.jpg", &exact}}));
    EXPECT_EQ(map.GetMatches("/core/X.jpg"), (M{{"/core/*", &core}}));  // exact compares case included
    // Both prefixes match, and the longer one comes first.
    EXPECT_EQ(map.GetMatches("/core/sub/y"), (M{{"/core/sub/*", &core_sub}, {"/core/*", &core}}));
    EXPECT_EQ(map.GetMatches("/core"), (M{{"/", &root}}));  // no slash after the prefix
    EXPECT_EQ(map.GetMatches("/img/5.jpg"), (M{{"*.jpg", &jpg}}));
    // The suffix comparison includes case, so "5.JPG" falls through to the default.
    EXPECT_EQ(map.GetMatches("/img/5.JPG"), (M{{"/", &root}}));
    EXPECT_EQ(map.GetMatches("/index.html"), (M{{"/", &root}}));

    // Only started holders answer, and a lower step is not tried when the
    // components of a higher one are stopped.
    EXPECT_EQ(map.FindMatchingHolder("/core/sub/y"), nullptr);
    EXPECT_THROW(map.CheckExists("/CORE/*"), EWebComponentException);
}

// Each failing Add below must throw without changing the mappings already held.
TEST(Mounting, FailuresLeaveTheContextAsItWas) {
    TWebAppContext context("zelto", true);
    context.Add<Plain>("/");
    context.Add<Plain>("/plain/*");  // the same class under a further spec: one holder
    // Adding a registered class again appends its spec to the existing holder instead of making a
    // new one; the specs keep the order in which they were added.
    EXPECT_EQ(context.WebComponentHandler().Mappings().size(), 1u);
    EXPECT_EQ(context.WebComponentHandler().Mappings()[0].FPathSpecs, (std::vector<std::string>{"/", "/plain/*"}));

    // Runs one Add, records a test failure if it returns, and otherwise compares the thrown
    // message.
    auto expect_failure = [&](auto&& add, const std::string& message) {
        try {
            add();
            ADD_FAILURE() << message;
        } catch (const EWebComponentException& e) {
            EXPECT_EQ(e.what(), message);
        }
    };
    expect_failure([&] { context.Add<Other>("/PLAIN/*"); }, "Mapping key exists");
    expect_failure([&] { context.Add<Other>("other/*"); }, "Invalid mapping \"other/*\" for Web Component \"TOther\"");
    // A different class with the same kClassName is refused even under a free spec.
    expect_failure([&] { context.Add<SameName>("/same/*"); },
                   "The Web Component \"TPlain\" can not be added because class \"TPlain\" is already registered "
                   "with the same name");
    // The context still accepts a valid Add after the three failures, and only one more holder
    // appears.
    context.Add<Other>("/other/*");
    EXPECT_EQ(context.WebComponentHandler().Mappings().size(), 2u);
    EXPECT_EQ(context.WebComponentHandler().PathMap().GetMatches("/same/x").size(), 1u);  // only "/"
}

TEST(ErrorPages, Texts) {
    EXPECT_EQ(ContextListPage(404, "Not Found"), "<html> 404 Not Found</html>");
    EXPECT_EQ(RouteErrorPage(405, "Method not allowed", "This resource does not support \"POST\" requests"),
              "<html><body><h1>405 Method not allowed</h1><p>This resource does not support \"POST\" requests</p>"
              "</body></html>");
    // The detail is escaped for <, > and &, while the double quote and other characters pass
    // through unchanged.
    EXPECT_EQ(RouteErrorPage(404, "Not Found", "a<b>&c\"d*zelto"),
              "<html><body><h1>404 Not Found</h1><p>a&lt;b&gt;&amp;c\"d*zelto</p></body></html>");
    // The message is embedded verbatim, inner quotes included, both in the heading and in the
    // paragraph.
    EXPECT_EQ(ComponentFailurePage("TCoreServer", "Exception", "Unknown method \"TRACE\""),
              "<!DOCTYPE html>\n<html>\n  <head>\n    <title>500 Internal Error</title>\n  </head>\n  <body>\n"
              "    <h1>TCoreServer caused Exception</h1>\n"
              "    <h2>Exception message: Unknown method \"TRACE\"</h2>\n"
              "    <p>Execution of method TCoreServer.Service caused an exception of type \"Exception\". The exception "
              "message was \"Unknown method \"TRACE\"\".</p>\n"
              "    <hr />\n    <p><small>Zelto Web Framework 1.0</small></p>\n  </body>\n</html>");
}

}  // namespace
}  // namespace zelto::web
