/*
 * Builds and shows modal message dialogs through a DialogPlatform. BuildMessageDialog lays out the
 * caption, the wrapped message and the buttons from the platform's font metrics. PlaceWindow and
 * PlaceWindowIn then position the finished bounds inside a reference rectangle. ShowMessageDialog
 * runs these steps in that order and hands the form to the platform's ShowModal, with
 * ShowInformation and AskConfirmation as fixed presets on top of it. TEventActions::FormKeyDown
 * turns key presses into the form's result and closed flag.
 */
#include "util/message_dialog.h"

#include <algorithm>

namespace zelto {

namespace {

// A button's caption, where "&" marks the accelerator letter, paired with the result the dialog
// returns when that button is pressed.
struct ButtonText {
    const char* caption;
    ModalResult result;
};

// Captions in Portuguese; the OK button and the buttons without a translation
// keep the platform's own caption.
ButtonText TextOf(DialogButton kind) {
    // The Help button answers ModalResult::None, so pressing it gives no result. A value outside
    // the enum gets an empty caption and None.
    switch (kind) {
        case DialogButton::Yes: return {"&Sim", ModalResult::Yes};
        case DialogButton::No: return {"&Não", ModalResult::No};
        case DialogButton::Ok: return {"OK", ModalResult::Ok};
        case DialogButton::Cancel: return {"&Cancelar", ModalResult::Cancel};
        case DialogButton::Abort: return {"&Abortar", ModalResult::Abort};
        case DialogButton::Retry: return {"&Repetir", ModalResult::Retry};
        case DialogButton::Ignore: return {"&Ignorar", ModalResult::Ignore};
        case DialogButton::All: return {"&Todos", ModalResult::All};
        case DialogButton::NoToAll: return {"N&o to All", ModalResult::NoToAll};
        case DialogButton::YesToAll: return {"Yes to &All", ModalResult::YesToAll};
        case DialogButton::Help: return {"A&juda", ModalResult::None};
        case DialogButton::Close: return {"&Close", ModalResult::Close};
    }
    return {"", ModalResult::None};
}

// Custom and any unlisted type give an empty caption.
std::string CaptionOf(DialogType type) {
    switch (type) {
        case DialogType::Confirmation: return "Confirmação";
        case DialogType::Warning: return "Aviso";
        case DialogType::Error: return "Erro";
        case DialogType::Information: return "Informação";
        case DialogType::Custom: break;
    }
    return {};
}

}  // namespace

DialogForm BuildMessageDialog(DialogPlatform& platform, std::string_view message, std::string_view caption,
                              DialogType type, const std::vector<DialogButton>& buttons, int font_size,
                              ModalResult default_result) {
    DialogForm dialog;
    dialog.type = type;
    // An empty caption falls back to the type's caption, so a Custom dialog without a caption
    // stays untitled.
    dialog.caption = caption.empty() ? CaptionOf(type) : std::string(caption);
    // A font size of 0 means the default size of 12.
    dialog.font = {"verdana", font_size == 0 ? 12 : font_size};
    dialog.default_result = default_result;

    FontMetrics metrics = platform.Metrics(dialog.font);
    // u sets the spacing and margins below; h sets the button height when the font is large.
    const int u = metrics.average_char_width;
    const int h = metrics.text_height;

    dialog.message.text = std::string(message);
    dialog.message.left = 65;
    dialog.message.top = 8;
    // The message wraps at half the screen width, and its measured size becomes the label's size.
    Size text = platform.WrappedTextSize(dialog.font, message, platform.Screen().Width() / 2);
    dialog.message.width = text.width;
    dialog.message.height = text.height;

    // The button set: each kind once, in the platform's order.
    std::vector<DialogButton> kinds = buttons;
    // Sorting brings equal kinds next to each other so unique can drop the repeats. A list naming
    // No twice therefore gets a single No button.
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());

    Size standard = platform.StandardButtonSize();
    const int top = dialog.message.top + dialog.message.height + 25;
    for (DialogButton kind : kinds) {
        ButtonText t = TextOf(kind);
        DialogButtonControl b;
        b.kind = kind;
        b.caption = t.caption;
        b.result = t.result;
        b.top = top;
        b.width = standard.width;
        b.height = standard.height;
        // Above size 10 every button gets one shared size. The height is max(25, 1.5h - 5), so h =
        // 16 gives 25 and h = 24 gives 31. The width is the width of "ACANCELAR" plus 5.
        if (dialog.font.size > 10) {
            b.height = std::max(25, h * 150 / 100 - 5);
            b.width = platform.TextWidth(dialog.font, "ACANCELAR") + 5;
        }
        // The first button whose result equals default_result takes the focus. If none matches,
        // the line after the loop focuses the first button.
        if (b.result == default_result && dialog.focused_button < 0)
            dialog.focused_button = static_cast<int>(dialog.buttons.size());
        dialog.buttons.push_back(std::move(b));
    }
    if (dialog.focused_button < 0 && !dialog.buttons.empty()) dialog.focused_button = 0;

    // One button gap is 1.25 average character widths (u = 8 gives 10).
    const int spacing = u * 5 / 4;
    int sum = 0;
    for (const auto& b : dialog.buttons) sum += b.width;
    // Example with two 75-wide buttons and u = 8: sum = 150, so the buttons need 150 + 20 + 32 =
    // 202. The row then starts at (202 - 170) / 2 = 16, which puts the buttons at 16 and 101.
    dialog.client_width =
        std::max(dialog.message.left + dialog.message.width + 3 * u, sum + 2 * spacing + 4 * u);
    if (dialog.buttons.size() == 1) {
        dialog.buttons[0].left = (dialog.client_width - dialog.buttons[0].width) / 2;
    } else if (!dialog.buttons.empty()) {
        int left = (dialog.client_width - (sum + 2 * spacing)) / 2;
        for (auto& b : dialog.buttons) {
            b.left = left;
            left += b.width + spacing;
        }
    }
    // The client area ends 15 below the button row, or 15 below where that row would be when there
    // are no buttons.
    dialog.client_height = dialog.buttons.empty() ? top + 15 : dialog.buttons.back().top + dialog.buttons.back().height + 15;

    // The frame turns the client size into outer bounds; left and top are set later by
    // PlaceWindow.
    Size frame = platform.FrameSize();
    dialog.bounds.width = dialog.client_width + frame.width;
    dialog.bounds.height = dialog.client_height + frame.height;
    return dialog;
}

ModalResult ShowMessageDialog(std::string_view message, std::string_view caption, DialogType type,
                              const std::vector<DialogButton>& buttons, int font_size,
                              ModalResult default_result, int reference, int position) {
    std::shared_ptr<DialogPlatform> platform = CurrentDialogPlatform();
    DialogForm dialog = BuildMessageDialog(*platform, message, caption, type, buttons, font_size, default_result);
    // Placement comes after layout because it needs the finished window size.
    PlaceWindow(*platform, dialog.bounds, reference, position);
    return platform->ShowModal(dialog);
}

void ShowInformation(std::string_view message, std::string_view caption) {
    // Position 5 centres the dialog on the work area.
    ShowMessageDialog(message, caption, DialogType::Information, {DialogButton::Ok}, 0, ModalResult::Ok,
                      kPlaceOnWorkArea, 5);
}

bool AskConfirmation(std::string_view message, std::string_view caption) {
    return ShowMessageDialog(message, caption, DialogType::Confirmation, {DialogButton::Yes, DialogButton::No}, 0,
                             ModalResult::Ok, kPlaceOnWorkArea, 5) == ModalResult::Yes;
}

// Positions 2 to 9 place the window on a 3 x 3 grid of the rectangle, counted row by row; 1 and
// any other value leave it at the top left. Example: a 300 x 200 window at position 5 in a 1024 x
// 768 rectangle at the origin lands at 362, 284. A window that would pass the screen's bottom or
// right edge is aligned to the rectangle's bottom or right edge instead. The result never goes
// below 0.
WindowBounds PlaceWindowIn(Size window, const Rect& r, Size screen, int position) {
    const int w = window.width, t = window.height;
    const int centre_left = r.left + (r.Width() - w) / 2;
    const int middle_top = r.top + (r.Height() - t) / 2;
    int left = r.left, top = r.top;
    switch (position) {
        case 2: left = centre_left; break;
        case 3: left = r.right - w; break;
        case 4: top = middle_top; break;
        case 5: left = centre_left; top = middle_top; break;
        case 6: left = r.right - w; top = middle_top; break;
        case 7: top = r.bottom - t; break;
        case 8: left = centre_left; top = r.bottom - t; break;
        case 9: left = r.right - w; top = r.bottom - t; break;
        default: break;
    }
    if (top + t > screen.height) top = r.bottom - t;
    if (left + w > screen.width) left = r.right - w;
    return {std::max(left, 0), std::max(top, 0), w, t};
}

void PlaceWindow(DialogPlatform& platform, WindowBounds& window, int reference, int position) {
    Rect screen = platform.Screen();
    std::optional<Rect> area;
    // Any other reference leaves area empty, so the whole screen serves as the reference.
    if (reference == kPlaceOnWorkArea) area = platform.WorkArea();
    else if (reference == kPlaceOnMainForm) area = platform.MainFormBounds();
    else if (reference == kPlaceOnActiveForm) area = platform.ActiveFormBounds();
    WindowBounds placed = PlaceWindowIn({window.width, window.height}, area.value_or(screen),
                                        {screen.Width(), screen.Height()}, position);
    // Only the position changes; the width and height are kept.
    window.left = placed.left;
    window.top = placed.top;
}

void PlaceWindow(WindowBounds& window, int reference, int position) {
    PlaceWindow(*CurrentDialogPlatform(), window, reference, position);
}

// Escape and Delete answer Cancel and close the form. Backspace sets Cancel but leaves the form
// open. Enter does nothing here, and any other key makes the platform send a tab to the form.
void TEventActions::FormKeyDown(DialogPlatform& platform, DialogForm& dialog, uint16_t key) {
    switch (key) {
        case kEscape:
        case kDelete:
            dialog.modal_result = ModalResult::Cancel;  // closing a modal form answers Cancel
            dialog.closed = true;
            break;
        case kBackspace:
            dialog.modal_result = ModalResult::Cancel;
            break;
        case kEnter:
            break;
        default:
            platform.SendTab(dialog);
            break;
    }
}

}  // namespace zelto
