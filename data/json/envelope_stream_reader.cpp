// Posted envelopes read into datasets in one pass over the text, with no tree:
// the parser's events (nlohmann's SAX interface) go straight into the rows.
// Bodies of tens of megabytes are read this way; the result is the one the
// tree readers of envelope_reader.cpp give for the same text:
//   - a text the parser refuses changes no dataset (the rows appended while
//     reading are taken back) and raises the parser's own error;
//   - a member given twice counts with its last value ("data", data.<name>
//     and the members of a row alike), as in the parsed tree;
//   - a row's fields are set in field order once its object is complete, so a
//     value a field cannot take raises for the same field as the tree reader;
//     that failure is raised once the whole text is known to be JSON, after the
//     datasets read before it are complete and with the ones after it left as
//     they were (the tree readers run one after the other).
// Nesting is bounded by PrepareJsonText before the parser starts, and the
// parser itself keeps no recursion, so no posted text reaches deep stacks.
#include <exception>
#include <optional>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "data/json/envelope.h"
#include "data/json/json_reader.h"

namespace zelto {

namespace {

using Json = nlohmann::ordered_json;

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The last value a row's member gave one field.
struct Slot {
    enum class Kind : uint8_t { kNull, kText, kBool, kInt, kUnsigned, kFloat };
    uint64_t row = 0;  // the row it was given in (0: none yet)
    Kind kind = Kind::kNull;
    bool flag = false;
    int64_t integer = 0;
    uint64_t unsigned_integer = 0;
    double number = 0;
    std::string text;  // texts, and objects and arrays as their compact JSON text
};

// One dataset being filled, with what it takes to put it back.
struct Target {
    EnvelopeTarget spec;
    std::optional<DataSet::Checkpoint> checkpoint;
    std::unordered_map<std::string, size_t, TextHash, std::equal_to<>> fields;
    std::vector<size_t> sources;  // each field's slot: that of the first field of its name
    std::vector<Slot> slots;
    bool seen = false;            // its member was in the text
    size_t elements = 0;          // rows: elements read so far
    bool pending_empty = false;   // rows: the first element was {} (alone, it means "no rows")
    std::exception_ptr failure;   // the first value the dataset refused; later rows are not read

    // The member given again: the value read before no longer counts.
    void Reset() {
        if (!seen) return;  // nothing appended yet
        if (checkpoint) spec.dataset->RestoreCheckpoint(std::move(*checkpoint));
        checkpoint = spec.dataset->TakeCheckpoint();
        seen = false;
        elements = 0;
        pending_empty = false;
        failure = nullptr;
    }
};

class EnvelopeEvents {
public:
    explicit EnvelopeEvents(std::span<const EnvelopeTarget> specs) {
        targets_.reserve(specs.size());
        for (const EnvelopeTarget& spec : specs) {
            Target& t = targets_.emplace_back();
            t.spec = spec;
            t.checkpoint = spec.dataset->TakeCheckpoint();
            const size_t count = spec.dataset->FieldCount();
            t.slots.resize(count);
            // The first field of a name wins, as the tree reader's search finds it
            // for each field; a later field of the same name sees the same value.
            for (size_t f = 0; f < count; ++f) {
                t.sources.push_back(t.fields.emplace(spec.dataset->FieldDefAt(f).name, f).first->second);
            }
        }
    }

    // Puts every dataset back as it was before the reading.
    void TakeBack() {
        for (Target& t : targets_) {
            if (t.checkpoint) t.spec.dataset->RestoreCheckpoint(std::move(*t.checkpoint));
            t.checkpoint.reset();
        }
    }

    // After a complete text: the record targets absent from it get their empty
    // row, then the first refusal is raised with the later datasets put back.
    void Finish() {
        for (size_t i = 0; i < targets_.size(); ++i) {
            Target& t = targets_[i];
            if (t.spec.record && !t.seen) AppendEmptyRow(t);
            if (t.failure) {
                for (size_t j = i + 1; j < targets_.size(); ++j) {
                    Target& later = targets_[j];
                    if (later.checkpoint) later.spec.dataset->RestoreCheckpoint(std::move(*later.checkpoint));
                    later.checkpoint.reset();
                }
                std::rethrow_exception(t.failure);
            }
        }
    }

    // ---- the parser's events ----
    bool null() {
        if (capturing()) return capture_->null();
        return Scalar([](Slot& s) { s.kind = Slot::Kind::kNull; });
    }
    bool boolean(bool value) {
        if (capturing()) return capture_->boolean(value);
        return Scalar([value](Slot& s) {
            s.kind = Slot::Kind::kBool;
            s.flag = value;
        });
    }
    bool number_integer(int64_t value) {
        if (capturing()) return capture_->number_integer(value);
        return Scalar([value](Slot& s) {
            s.kind = Slot::Kind::kInt;
            s.integer = value;
        });
    }
    bool number_unsigned(uint64_t value) {
        if (capturing()) return capture_->number_unsigned(value);
        return Scalar([value](Slot& s) {
            s.kind = Slot::Kind::kUnsigned;
            s.unsigned_integer = value;
        });
    }
    bool number_float(double value, const std::string& text) {
        if (capturing()) return capture_->number_float(value, text);
        return Scalar([value](Slot& s) {
            s.kind = Slot::Kind::kFloat;
            s.number = value;
        });
    }
    bool string(std::string& value) {
        if (capturing()) return capture_->string(value);
        return Scalar([&value](Slot& s) {
            s.kind = Slot::Kind::kText;
            s.text.assign(value);
        });
    }
    bool binary(Json::binary_t& value) {  // not produced by the JSON parser
        if (capturing()) return capture_->binary(value);
        return Scalar([](Slot& s) { s.kind = Slot::Kind::kNull; });
    }
    bool start_object(size_t size) { return Open(true, size); }
    bool start_array(size_t size) { return Open(false, size); }
    bool end_object() { return Close(true); }
    bool end_array() { return Close(false); }

    bool key(std::string& name) {
        if (capturing()) return capture_->key(name);
        if (skip_depth_ > 0) return true;
        switch (levels_.back()) {
            case Level::kRoot: next_ = name == "data" ? Role::kData : Role::kSkip; break;
            case Level::kData: {
                next_ = Role::kSkip;
                for (size_t i = 0; i < targets_.size(); ++i) {
                    if (targets_[i].spec.name == name) {
                        next_ = Role::kTarget;
                        next_target_ = i;
                        break;
                    }
                }
                break;
            }
            case Level::kRow: {
                ++row_members_;
                Target& t = targets_[row_target_];
                auto it = t.fields.find(std::string_view(name));
                next_ = it == t.fields.end() ? Role::kSkip : Role::kMember;
                next_slot_ = it == t.fields.end() ? 0 : it->second;
                break;
            }
            default: next_ = Role::kSkip; break;
        }
        return true;
    }

    template <class Exception>
    bool parse_error(size_t, const std::string&, const Exception& error) {
        throw error;  // the parser's own error type and text, as ParseJson raises them
    }

private:
    // What the next value is to the envelope.
    enum class Role : uint8_t { kSkip, kRoot, kData, kTarget, kRowElement, kMember };
    // What an open object or array is to the envelope.
    enum class Level : uint8_t { kRoot, kData, kRows, kRow };

    bool capturing() const { return capture_depth_ > 0; }

    // A value that is no object or array.
    template <class Store>
    bool Scalar(Store&& store) {
        if (skip_depth_ > 0) return true;
        switch (next_) {
            case Role::kMember: {
                Slot& slot = targets_[row_target_].slots[next_slot_];
                store(slot);
                slot.row = row_number_;
                break;
            }
            case Role::kData: ResetAll(); break;  // "data" is no object: nothing to read
            case Role::kTarget: {
                Target& t = targets_[next_target_];
                t.Reset();
                t.seen = true;
                if (t.spec.record) AppendEmptyRow(t);  // a record that is no object: an empty row
                break;
            }
            case Role::kRowElement: RowElement(targets_[rows_target_], Element::kOther); break;
            default: break;
        }
        AfterValue();
        return true;
    }

    bool Open(bool object, size_t size) {
        if (capturing()) {
            ++capture_depth_;
            return object ? capture_->start_object(size) : capture_->start_array(size);
        }
        if (skip_depth_ > 0) {
            ++skip_depth_;
            return true;
        }
        switch (next_) {
            case Role::kRoot:
                if (object) return Push(Level::kRoot);
                break;
            case Role::kData:
                ResetAll();
                if (object) return Push(Level::kData);
                break;
            case Role::kTarget: {
                Target& t = targets_[next_target_];
                t.Reset();
                t.seen = true;
                if (t.spec.record) {
                    if (object) return BeginRow(next_target_);
                    AppendEmptyRow(t);
                } else if (!object) {
                    rows_target_ = next_target_;
                    return Push(Level::kRows);
                }
                break;
            }
            case Role::kRowElement:
                if (object) return BeginRow(rows_target_);
                RowElement(targets_[rows_target_], Element::kOther);
                break;
            case Role::kMember:
                captured_ = Json();
                capture_.emplace(captured_);
                capture_depth_ = 1;
                return object ? capture_->start_object(size) : capture_->start_array(size);
            default: break;
        }
        skip_depth_ = 1;
        return true;
    }

    bool Close(bool object) {
        if (capturing()) {
            const bool ok = object ? capture_->end_object() : capture_->end_array();
            if (--capture_depth_ == 0) {
                Slot& slot = targets_[row_target_].slots[next_slot_];
                slot.kind = Slot::Kind::kText;
                slot.text = JsonText(captured_);
                slot.row = row_number_;
                capture_.reset();
                AfterValue();
            }
            return ok;
        }
        if (skip_depth_ > 0) {
            if (--skip_depth_ == 0) AfterValue();
            return true;
        }
        const Level level = levels_.back();
        levels_.pop_back();
        if (level == Level::kRow) {
            Target& t = targets_[row_target_];
            if (t.spec.record) AppendRow(t, row_number_);
            else RowElement(t, row_members_ > 0 ? Element::kFilled : Element::kEmptyObject);
        }
        AfterValue();
        return true;
    }

    bool Push(Level level) {
        levels_.push_back(level);
        next_ = Role::kSkip;
        if (level == Level::kRows) next_ = Role::kRowElement;
        return true;
    }

    bool BeginRow(size_t target) {
        row_target_ = target;
        row_members_ = 0;
        ++row_number_;
        return Push(Level::kRow);
    }

    // Once a value is complete, the next one of an array of rows is a row again;
    // in objects the key names the role.
    void AfterValue() { next_ = !levels_.empty() && levels_.back() == Level::kRows ? Role::kRowElement : Role::kSkip; }

    void ResetAll() {
        for (Target& t : targets_) t.Reset();
    }

    // An object with members (its values wait in the slots), {}, or any other
    // value (an empty row).
    enum class Element : uint8_t { kFilled, kEmptyObject, kOther };

    // An element of data.<name> is complete: a row unless it is the lone {}.
    void RowElement(Target& t, Element element) {
        if (t.elements++ == 0 && element == Element::kEmptyObject) {
            t.pending_empty = true;
            return;
        }
        if (t.pending_empty) {
            t.pending_empty = false;
            AppendEmptyRow(t);
        }
        if (element == Element::kFilled) AppendRow(t, row_number_);
        else AppendEmptyRow(t);
    }

    void AppendEmptyRow(Target& t) { AppendRow(t, 0); }

    // Appends a row whose fields take the slots given in row `row`; the others
    // stay null. A value a field cannot take drops the row and stops the
    // dataset's reading.
    void AppendRow(Target& t, uint64_t row) {
        if (t.failure) return;
        DataSet& ds = *t.spec.dataset;
        ds.Append();
        try {
            if (row != 0) {
                for (size_t f = 0; f < t.slots.size(); ++f) {
                    const Slot& slot = t.slots[t.sources[f]];
                    if (slot.row == row) SetField(ds.FieldAt(f), slot);
                }
            }
            ds.Post();
        } catch (...) {
            ds.Cancel();
            t.failure = std::current_exception();
        }
    }

    static void SetField(Field field, const Slot& slot) {
        switch (slot.kind) {
            case Slot::Kind::kNull: field.SetNull(); break;
            case Slot::Kind::kText: field.SetString(slot.text); break;
            case Slot::Kind::kBool: field.SetBoolean(slot.flag); break;
            case Slot::Kind::kInt: field.SetInt(slot.integer); break;
            case Slot::Kind::kUnsigned:
                if (slot.unsigned_integer <= static_cast<uint64_t>(INT64_MAX)) {
                    field.SetInt(static_cast<int64_t>(slot.unsigned_integer));
                } else {
                    field.SetFloat(static_cast<double>(slot.unsigned_integer));
                }
                break;
            case Slot::Kind::kFloat: field.SetFloat(slot.number); break;
        }
    }

    std::vector<Target> targets_;
    std::vector<Level> levels_;
    Role next_ = Role::kRoot;
    size_t next_target_ = 0, next_slot_ = 0;
    size_t rows_target_ = 0, row_target_ = 0;
    size_t row_members_ = 0;
    uint64_t row_number_ = 0;
    size_t skip_depth_ = 0;
    // A member's object or array value, built as the tree parser builds it
    // and kept as its text.
    Json captured_;
    std::optional<nlohmann::detail::json_sax_dom_parser<Json>> capture_;
    size_t capture_depth_ = 0;
};

}  // namespace

void ReadEnvelopeDataSets(std::string_view text, std::span<const EnvelopeTarget> targets) {
    std::string rewritten;
    const std::string_view json = PrepareJsonText(text, rewritten);
    EnvelopeEvents events(targets);
    try {
        Json::sax_parse(json.data(), json.data() + json.size(), &events);
    } catch (...) {
        events.TakeBack();
        throw;
    }
    events.Finish();
}

}  // namespace zelto
