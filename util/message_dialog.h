// The modal message dialog with Portuguese captions, and window placement.
// Everything here runs against the dialog platform (see dialog_platform.h);
// on a server without a desktop a dialog answers its default result at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/dialog_platform.h"

namespace zelto {

// Reference areas of PlaceWindow.
constexpr int kPlaceOnWorkArea = 1;
constexpr int kPlaceOnMainForm = 2;
constexpr int kPlaceOnActiveForm = 3;  // anything else: the whole screen

// Builds the dialog form: caption (by type when empty), "verdana" font of
// `font_size` points (12 when 0), the word-wrapped message, buttons with
// Portuguese captions, the focused default button and the layout. The window
// is not placed yet.
DialogForm BuildMessageDialog(DialogPlatform& platform, std::string_view message, std::string_view caption,
                              DialogType type, const std::vector<DialogButton>& buttons, int font_size,
                              ModalResult default_result);

// Builds the dialog, places it at `position` (1 to 9, see PlaceWindow) of
// the `reference` area, shows it modally and answers its modal result.
ModalResult ShowMessageDialog(std::string_view message, std::string_view caption, DialogType type,
                              const std::vector<DialogButton>& buttons, int font_size,
                              ModalResult default_result, int reference, int position);

// Information dialog with an OK button, centred on the work area.
void ShowInformation(std::string_view message, std::string_view caption = "");
// Yes/No dialog centred on the work area; true when Yes was chosen.
bool AskConfirmation(std::string_view message, std::string_view caption = "");

// Where a window of `window` size goes at `position` of `reference`:
// 2 top centre, 3 top right, 4 middle left, 5 centre, 6 middle right,
// 7 bottom left, 8 bottom centre, 9 bottom right, anything else top left.
// A window that would cross the bottom (right) edge of the screen is put
// against the reference's bottom (right) edge; negative coordinates become 0.
WindowBounds PlaceWindowIn(Size window, const Rect& reference, Size screen, int position);

// Moves the window to `position` of the reference area (kPlaceOn... values;
// a form that does not exist, or any other value, means the whole screen),
// without resizing it.
void PlaceWindow(WindowBounds& window, int reference, int position);
void PlaceWindow(DialogPlatform& platform, WindowBounds& window, int reference, int position);

// Key handling of the dialog.
struct TEventActions {
    static constexpr uint16_t kBackspace = 8, kTab = 9, kEnter = 13, kEscape = 27, kDelete = 46;
    // Esc and Delete close the dialog (its result is Cancel); Backspace sets
    // the result to Cancel; Enter is left to the focused button; any other
    // key moves the focus to the next button, as a Tab press does.
    static void FormKeyDown(DialogPlatform& platform, DialogForm& dialog, uint16_t key);
};

}  // namespace zelto
