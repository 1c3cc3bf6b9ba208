// The one JSON writer of the service. Every reply, envelope and status object
// is written through it, so the text forms below hold everywhere:
//   - compact: no blanks or line breaks between tokens;
//   - strings: '"' and '\' behind a backslash; characters 8..13 as \b \t \n \v \f \r;
//     other characters below 32 and every character above 126 as "\u" with four
//     lower-case hexadecimal digits of their UTF-16 code units (surrogate pairs
//     beyond U+FFFF), so the text is pure ASCII;
//   - numbers: general form with up to 15 significant digits, a point as decimal
//     separator, no trailing zeros, and an "E" exponent without "+" or leading
//     zeros for very large or very small values (1E20, 1.5E-7);
//   - date-times: "yyyy-mm-ddThh:nn:ss.zzz", no time-zone suffix.
// The store programs and apps parse these texts with their own JSON reader,
// which expects exactly these forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/datetime.h"
#include "util/money.h"

namespace zelto {

// Appenders: each writes one value's JSON text at the end of `out`.
void AppendJsonString(std::string& out, std::string_view utf8);
void AppendJsonInt(std::string& out, int64_t value);
void AppendJsonNumber(std::string& out, double value);  // not finite: null
void AppendJsonMoney(std::string& out, Money value);
void AppendJsonDateTime(std::string& out, DateTime value);  // quoted

// Raw writers, for code that lays out many values in room it made at once:
// each writes one value's JSON text at `at` and returns the end of what it
// wrote. `at` must have room for it: for a string 6 characters per byte and
// the quotes, for anything else kJsonScalarRoom.
inline constexpr size_t kJsonScalarRoom = 32;
char* WriteJsonString(char* at, std::string_view utf8);
char* WriteJsonInt(char* at, int64_t value);
char* WriteJsonNumber(char* at, double value);
char* WriteJsonMoney(char* at, Money value);
char* WriteJsonDateTime(char* at, DateTime value);
inline constexpr size_t JsonStringRoom(size_t bytes) { return 6 * bytes + 2; }

// The bare texts (without quotes) of a number and a date-time as the writer puts them.
std::string FormatJsonNumber(double value);
std::string FormatJsonMoney(Money value);
std::string FormatJsonDateTime(DateTime value);

// Streams JSON into a text. Commas between members and elements are placed by
// the writer; the caller gives the structure:
//   JsonWriter w(out);
//   w.BeginObject().Key("success").Int(1).Key("message").String("x").EndObject();
// Nothing is checked: unbalanced calls give unbalanced text.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    JsonWriter& BeginObject() { Separate(); out_.push_back('{'); comma_ = false; return *this; }
    JsonWriter& EndObject() { out_.push_back('}'); comma_ = true; return *this; }
    JsonWriter& BeginArray() { Separate(); out_.push_back('['); comma_ = false; return *this; }
    JsonWriter& EndArray() { out_.push_back(']'); comma_ = true; return *this; }

    JsonWriter& Key(std::string_view name) {
        Separate();
        AppendJsonString(out_, name);
        out_.push_back(':');
        comma_ = false;
        return *this;
    }

    JsonWriter& String(std::string_view utf8) { Separate(); AppendJsonString(out_, utf8); return Done(); }
    JsonWriter& Int(int64_t value) { Separate(); AppendJsonInt(out_, value); return Done(); }
    JsonWriter& Number(double value) { Separate(); AppendJsonNumber(out_, value); return Done(); }
    JsonWriter& Money(zelto::Money value) { Separate(); AppendJsonMoney(out_, value); return Done(); }
    JsonWriter& DateTime(zelto::DateTime value) { Separate(); AppendJsonDateTime(out_, value); return Done(); }
    JsonWriter& Bool(bool value) { Separate(); out_ += value ? "true" : "false"; return Done(); }
    JsonWriter& Null() { Separate(); out_ += "null"; return Done(); }
    // A value that is already JSON text (written by this writer).
    JsonWriter& Raw(std::string_view json) { Separate(); out_ += json; return Done(); }

    std::string& Text() { return out_; }

private:
    void Separate() {
        if (comma_) out_.push_back(',');
    }
    JsonWriter& Done() {
        comma_ = true;
        return *this;
    }

    std::string& out_;
    bool comma_ = false;
};

}  // namespace zelto
