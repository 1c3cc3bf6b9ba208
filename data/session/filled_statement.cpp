/*
 * StatementTemplate keeps each fixed piece twice, as written and turned into the session's text,
 * along with the summed sizes of both and one look over all the pieces. FilledStatement then walks
 * pieces and values in turn: it appends a piece, then the quoted value, to the text, and to the
 * session text only when something is not ASCII. It looks at each quoted value alone and adds that
 * to the template's look.
 */
#include "data/session/filled_statement.h"

#include <algorithm>
#include <stdexcept>

#include "data/dataset/sql_literals.h"
#include "data/session/connection_pool.h"
#include "util/text.h"

namespace zelto {

StatementTemplate::StatementTemplate(std::initializer_list<std::string_view> pieces) {
    // With no pieces, ValueCount's pieces_.size() - 1 would wrap around as a size_t.
    if (pieces.size() == 0) throw std::invalid_argument("A statement template needs a piece");
    pieces_.reserve(pieces.size());
    // The look starts with neither flag set, so the |= below collects the flags of every piece.
    look_ = SessionLook{false, false};
    for (std::string_view text : pieces) {
        Piece& piece = pieces_.emplace_back();
        piece.text.assign(text);
        piece.session_text = ToSessionText(text);
        look_ |= SessionLook::Of(text);
        ascii_ = ascii_ && IsAscii(text);
        text_size_ += piece.text.size();
        session_text_size_ += piece.session_text.size();
    }
}

FilledStatement::FilledStatement(const StatementTemplate& sql, std::initializer_list<std::string_view> values)
    : look_(sql.look_), ascii_(sql.ascii_) {
    if (values.size() != sql.ValueCount())
        throw std::invalid_argument("A statement template takes " + std::to_string(sql.ValueCount()) + " values");
    size_t quoted_size = 0;
    for (std::string_view value : values) {
        // Reserves room for the value, its two enclosing quotes and one more byte per quote inside
        // it: O'Neil (6 bytes) reserves 9.
        quoted_size += value.size() + 2 + static_cast<size_t>(std::count(value.begin(), value.end(), '\''));
        ascii_ = ascii_ && IsAscii(value);
    }
    text_.reserve(sql.text_size_ + quoted_size);
    // An all-ASCII statement builds no session text; SessionText() then returns text_.
    if (!ascii_) session_text_.reserve(sql.session_text_size_ + quoted_size);
    const StatementTemplate::Piece* piece = sql.pieces_.data();
    for (std::string_view value : values) {
        text_.append(piece->text);
        if (!ascii_) session_text_.append(piece->session_text);
        ++piece;
        const size_t start = text_.size();
        AppendSqlQuoted(text_, value);
        // The value is looked at as quoted, from where it starts in text_, so the quotes are part
        // of what is looked at.
        const std::string_view quoted = std::string_view(text_).substr(start);
        look_ |= SessionLook::Of(quoted);
        if (!ascii_) session_text_.append(ToSessionText(quoted));
    }
    // The values have used the first n - 1 pieces, so this is the last piece, after the last
    // value.
    text_.append(piece->text);
    if (!ascii_) session_text_.append(piece->session_text);
}

}  // namespace zelto
