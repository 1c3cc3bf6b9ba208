#include "services/endpoint_kit/ticket_lines.h"

#include "util/datetime.h"
#include "util/text.h"
#include "util/text_format.h"

namespace zelto {

namespace {

// Where the amounts' columns start, counted from 0 (their titles sit above).
constexpr size_t kUnitColumn = 10;
constexpr size_t kQuantityColumn = 18;
constexpr int kQuantityWidth = 6;

// Brings the line to `start` with blanks; when the text before already
// reached or passed it, one blank keeps the two columns apart. The texts
// placed here never end in a blank, so one is always enough.
void MoveTo(std::string& line, size_t start) {
    if (line.size() < start)
        line.append(start - line.size(), ' ');
    else
        line += ' ';
}

// Control characters, and the characters that end a line in Unicode. The
// texts are UTF-8 (the database's Windows-1252 "€" or "Š" arrive as their own
// characters), so U+0080..U+009F are the C1 controls: only the five bytes
// Windows-1252 leaves undefined, or a client's text, give them.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

// The line with every control character replaced by a blank.
void AppendPrintable(std::string& text, std::string_view line) {
    for (size_t pos = 0; pos < line.size();) {
        const size_t start = pos;
        if (IsControl(NextCodePoint(line, pos)))
            text += ' ';
        else
            text.append(line, start, pos - start);
    }
}

}  // namespace

std::string TicketMoney(Money value) { return FormatMoneyText(value); }

std::string TicketQuantity(Money value) {
    std::string text = value.ToString();
    const char separator = RegionalDecimalSeparator();
    for (char& c : text)
        if (c == '.') c = separator;
    return text;
}

std::string TicketRule(char c) { return std::string(kTicketWidth, c); }

std::string TicketDateLine() { return "DATA: " + DateTime::Now().Format("dd/mm/yyyy hh:nn:ss"); }

std::string TicketItemTitles() { return PadRight("PRODUTO", 10) + "UNIT     QTDE    TOTAL"; }

std::string TicketCut(std::string_view text) { return Utf8Substr(text, 0, kTicketWidth); }

std::string TicketRight(std::string_view text) { return PadLeft(text, kTicketWidth); }

std::string TicketItemAmounts(Money unit, Money quantity, Money total) {
    // The amounts are ASCII, so bytes count columns here.
    std::string line(kUnitColumn, ' ');
    line += TicketMoney(unit);
    MoveTo(line, kQuantityColumn);
    line += Utf8Substr(TicketQuantity(quantity), 0, kQuantityWidth);
    const std::string total_text = TicketMoney(total);
    const size_t total_start =
        total_text.size() < static_cast<size_t>(kTicketWidth) ? kTicketWidth - total_text.size() : 0;
    MoveTo(line, total_start);
    line += total_text;
    return line;
}

std::string JoinTicketLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        AppendPrintable(text, line);
        text += "\r\n";
    }
    return text;
}

}  // namespace zelto
