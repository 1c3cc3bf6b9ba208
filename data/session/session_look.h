// A look at a statement's text for what it may leave in the session: words
// such as LOCK, CALL or TEMPORARY, and "@" (a user variable). A session a
// statement may have changed is reset before anyone else gets it
// (connection.h).
#pragma once

#include <string_view>

namespace zelto {

// What a look at a statement's text found it may leave in the session (user
// variables, locks, temporary tables...): as a statement that returns rows,
// and what the server's state tracker cannot report for one that does not.
struct SessionLook {
    bool with_rows = true;
    bool untracked = true;

    static SessionLook Of(std::string_view text);
    // Each half of the look alone, one pass over the text each: whether a
    // statement that returns rows may change the session, and whether the
    // text holds what the server's state tracker leaves out.
    static bool WithRows(std::string_view text);
    static bool Untracked(std::string_view text);
    // The look of two texts one after the other, when no word looked for can
    // run across their edge (filled_statement.h).
    SessionLook& operator|=(const SessionLook& other) {
        with_rows = with_rows || other.with_rows;
        untracked = untracked || other.untracked;
        return *this;
    }
};

}  // namespace zelto
