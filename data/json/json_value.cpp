#include "data/json/json_value.h"

#include <stdexcept>

namespace zelto {

namespace {
const std::vector<JsonValue::Member> kNoMembers;
const std::vector<JsonValue> kNoElements;
}  // namespace

// Values nest as deep as the code that builds them makes them, so the copy,
// the destructor and the writer walk with a stack of their own instead of
// calling themselves: a deep value must never exhaust a thread's stack.

// A container whose children are still to be copied.
struct JsonValue::PendingCopy {
    const JsonValue* from;
    JsonValue* to;
};

bool JsonValue::HasChildren() const {
    return (members_ && !members_->empty()) || (elements_ && !elements_->empty());
}

// Copies `from` without its children: its containers start empty.
void JsonValue::CopyWithoutChildren(const JsonValue& from, JsonValue& to) {
    to.kind_ = from.kind_;
    to.int_ = from.int_;
    to.number_ = from.number_;
    to.text_ = from.text_;
    if (from.members_) to.members_ = std::make_unique<std::vector<Member>>();
    if (from.elements_) to.elements_ = std::make_unique<std::vector<JsonValue>>();
}

// Copies the children of `from` into the empty containers of `to`; the
// children that hold children of their own are left on `pending`.
void JsonValue::CopyChildren(const JsonValue& from, JsonValue& to, std::vector<PendingCopy>& pending) {
    auto copy_child = [&pending](const JsonValue& child, JsonValue& target) {
        CopyWithoutChildren(child, target);
        if (child.HasChildren()) pending.push_back({&child, &target});
    };
    // Reserved up front, so that the targets left on `pending` never move.
    if (from.members_) {
        to.members_->reserve(from.members_->size());
        for (const Member& m : *from.members_) {
            to.members_->push_back(Member{m.key, JsonValue()});
            copy_child(m.value, to.members_->back().value);
        }
    }
    if (from.elements_) {
        to.elements_->reserve(from.elements_->size());
        for (const JsonValue& e : *from.elements_) {
            to.elements_->emplace_back();
            copy_child(e, to.elements_->back());
        }
    }
}

JsonValue::JsonValue(const JsonValue& other) {
    CopyWithoutChildren(other, *this);
    if (!other.HasChildren()) return;
    std::vector<PendingCopy> pending{{&other, this}};
    while (!pending.empty()) {
        PendingCopy next = pending.back();
        pending.pop_back();
        CopyChildren(*next.from, *next.to, pending);
    }
}

JsonValue& JsonValue::operator=(const JsonValue& other) {
    if (this != &other) {
        JsonValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Moves out of `value` every child that holds children of its own.
void JsonValue::TakeNestedChildren(JsonValue& value, std::vector<JsonValue>& out) {
    if (value.members_)
        for (Member& m : *value.members_)
            if (m.value.HasChildren()) out.push_back(std::move(m.value));
    if (value.elements_)
        for (JsonValue& e : *value.elements_)
            if (e.HasChildren()) out.push_back(std::move(e));
}

JsonValue::~JsonValue() {
    // The nested containers are taken apart here one at a time; by the time
    // the members below are destroyed, none of them holds children.
    std::vector<JsonValue> nested;
    TakeNestedChildren(*this, nested);
    while (!nested.empty()) {
        JsonValue value = std::move(nested.back());
        nested.pop_back();
        TakeNestedChildren(value, nested);
    }
}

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
    if (kind_ != Kind::Object) *this = Object();
    for (auto& m : *members_)
        if (m.key == key) return m.value;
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
    return const_cast<JsonValue*>(static_cast<const JsonValue*>(this)->Find(key));
}

bool JsonValue::Remove(std::string_view key) {
    if (kind_ != Kind::Object) return false;
    for (auto it = members_->begin(); it != members_->end(); ++it) {
        if (it->key == key) {
            members_->erase(it);
            return true;
        }
    }
    return false;
}

const std::vector<JsonValue::Member>& JsonValue::Members() const {
    return kind_ == Kind::Object ? *members_ : kNoMembers;
}

JsonValue& JsonValue::Append(JsonValue value) {
    if (kind_ != Kind::Array) *this = Array();
    elements_->push_back(std::move(value));
    return elements_->back();
}

const std::vector<JsonValue>& JsonValue::Elements() const {
    return kind_ == Kind::Array ? *elements_ : kNoElements;
}

JsonValue& JsonValue::operator[](size_t index) {
    if (kind_ != Kind::Array || index >= elements_->size()) throw std::out_of_range("JSON array index out of range");
    return (*elements_)[index];
}

size_t JsonValue::Size() const {
    if (kind_ == Kind::Object) return members_->size();
    if (kind_ == Kind::Array) return elements_->size();
    return 0;
}

void JsonValue::WriteScalarTo(JsonWriter& w) const {
    switch (kind_) {
        case Kind::Null: w.Null(); break;
        case Kind::Bool: w.Bool(int_ != 0); break;
        case Kind::Int: w.Int(int_); break;
        case Kind::Number: w.Number(number_); break;
        case Kind::Money: w.Money(zelto::Money::FromRaw(int_)); break;
        case Kind::String: w.String(text_); break;
        case Kind::Raw: w.Raw(text_); break;
        case Kind::Array:
        case Kind::Object: break;
    }
}

void JsonValue::WriteTo(JsonWriter& w) const {
    // An array or object being written and the index of its next child.
    struct Open {
        const JsonValue* value;
        size_t next;
    };
    std::vector<Open> open;
    auto write_or_open = [&](const JsonValue& value) {
        if (value.kind_ == Kind::Array) {
            w.BeginArray();
            open.push_back({&value, 0});
        } else if (value.kind_ == Kind::Object) {
            w.BeginObject();
            open.push_back({&value, 0});
        } else {
            value.WriteScalarTo(w);
        }
    };
    write_or_open(*this);
    while (!open.empty()) {
        Open& top = open.back();
        const JsonValue& container = *top.value;
        if (top.next == container.Size()) {
            if (container.kind_ == Kind::Array) w.EndArray();
            else w.EndObject();
            open.pop_back();
            continue;
        }
        size_t index = top.next++;
        if (container.kind_ == Kind::Array) {
            write_or_open((*container.elements_)[index]);
        } else {
            const Member& m = (*container.members_)[index];
            w.Key(m.key);
            write_or_open(m.value);
        }
    }
}

std::string JsonValue::Text() const {
    std::string out;
    JsonWriter w(out);
    WriteTo(w);
    return out;
}

}  // namespace zelto
