// An ordered JSON value for replies that are built in steps: the envelope that
// several datasets are added to, status objects with extra members, objects
// assembled by a controller. Members keep their insertion order; setting a
// member that exists replaces its value in place; reading a missing member
// through operator[] creates it (null), as the apps' replies have always been
// built. Serialisation goes through JsonWriter, so the text forms are the same
// as everywhere else. Incoming JSON is parsed with nlohmann-json, not with this.
// Copying, destroying and writing a value work at any depth.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "data/json/json_writer.h"
#include "util/datetime.h"
#include "util/money.h"

namespace zelto {

class JsonValue {
public:
    enum class Kind { Null, Bool, Int, Number, Money, String, Raw, Array, Object };
    struct Member;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool value) : kind_(Kind::Bool), int_(value ? 1 : 0) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    JsonValue(T value) : kind_(Kind::Int), int_(static_cast<int64_t>(value)) {}
    JsonValue(double value) : kind_(Kind::Number), number_(value) {}
    JsonValue(zelto::Money value) : kind_(Kind::Money), int_(value.Raw()) {}
    // A date-time is stored as its text, "yyyy-mm-ddThh:nn:ss.zzz".
    JsonValue(zelto::DateTime value) : kind_(Kind::String), text_(FormatJsonDateTime(value)) {}
    JsonValue(std::string_view text) : kind_(Kind::String), text_(text) {}
    JsonValue(const std::string& text) : kind_(Kind::String), text_(text) {}
    JsonValue(std::string&& text) : kind_(Kind::String), text_(std::move(text)) {}
    JsonValue(const char* text) : kind_(Kind::String), text_(text) {}

    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept = default;
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept = default;
    ~JsonValue();

    static JsonValue Object();
    static JsonValue Array();
    // JSON text that is taken as it is (it must be written by JsonWriter's rules).
    static JsonValue Raw(std::string json);

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsObject() const { return kind_ == Kind::Object; }
    bool IsArray() const { return kind_ == Kind::Array; }

    // Objects. A null value turns into an empty object on first use; a value of
    // another kind is replaced by one.
    JsonValue& operator[](std::string_view key);
    // nullptr when missing (or when this is not an object).
    const JsonValue* Find(std::string_view key) const;
    JsonValue* Find(std::string_view key);
    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    bool Remove(std::string_view key);
    const std::vector<Member>& Members() const;

    // Arrays. A null value turns into an empty array on first use.
    JsonValue& Append(JsonValue value);
    const std::vector<JsonValue>& Elements() const;
    JsonValue& operator[](size_t index);  // the array must hold that element

    // Members of an object or elements of an array; 0 for everything else.
    size_t Size() const;

    // Scalars.
    bool AsBool() const { return int_ != 0; }
    int64_t AsInt() const { return int_; }
    double AsNumber() const { return number_; }
    zelto::Money AsMoney() const { return zelto::Money::FromRaw(int_); }
    const std::string& AsString() const { return text_; }  // strings and raw texts

    void WriteTo(JsonWriter& writer) const;
    // The compact JSON text.
    std::string Text() const;

private:
    struct PendingCopy;
    bool HasChildren() const;
    static void CopyWithoutChildren(const JsonValue& from, JsonValue& to);
    static void CopyChildren(const JsonValue& from, JsonValue& to, std::vector<PendingCopy>& pending);
    static void TakeNestedChildren(JsonValue& value, std::vector<JsonValue>& out);
    void WriteScalarTo(JsonWriter& writer) const;

    Kind kind_ = Kind::Null;
    int64_t int_ = 0;
    double number_ = 0;
    std::string text_;
    std::unique_ptr<std::vector<Member>> members_;
    std::unique_ptr<std::vector<JsonValue>> elements_;
};

struct JsonValue::Member {
    std::string key;
    JsonValue value;
};

}  // namespace zelto
