// The bytes a connection received that its request reader has not consumed
// yet: an unfinished header (the reader needs it whole), a chunk line, the
// start of a request sent behind another. Usually none: a request that
// arrives in one read is offered straight from the reading thread's buffer.
//
// The room they take counts against a budget the server's connections share
// (max_total_header_bytes): many clients that each hold the start of a large
// header cost the budget, not their number times the header limit. The room
// is what is needed in whole KiB (doubling as bytes come, never past the
// connection's bound, and only as much as needed when the budget is short);
// while a larger room takes over, both count. Once nothing is kept the room
// and its share go back.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "web/http/body_budget.h"

namespace zelto::http {

class KeptBytes {
public:
    // `budget` may be null (no budget); `max_room` is the most the room grows
    // to when it doubles (a single append may need more).
    KeptBytes(BodyBudget* budget, size_t max_room) : share_(budget), max_room_(max_room) {}
    KeptBytes(const KeptBytes&) = delete;
    KeptBytes& operator=(const KeptBytes&) = delete;

    bool empty() const { return begin_ == end_; }
    size_t size() const { return end_ - begin_; }
    std::string_view view() const { return {data_.get() + begin_, end_ - begin_}; }
    // The room held (and counted against the budget).
    size_t room() const { return room_; }

    // Keeps `bytes` behind those kept. False, and nothing changes, when the
    // room they need does not fit beside what the budget holds.
    bool Append(std::string_view bytes);
    // Drops the first `count` bytes kept; none left, the room goes too.
    void Consume(size_t count);
    void Clear();

private:
    BodyShare share_;
    const size_t max_room_;
    std::unique_ptr<char[]> data_;
    size_t room_ = 0;
    size_t begin_ = 0;
    size_t end_ = 0;
};

}  // namespace zelto::http
