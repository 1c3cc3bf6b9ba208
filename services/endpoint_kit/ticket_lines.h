// The lines of the tickets printed on the store's 32-column printers: the
// waiter's order ticket and the pre-sale receipt share their shapes, so a
// fix to one shows on both.
//
// Three promises hold for every line built here: money is never cut to its
// column (a cut amount reads as a different amount); two columns always keep
// at least one blank between them, so a wide amount pushes the columns after
// it to the right instead of running into them; and the ticket's lines are
// the layout's lines only: a text printed on a ticket (a person's, company's
// or product's name, a note) carries no control character, so it can neither
// start a line of its own nor send the printer a command (ESC/POS opens the
// cash drawer with ESC "p").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/money.h"

namespace zelto {

inline constexpr int kTicketWidth = 32;

// Money with two decimals and the regional separator.
std::string TicketMoney(Money value);
// A quantity in its shortest decimal form ("2", "2,5"), with the regional separator.
std::string TicketQuantity(Money value);

// A line of `kTicketWidth` copies of `c` ('=' under the heading, '-' around the items).
std::string TicketRule(char c);
// "DATA: " and the local date and time, "dd/mm/yyyy hh:nn:ss".
std::string TicketDateLine();
// The titles over the item lines: "PRODUTO   UNIT     QTDE    TOTAL".
std::string TicketItemTitles();
// A text cut to the ticket's width (a product's name).
std::string TicketCut(std::string_view text);
// A text pushed to the right edge (totals); a longer text stays whole.
std::string TicketRight(std::string_view text);

// The second line of an item, under the titles: the unit price from column
// 11, the quantity (cut to 6 characters) from column 19, and the total ending
// at column 32.
std::string TicketItemAmounts(Money unit, Money quantity, Money total);

// The lines, each ended by CR LF as the printers expect. Every ticket is
// joined here, so here every control character of a line becomes a blank:
// C0 (CR, LF, ESC, NUL...), DEL, the C1 controls U+0080 to U+009F, and the
// line and paragraph separators U+2028 and U+2029. One character for one
// keeps the columns the line was laid out in.
std::string JoinTicketLines(const std::vector<std::string>& lines);

}  // namespace zelto
