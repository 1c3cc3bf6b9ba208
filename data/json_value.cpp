/*
 * A JSON tree value whose kind_ tag selects which storage is live: int_ holds bools, integers and
 * raw money units, number_ holds doubles, text_ holds strings and raw JSON, and heap-owned vectors
 * hold object members and array elements. Writing accessors turn a value of another kind into an
 * empty object or array first. Reading accessors answer with null or shared empty vectors instead.
 * WriteTo walks the tree recursively into a JsonWriter, and Text collects that output into a
 * string.
 */
#include "data/json_value.h"

#include <stdexcept>

namespace zelto {

namespace {
const std::vector<JsonValue::Member> kNoMembers;
const std::vector<JsonValue> kNoElements;
}  // namespace

JsonValue::JsonValue(const JsonValue& other)
    : kind_(other.kind_), int_(other.int_), number_(other.number_), text_(other.text_) {
    // Children are deep-copied, so a copy and its source never share members or elements.
    if (other.members_) members_ = std::make_unique<std::vector<Member>>(*other.members_);
    if (other.elements_) elements_ = std::make_unique<std::vector<JsonValue>>(*other.elements_);
}

JsonValue& JsonValue::operator=(const JsonValue& other) {
    if (this != &other) {
        // The copy is built before *this is touched, so a throw while copying leaves this value as
        // it was.
        JsonValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

JsonValue::~JsonValue() = default;

JsonValue JsonValue::Object() {
    JsonValue v;
    v.kind_ = Kind::Object;
    v.members_ = std::make_unique<std::vector<Member>>();
    return v;
}

JsonValue JsonValue::Array() {
    JsonValue v;
    v.kind_ = Kind::Array;
    v.elements_ = std::make_unique<std::vector<JsonValue>>();
    return v;
}

JsonValue JsonValue::Raw(std::string json) {
    JsonValue v;
    v.kind_ = Kind::Raw;
    v.text_ = std::move(json);
    return v;
}

JsonValue& JsonValue::operator[](std::string_view key) {
    // Any other kind, null included, is replaced by an empty object, and its old content is
    // dropped; e.g. v["a"] on a three-element array leaves an object with the single member "a".
    if (kind_ != Kind::Object) *this = Object();
    // The search is linear and keeps members in insertion order, so a key added through this
    // operator is never stored twice.
    for (auto& m : *members_)
        if (m.key == key) return m.value;
    // The returned reference stays valid only until a later push_back reallocates the vector.
    members_->push_back(Member{std::string(key), JsonValue()});
    return members_->back().value;
}

const JsonValue* JsonValue::Find(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    for (const auto& m : *members_)
        if (m.key == key) return &m.value;
    return nullptr;
}

JsonValue* JsonValue::Find(std::string_view key) {
    // Reuses the const search; casting the result back is sound because this object is not const.
    return const_cast<JsonValue*>(static_cast<const JsonValue*>(this)->Find(key));
}

bool JsonValue::Remove(std::string_view key) {
    if (kind_ != Kind::Object) return false;
    for (auto it = members_->begin(); it != members_->end(); ++it) {
        if (it->key == key) {
            // Erasing keeps the remaining members in their order.
            members_->erase(it);
            return true;
        }
    }
    return false;
}

const std::vector<JsonValue::Member>& JsonValue::Members() const {
    // Non-objects get a shared empty vector, so callers can loop without checking the kind.
    return kind_ == Kind::Object ? *members_ : kNoMembers;
}

JsonValue& JsonValue::Append(JsonValue value) {
    // Like operator[] with a key, this discards a non-array value before appending.
    if (kind_ != Kind::Array) *this = Array();
    elements_->push_back(std::move(value));
    return elements_->back();
}

const std::vector<JsonValue>& JsonValue::Elements() const {
    return kind_ == Kind::Array ? *elements_ : kNoElements;
}

JsonValue& JsonValue::operator[](size_t index) {
    // Unlike the key form, the index form never converts or grows the value.
    if (kind_ != Kind::Array || index >= elements_->size()) throw std::out_of_range("JSON array index out of range");
    return (*elements_)[index];
}

size_t JsonValue::Size() const {
    if (kind_ == Kind::Object) return members_->size();
    if (kind_ == Kind::Array) return elements_->size();
    return 0;
}

void JsonValue::WriteTo(JsonWriter& w) const {
    switch (kind_) {
        case Kind::Null: w.Null(); break;
        case Kind::Bool: w.Bool(int_ != 0); break;
        case Kind::Int: w.Int(int_); break;
        case Kind::Number: w.Number(number_); break;
        // Money is kept as its raw fixed-point integer in int_ and rebuilt here.
        case Kind::Money: w.Money(zelto::Money::FromRaw(int_)); break;
        case Kind::String: w.String(text_); break;
        // Raw text is written as given, with no quoting or escaping.
        case Kind::Raw: w.Raw(text_); break;
        case Kind::Array:
            w.BeginArray();
            for (const auto& e : *elements_) e.WriteTo(w);
            w.EndArray();
            break;
        case Kind::Object:
            w.BeginObject();
            for (const auto& m : *members_) {
                w.Key(m.key);
                m.value.WriteTo(w);
            }
            w.EndObject();
            break;
    }
}

std::string JsonValue::Text() const {
    std::string out;
    JsonWriter w(out);
    WriteTo(w);
    return out;
}

}  // namespace zelto
