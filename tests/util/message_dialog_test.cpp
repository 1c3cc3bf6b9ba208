/*
 * Tests the message dialog. BuildMessageDialog lays a dialog out from font metrics, PlaceWindowIn
 * and PlaceWindow position windows, TEventActions::FormKeyDown handles keys, and the modal helpers
 * run through a platform set with SetDialogPlatform. HeadlessDialogPlatform's fixed metrics are
 * checked as well. FakePlatform measures text predictably, reports a 1000x800 screen with a
 * 760-high work area, and holds optional main and active form rectangles. It also keeps a scripted
 * key list that ShowModal replays, and records the last form shown.
 */
#include "util/message_dialog.h"

#include <gtest/gtest.h>

#include "util/text.h"

namespace zelto {
namespace {

// A desktop of known size with simple font metrics (u = 2/3 and h = 4/3 of the
// point size), forms that may or may not exist, and a scripted user.
class FakePlatform : public DialogPlatform {
public:
    // Integer division gives u = 8, h = 16 at 12 points, 6 and 12 at 9 points, and 16 and 32 at 24
    // points. The expectations for font size 0 match 12 points.
    FontMetrics Metrics(const Font& font) override { return {font.size * 2 / 3, font.size * 4 / 3}; }
    int TextWidth(const Font& font, std::string_view text) override {
        // Width counts UTF-8 code points, so an accented letter counts once, like any other
        // character.
        return static_cast<int>(Utf8Length(text)) * Metrics(font).average_char_width;
    }
    Size WrappedTextSize(const Font& font, std::string_view text, int max_width) override {
        FontMetrics m = Metrics(font);
        // The pixel limit becomes a number of characters per line, for example 500 / 6 = 83.
        return WrapByCharacters(text, max_width / m.average_char_width, m);
    }
    Rect Screen() override { return {0, 0, 1000, 800}; }
    Rect WorkArea() override { return {0, 0, 1000, 760}; }
    std::optional<Rect> MainFormBounds() override { return main_form; }
    std::optional<Rect> ActiveFormBounds() override { return active_form; }
    Size FrameSize() override { return {6, 29}; }
    Size StandardButtonSize() override { return {75, 25}; }
    // The form is copied into shown before any key runs, and each key then goes through
    // FormKeyDown. The first key that sets modal_result ends the loop, and Enter returns the
    // focused button's result. When the keys run out, the default result is the answer.
    ModalResult ShowModal(DialogForm& dialog) override {
        shown = dialog;
        for (uint16_t key : keys) {
            TEventActions::FormKeyDown(*this, dialog, key);
            if (dialog.modal_result != ModalResult::None) return dialog.modal_result;
            // Enter is resolved here because FormKeyDown leaves modal_result at None for Enter, as
            // the form tested further down shows.
            if (key == TEventActions::kEnter) return dialog.buttons[static_cast<size_t>(dialog.focused_button)].result;
        }
        return dialog.default_result;
    }

    std::optional<Rect> main_form, active_form;
    std::vector<uint16_t> keys;
    DialogForm shown;

private:
    // Greedy word wrap, every character u wide.
    static Size WrapByCharacters(std::string_view text, int per_line, FontMetrics m) {
        // A line of -1 means no word is on the current line yet. Each later word costs its length
        // plus one space, and a word that does not fit starts a new line.
        int widest = 0, lines = 1, line = -1;
        size_t pos = 0;
        while (true) {
            size_t space = text.find(' ', pos);
            // A word runs up to the next space or to the end. A word longer than the line still
            // goes on a line of its own, never broken.
            int w = static_cast<int>(Utf8Length(text.substr(pos, space == std::string_view::npos ? std::string_view::npos : space - pos)));
            if (line < 0) line = w;
            else if (line + 1 + w <= per_line) line += 1 + w;
            else { widest = std::max(widest, line); ++lines; line = w; }
            if (space == std::string_view::npos) break;
            pos = space + 1;
        }
        widest = std::max(widest, line);
        return {widest * m.average_char_width, lines * m.text_height};
    }
};

TEST(MessageDialog, LaysOutCaptionsButtonsAndSizesFromFontMetrics) {
    FakePlatform p;
    std::string words;
    // Twenty words of 7 letters with 19 spaces make 159 characters.
    for (int i = 0; i < 20; ++i) words += i ? " palavra" : "palavra";

    struct Button { const char* caption; int left, top, width, height; };
    struct Case {
        const char* what; std::string message; std::string caption; DialogType type; std::vector<DialogButton> buttons;
        int font_size; ModalResult def;
        std::string want_caption; int label_w, label_h; std::vector<Button> want; int focused; int client_w, client_h;
    } cases[] = {
        // u = 8, h = 16: buttons 77 x 25 (9 x 8 + 5; max(25, 24 - 5)), spacing 10.
        {"yes/no at the default size", "Deseja continuar?", "", DialogType::Confirmation, {DialogButton::No, DialogButton::Yes},
         0, ModalResult::Yes, "Confirmação", 136, 16, {{"&Sim", 25, 49, 77, 25}, {"&Não", 112, 49, 77, 25}}, 0, 225, 89},
        // u = 6, h = 12: standard buttons, a message wrapped at half the screen (83 characters a line).
        {"small font keeps the platform's buttons", words, "Título", DialogType::Warning, {DialogButton::Cancel, DialogButton::Ok},
         9, ModalResult::Cancel, "Título", 474, 24, {{"OK", 196, 57, 75, 25}, {"&Cancelar", 278, 57, 75, 25}}, 1, 557, 97},
        // u = 16, h = 32: height max(25, 48 - 5) = 43, width 9 x 16 + 5 = 149, one centred button.
        {"large font, one button", "Ok", "", DialogType::Information, {DialogButton::Ok}, 24, ModalResult::Ok,
         "Informação", 32, 32, {{"OK", 52, 65, 149, 43}}, 0, 253, 123},
        // The buttons decide the width: 3 x 149 + 2 x 20 + 4 x 16 = 551.
        {"three buttons wider than the text", "x", "", DialogType::Error,
         {DialogButton::Retry, DialogButton::Abort, DialogButton::Ignore}, 24, ModalResult::None, "Erro", 16, 32,
         {{"&Abortar", 32, 65, 149, 43}, {"&Repetir", 201, 65, 149, 43}, {"&Ignorar", 370, 65, 149, 43}}, 0, 551, 123},
        {"custom type keeps an empty caption", "", "", DialogType::Custom, {DialogButton::Ok}, 12, ModalResult::Ok,
         "", 0, 16, {{"OK", 26, 49, 77, 25}}, 0, 129, 89},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Buttons come out in a fixed order by kind, whatever order they were asked in: {No, Yes}
        // is laid out as Sim then Não. The focus goes to the button whose result is the default,
        // or to the first one when there is none.
        DialogForm d = BuildMessageDialog(p, c.message, c.caption, c.type, c.buttons, c.font_size, c.def);
        // An empty caption takes a title from the dialog type, while Custom keeps it empty.
        EXPECT_EQ(d.caption, c.want_caption);
        EXPECT_EQ(d.font.name, "verdana");
        EXPECT_EQ(d.message.left, 65);
        EXPECT_EQ(d.message.top, 8);
        EXPECT_EQ(d.message.width, c.label_w);
        // An empty message still takes one line's height, 16 in the last case.
        EXPECT_EQ(d.message.height, c.label_h);
        ASSERT_EQ(d.buttons.size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(d.buttons[i].caption, c.want[i].caption);
            EXPECT_EQ(d.buttons[i].left, c.want[i].left) << i;
            EXPECT_EQ(d.buttons[i].top, c.want[i].top) << i;
            EXPECT_EQ(d.buttons[i].width, c.want[i].width) << i;
            EXPECT_EQ(d.buttons[i].height, c.want[i].height) << i;
        }
        EXPECT_EQ(d.focused_button, c.focused);
        EXPECT_EQ(d.client_width, c.client_w);
        EXPECT_EQ(d.client_height, c.client_h);
        // The outer bounds add the frame size of 6 x 29 to the client area.
        EXPECT_EQ(d.bounds.width, c.client_w + 6);
        EXPECT_EQ(d.bounds.height, c.client_h + 29);
    }

    DialogForm all = BuildMessageDialog(p, "m", "c", DialogType::Custom,
        {DialogButton::Close, DialogButton::Help, DialogButton::YesToAll, DialogButton::NoToAll, DialogButton::All,
         DialogButton::Ignore, DialogButton::Retry, DialogButton::Abort, DialogButton::Cancel, DialogButton::Ok,
         DialogButton::No, DialogButton::Yes}, 0, ModalResult::None);
    std::vector<std::string> captions;
    for (auto& b : all.buttons) captions.push_back(b.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"&Sim", "&Não", "OK", "&Cancelar", "&Abortar", "&Repetir", "&Ignorar",
                                                  "&Todos", "N&o to All", "Yes to &All", "A&juda", "&Close"}));
}

TEST(MessageDialog, PlacesWindowsOnTheReferenceArea) {
    // This Rect is left, top, right, bottom. The centre position gives left 100 + (800 - 200) / 2
    // = 400 and top 50 + (600 - 100) / 2 = 300.
    const Rect r{100, 50, 900, 650};
    const Size screen{1000, 800}, window{200, 100};
    // Positions 1 to 9 form a 3x3 grid read row by row, and 0 and 10 fall back to the top-left.
    struct Case { int position; int left, top; } cases[] = {
        {1, 100, 50}, {2, 400, 50}, {3, 700, 50}, {4, 100, 300}, {5, 400, 300}, {6, 700, 300},
        {7, 100, 550}, {8, 400, 550}, {9, 700, 550}, {0, 100, 50}, {10, 100, 50},
    };
    for (auto& c : cases)
        EXPECT_EQ(PlaceWindowIn(window, r, screen, c.position), (WindowBounds{c.left, c.top, 200, 100})) << c.position;

    // Centring on {0, 600, 1000, 1000} would give top 750, ending at 850, past the 800-high
    // screen. The expected top is instead 1000 - 100 = 900. A window larger than the area, or any
    // negative result, is placed at 0.
    struct Edge { const char* what; Rect r; int position; int left, top; } edges[] = {
        {"below the screen goes to the reference's bottom", {0, 600, 1000, 1000}, 5, 400, 900},
        {"right of the screen goes to the reference's right", {700, 0, 1300, 400}, 5, 1100, 150},
        {"negative coordinates become 0", {-300, -200, 100, 100}, 1, 0, 0},
        {"a window larger than the area", {0, 0, 100, 50}, 9, 0, 0},
    };
    for (auto& e : edges) {
        WindowBounds placed = PlaceWindowIn(window, e.r, screen, e.position);
        EXPECT_EQ(placed.left, e.left) << e.what;
        EXPECT_EQ(placed.top, e.top) << e.what;
    }

    FakePlatform p;
    p.main_form = Rect{200, 100, 600, 500};
    // With position 9 the expected places are 900, 660 on the work area and 500, 400 on the main
    // form. With no active form, and for the unknown reference 7, the expected top is 700, which
    // is 800 - 100 on the full screen rather than the work area.
    struct Ref { int reference; int left, top; } refs[] = {
        {kPlaceOnWorkArea, 900, 760 - 100}, {kPlaceOnMainForm, 500, 400}, {kPlaceOnActiveForm, 900, 700}, {7, 900, 700},
    };
    for (auto& ref : refs) {
        WindowBounds w{5, 5, 100, 100};
        PlaceWindow(p, w, ref.reference, 9);
        EXPECT_EQ(w, (WindowBounds{ref.left, ref.top, 100, 100})) << ref.reference;
    }
}

TEST(MessageDialog, KeysAndModalResults) {
    auto platform = std::make_shared<FakePlatform>();
    // The platform is global until it is reset to nullptr below. The shared pointer lets the test
    // keep scripting keys and reading the shown form.
    SetDialogPlatform(platform);
    struct Case { std::vector<uint16_t> keys; bool confirmed; } confirmations[] = {
        {{}, false},                                   // the default result (OK) is not Yes
        {{TEventActions::kEnter}, true},               // Yes has the focus
        {{'x', TEventActions::kEnter}, false},         // any key moves the focus to No
        {{'x', 'y', TEventActions::kEnter}, true},     // ... and round again to Yes
        {{TEventActions::kEscape}, false}, {{TEventActions::kDelete}, false}, {{TEventActions::kBackspace}, false},
    };
    for (auto& c : confirmations) {
        platform->keys = c.keys;
        EXPECT_EQ(AskConfirmation("Excluir?"), c.confirmed);
        EXPECT_EQ(platform->shown.caption, "Confirmação");
    }
    // Centred on the work area.
    const DialogForm& d = platform->shown;
    // The last confirmation shown is centred on the 1000x760 work area, using integer division.
    EXPECT_EQ(d.bounds.left, (1000 - d.bounds.width) / 2);
    EXPECT_EQ(d.bounds.top, (760 - d.bounds.height) / 2);

    DialogForm form = BuildMessageDialog(*platform, "m", "", DialogType::Warning,
                                         {DialogButton::Yes, DialogButton::No, DialogButton::Cancel}, 0, ModalResult::No);
    // The default No is the second of Yes, No, Cancel, so it gets the focus.
    EXPECT_EQ(form.focused_button, 1);
    TEventActions::FormKeyDown(*platform, form, TEventActions::kEnter);
    EXPECT_EQ(form.focused_button, 1);
    EXPECT_EQ(form.modal_result, ModalResult::None);
    // Tab and then 'a' advance the focus twice, from 1 to 2 and then round to 0.
    TEventActions::FormKeyDown(*platform, form, TEventActions::kTab);
    TEventActions::FormKeyDown(*platform, form, 'a');
    EXPECT_EQ(form.focused_button, 0);
    // Backspace sets the Cancel result without closing the form, and only Escape closes it.
    TEventActions::FormKeyDown(*platform, form, TEventActions::kBackspace);
    EXPECT_EQ(form.modal_result, ModalResult::Cancel);
    EXPECT_FALSE(form.closed);
    TEventActions::FormKeyDown(*platform, form, TEventActions::kEscape);
    EXPECT_TRUE(form.closed);

    platform->keys = {TEventActions::kEnter};
    ShowInformation("Pronto");
    EXPECT_EQ(platform->shown.caption, "Informação");
    // The script presses Enter while the default Cancel button has the focus, so Cancel is
    // returned.
    EXPECT_EQ(ShowMessageDialog("m", "c", DialogType::Custom, {DialogButton::Ok, DialogButton::Cancel}, 0,
                                ModalResult::Cancel, kPlaceOnWorkArea, 5),
              ModalResult::Cancel);

    // Without a desktop a dialog answers its default result at once.
    SetDialogPlatform(nullptr);
    // With no platform set, the default result is OK, which is not Yes, so the answer is false.
    EXPECT_FALSE(AskConfirmation("Excluir?"));
    EXPECT_EQ(ShowMessageDialog("m", "", DialogType::Error, {DialogButton::Retry, DialogButton::Abort}, 0,
                                ModalResult::Retry, 0, 5),
              ModalResult::Retry);
}

TEST(MessageDialog, HeadlessPlatformMeasuresAFixedFont) {
    HeadlessDialogPlatform h;
    // verdana 12 pt = 16 px: u = 9, h = 20.
    DialogForm d = BuildMessageDialog(h, "Arquivo gerado", "", DialogType::Information, {DialogButton::Ok}, 0, ModalResult::Ok);
    // "Arquivo gerado" has 14 characters at 9 pixels each.
    EXPECT_EQ(d.message.width, 14 * 9);
    EXPECT_EQ(d.message.height, 20);
    EXPECT_EQ(d.buttons[0].width, 86);
    EXPECT_EQ(d.client_width, 65 + 126 + 27);
    WindowBounds w = d.bounds;
    PlaceWindow(h, w, kPlaceOnWorkArea, 5);
    // The headless work area is 1920x1040.
    EXPECT_EQ(w.left, (1920 - w.width) / 2);
    EXPECT_EQ(w.top, (1040 - w.height) / 2);
    // Two paragraphs, the second wrapped: 960 px hold 106 characters.
    std::string long_line(200, 'a');
    // The newline starts a new paragraph. The 111 characters of the second do not fit in 960 / 9 =
    // 106, so it wraps into 50 and 60, giving three lines in all and a width of 60 characters.
    Size s = h.WrappedTextSize(Font{"verdana", 12}, "um\n" + std::string(50, 'b') + " " + std::string(60, 'c'), 960);
    EXPECT_EQ(s, (Size{60 * 9, 3 * 20}));
    // A single word of 200 characters stays on one line, wider than the limit.
    EXPECT_EQ(h.WrappedTextSize(Font{"verdana", 12}, long_line, 960), (Size{200 * 9, 20}));
}

}  // namespace
}  // namespace zelto
