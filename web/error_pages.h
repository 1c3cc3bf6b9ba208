// The framework's own answer pages. Clients and the stores' monitoring match
// these texts, so they are fixed to the byte. Every text here is UTF-8; the
// response encodes it in the character set it is sent in.
#pragma once

#include <string>
#include <string_view>

namespace zelto::web {

// Name and version of the web framework, in the footer of the component failure page.
inline constexpr std::string_view kFrameworkNameAndVersion = "Zelto Web Framework 1.0";

// The context list's answer when no context took the request: "<html> 404 Not Found</html>".
std::string ContextListPage(int status, std::string_view reason);

// The REST base's answer: "<html><body><h1>%d %s</h1><p>%s</p></body></html>".
// The text carries outside input (the request's path, failure messages), so
// its "<", ">" and "&" go in as character references: a crafted link cannot
// put markup into the page. Every other character goes in as it is.
std::string RouteErrorPage(int status, std::string_view reason, std::string_view text);

// The page of a failure raised in a component's Service: component class,
// failure class and message (escaped like the text above); lines end with LF,
// none after "</html>".
// "<", ">" and "&" as character references.
void AppendHtmlText(std::string& out, std::string_view text);

std::string ComponentFailurePage(std::string_view component_class, std::string_view failure_class,
                                 std::string_view message);

}  // namespace zelto::web
