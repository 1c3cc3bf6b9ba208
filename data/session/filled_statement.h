// Statements of a fixed text with values quoted into it, for the reads that
// run often with a value from outside (the lines of a table's order).
//
// A statement that is not a fixed text is looked at on every run for what it
// may leave in the session (connection.h), and turned into the session's
// character set. A template's fixed pieces are looked at and turned once,
// when it is made; a statement filled from it looks at and turns only its
// values. The verdict is the one a look at the whole text would give: each
// value goes in quoted, so a quote stands on both sides of every edge between
// a piece and a value, and no word looked for holds a quote, so none runs
// across an edge. A value is looked at as it is, so a value naming one of
// the words still sends the session to its reset as the whole text would.
// (The turn into the character set, too, is the same piece by piece: a
// character never runs across an ASCII byte.)
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "data/session/session_look.h"

namespace zelto {

class StatementTemplate {
public:
    // The fixed texts between which the values go: n pieces take n - 1
    // values. Make templates once (a static) and fill them often.
    StatementTemplate(std::initializer_list<std::string_view> pieces);
    StatementTemplate(const StatementTemplate&) = delete;
    StatementTemplate& operator=(const StatementTemplate&) = delete;

    size_t ValueCount() const { return pieces_.size() - 1; }

private:
    friend class FilledStatement;
    struct Piece {
        std::string text;
        std::string session_text;
    };
    std::vector<Piece> pieces_;
    SessionLook look_;  // of all the pieces
    bool ascii_ = true;  // every piece: the session text is the text
    size_t text_size_ = 0;
    size_t session_text_size_ = 0;
};

class FilledStatement {
public:
    // The template's pieces with each value quoted (SqlQuoted) between them;
    // raises std::invalid_argument when the count of values is not the
    // template's.
    FilledStatement(const StatementTemplate& sql, std::initializer_list<std::string_view> values);

    const std::string& Text() const { return text_; }
    const std::string& SessionText() const { return ascii_ ? text_ : session_text_; }
    const SessionLook& Look() const { return look_; }

private:
    std::string text_;
    std::string session_text_;  // when not all ASCII
    SessionLook look_;
    bool ascii_;
};

}  // namespace zelto
