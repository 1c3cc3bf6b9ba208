// The error of the database layer: what the MySQL client or server reported.
#pragma once

#include <stdexcept>
#include <string>

namespace zelto {

// A failure reported by the MySQL client or server (connect, statement, lost
// connection). Code() is the MySQL error number (0 when the layer itself failed).
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(unsigned code, const std::string& message) : std::runtime_error(message), code_(code) {}
    unsigned Code() const { return code_; }

private:
    unsigned code_;
};

}  // namespace zelto
