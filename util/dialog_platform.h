// The platform under the message dialog: fonts, screen, forms and the modal
// loop. A server has no desktop, so the default platform is headless: fixed
// font metrics and screen, and a modal loop that answers the dialog's default
// result at once (it never blocks a request). Tests install their own platform
// to drive the dialog's geometry and keys.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// Where a window stands on the screen, frame included.
struct WindowBounds {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const WindowBounds&) const = default;
};

struct Font {
    std::string name;
    int size = 0;  // points
};

struct FontMetrics {
    int average_char_width = 0;
    int text_height = 0;
};

// Results of a modal dialog; the numbers are the usual dialog-box ids.
enum class ModalResult : int {
    None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, Close = 8,
    Help = 9, All = 12, NoToAll = 13, YesToAll = 14,
};

enum class DialogType { Warning, Error, Information, Confirmation, Custom };

// In the order the dialog lays them out, left to right.
enum class DialogButton { Yes, No, Ok, Cancel, Abort, Retry, Ignore, All, NoToAll, YesToAll, Help, Close };

struct DialogButtonControl {
    DialogButton kind = DialogButton::Ok;
    std::string caption;
    ModalResult result = ModalResult::None;
    int left = 0, top = 0, width = 0, height = 0;
};

struct DialogLabel {
    std::string text;
    int left = 0, top = 0, width = 0, height = 0;
};

// A message dialog form as built for the platform to show.
struct DialogForm {
    std::string caption;
    DialogType type = DialogType::Custom;
    Font font;
    DialogLabel message;
    std::vector<DialogButtonControl> buttons;
    int focused_button = -1;  // index into buttons
    int client_width = 0, client_height = 0;
    WindowBounds bounds;      // the whole window, frame included
    ModalResult default_result = ModalResult::None;
    ModalResult modal_result = ModalResult::None;  // set when the dialog ends
    bool closed = false;
};

class DialogPlatform {
public:
    virtual ~DialogPlatform() = default;

    virtual FontMetrics Metrics(const Font& font) = 0;
    virtual int TextWidth(const Font& font, std::string_view text) = 0;
    // Size of the text word-wrapped at `max_width` pixels.
    virtual Size WrappedTextSize(const Font& font, std::string_view text, int max_width) = 0;
    // The whole screen, from (0, 0).
    virtual Rect Screen() = 0;
    // The screen without the task bar.
    virtual Rect WorkArea() = 0;
    virtual std::optional<Rect> MainFormBounds() = 0;
    virtual std::optional<Rect> ActiveFormBounds() = 0;
    // Window size minus client size for a dialog-style border.
    virtual Size FrameSize() = 0;
    // Size the platform gives dialog buttons when the dialog keeps its own.
    virtual Size StandardButtonSize() = 0;
    // A Tab key press on the dialog: the focus goes to the next button.
    virtual void SendTab(DialogForm& dialog);
    // Runs the dialog modally and answers its modal result.
    virtual ModalResult ShowModal(DialogForm& dialog) = 0;
};

// The platform of a machine without a desktop. Fonts measure
// `average_char_width` = 58% and `text_height` = 121.5% (rounded up) of the
// font's pixel size at 96 dots per inch, every character as wide as the
// average; the screen is 1920 x 1080 with a 40-pixel task bar at the bottom;
// no form of the application exists. ShowModal writes the dialog's caption
// and message to standard error (the service's journal) and answers the
// default result without waiting.
class HeadlessDialogPlatform : public DialogPlatform {
public:
    FontMetrics Metrics(const Font& font) override;
    int TextWidth(const Font& font, std::string_view text) override;
    Size WrappedTextSize(const Font& font, std::string_view text, int max_width) override;
    Rect Screen() override { return {0, 0, 1920, 1080}; }
    Rect WorkArea() override { return {0, 0, 1920, 1040}; }
    std::optional<Rect> MainFormBounds() override { return std::nullopt; }
    std::optional<Rect> ActiveFormBounds() override { return std::nullopt; }
    Size FrameSize() override { return {6, 29}; }
    Size StandardButtonSize() override { return {75, 25}; }
    ModalResult ShowModal(DialogForm& dialog) override;
};

// The platform the dialogs use; the headless one unless another was installed.
std::shared_ptr<DialogPlatform> CurrentDialogPlatform();
// Installs a platform; nullptr goes back to the headless one.
void SetDialogPlatform(std::shared_ptr<DialogPlatform> platform);

}  // namespace zelto
