/*
 * Implements the shared Tab handling, the headless platform's text measuring and modal answer, and
 * the process-wide platform slot. Every headless measure comes from one pixel size per font, so
 * TextWidth and WrappedTextSize agree with Metrics.
 */
#include "util/dialog_platform.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "util/text.h"

namespace zelto {

namespace {

// Guards installed_platform, which any thread may read or replace through the two functions at the
// bottom.
std::mutex platform_mutex;
std::shared_ptr<DialogPlatform> installed_platform;

// Points to pixels at 96 per inch, truncated: a 9-point font gives 9 * 96 / 72 = 12 pixels.
int PixelSize(const Font& font) { return font.size * 96 / 72; }

}  // namespace

void DialogPlatform::SendTab(DialogForm& dialog) {
    if (dialog.buttons.empty()) return;
    int count = static_cast<int>(dialog.buttons.size());
    // From no focus the first button gets it; otherwise focus wraps, so with 3 buttons focus 2
    // goes back to 0.
    dialog.focused_button = dialog.focused_button < 0 ? 0 : (dialog.focused_button + 1) % count;
}

FontMetrics HeadlessDialogPlatform::Metrics(const Font& font) {
    int pixels = PixelSize(font);
    // For 12 pixels: width 12 * 58 / 100 = 6, height (14580 + 999) / 1000 = 15.
    return {pixels * 58 / 100, (pixels * 1215 + 999) / 1000};
}

int HeadlessDialogPlatform::TextWidth(const Font& font, std::string_view text) {
    return static_cast<int>(Utf8Length(text)) * Metrics(font).average_char_width;
}

Size HeadlessDialogPlatform::WrappedTextSize(const Font& font, std::string_view text, int max_width) {
    FontMetrics m = Metrics(font);
    // Line capacity in characters, never below one: width 6 and 100 pixels give 16 characters.
    size_t max_chars = m.average_char_width > 0 ? static_cast<size_t>(std::max(1, max_width / m.average_char_width)) : 1;
    size_t widest = 0, lines = 0;
    // Greedy word wrap; a word longer than a line keeps a line of its own.
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string_view paragraph = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // An empty paragraph still counts as one line of width 0.
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        size_t line = 0;
        bool line_open = false;
        size_t pos = 0;
        while (pos <= paragraph.size()) {
            size_t space = paragraph.find(' ', pos);
            std::string_view word = paragraph.substr(pos, space == std::string_view::npos ? std::string_view::npos : space - pos);
            size_t w = Utf8Length(word);
            if (!line_open) {
                line = w;
                line_open = true;
            } else if (line + 1 + w <= max_chars) {
                // Two spaces in a row make an empty word that still costs its separator. With 5
                // characters, "aaa bbb" needs 3 + 1 + 3 = 7, so "bbb" opens a second line.
                line += 1 + w;
            } else {
                widest = std::max(widest, line);
                ++lines;
                line = w;
            }
            if (space == std::string_view::npos) break;
            pos = space + 1;
        }
        widest = std::max(widest, line);
        ++lines;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return {static_cast<int>(widest) * m.average_char_width, static_cast<int>(lines) * m.text_height};
}

ModalResult HeadlessDialogPlatform::ShowModal(DialogForm& dialog) {
    std::fprintf(stderr, "%s: %s\n", dialog.caption.c_str(), dialog.message.text.c_str());
    dialog.modal_result = dialog.default_result;
    dialog.closed = true;
    return dialog.modal_result;
}

std::shared_ptr<DialogPlatform> CurrentDialogPlatform() {
    std::lock_guard lock(platform_mutex);
    // Created on first use and again after SetDialogPlatform(nullptr); the copy returned keeps its
    // platform alive even if another is installed meanwhile.
    if (!installed_platform) installed_platform = std::make_shared<HeadlessDialogPlatform>();
    return installed_platform;
}

void SetDialogPlatform(std::shared_ptr<DialogPlatform> platform) {
    std::lock_guard lock(platform_mutex);
    installed_platform = std::move(platform);
}

}  // namespace zelto
