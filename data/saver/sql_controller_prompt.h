// The one-line text prompt of the table controller's editing side (the
// justification of a soft delete). A server has no desktop, so the prompt
// answers its default text at once unless a desktop front end or a test has
// installed another.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zelto {

// Answers the text the user typed, or `default_text` when the prompt was cancelled.
using TextPrompt =
    std::function<std::string(std::string_view caption, std::string_view prompt, std::string_view default_text)>;

// Installs a prompt; an empty one goes back to the headless prompt.
void SetTextPrompt(TextPrompt prompt);
std::string AskText(std::string_view caption, std::string_view prompt, std::string_view default_text);

}  // namespace zelto
