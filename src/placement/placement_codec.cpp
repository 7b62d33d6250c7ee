/*
 * Reads and writes the placement file's JSON text. Reading feeds nlohmann's SAX parser into
 * StrictRecordsReader, whose nesting level, skip depth and pending field decide each event and
 * reject at the first fault; a completed top object yields the record map. Writing builds the text
 * by hand, listing every field of each record in kPlacementFields order.
 */
#include "placement/placement_codec.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

namespace ostrelka::placement {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A bool fits only a bool field and a number only an integer field; a number outside the field's
// range fails instead of wrapping, so width -1 or 4294967296 is rejected.
template <class Field, class Value>
bool assign_checked(Field& field, Value value) {
    if constexpr (std::is_same_v<Field, bool> != std::is_same_v<Value, bool>) {
        return false;
    } else if constexpr (std::is_same_v<Field, bool>) {
        field = value;
        return true;
    } else {
        if (!std::in_range<Field>(value)) return false;
        field = static_cast<Field>(value);
        return true;
    }
}

std::optional<std::size_t> field_index(std::string_view key) {
    for (std::size_t i = 0; i < kPlacementFields.size(); ++i) {
        if (kPlacementFields[i].key == key) return i;
    }
    return std::nullopt;
}

// Event handler for nlohmann's SAX parser. Answering false stops the parse at the first fault, so
// hostile input costs no more than reading up to it. Values of unknown keys are skipped by depth
// alone, which keeps deep nesting cheap.
class StrictRecordsReader {
  public:
    using json = nlohmann::json;

    bool null() { return scalar_value(); }
    bool boolean(bool value) { return field_value(value); }
    bool number_integer(json::number_integer_t value) { return field_value(value); }
    bool number_unsigned(json::number_unsigned_t value) { return field_value(value); }
    // Floats and strings never fill a field, not even 800.0, so they pass only under an unknown
    // key.
    bool number_float(json::number_float_t, const json::string_t&) { return scalar_value(); }
    bool string(json::string_t&) { return scalar_value(); }
    bool binary(json::binary_t&) { return false; }

    // The outermost object opens the label map, an object under a label starts a record, and any
    // object inside a record is a nested value. Per-record state is reset here because one reader
    // serves every record.
    bool start_object(std::size_t) {
        if (skip_depth_ > 0 || level_ == Level::in_record) return start_nested_value();
        if (level_ == Level::before_top) {
            level_ = Level::in_top;
            return true;
        }
        if (level_ != Level::in_top) return false;
        level_ = Level::in_record;
        record_ = {};
        seen_fields_.reset();
        record_keys_.clear();
        return true;
    }

    bool start_array(std::size_t) {
        // Arrays are allowed only inside a record, so a top-level array or a label mapped to one
        // fails.
        if (skip_depth_ > 0 || level_ == Level::in_record) return start_nested_value();
        return false;
    }

    bool end_object() {
        if (skip_depth_ > 0) return end_nested_value();
        if (level_ == Level::in_record) {
            // A record closes only when key() has marked every field seen.
            if (!seen_fields_.all()) return false;
            records_.emplace(std::move(label_), record_);
            level_ = Level::in_top;
            return true;
        }
        // No record is open, so this closes the top object and ends the text.
        level_ = Level::done;
        return true;
    }

    bool end_array() { return end_nested_value(); }

    bool key(json::string_t& key) {
        if (skip_depth_ > 0) return true;
        // A repeated label fails; inside a record any repeated key fails, known or not, and a
        // known key marks its field seen and waits for its value.
        if (level_ == Level::in_top) {
            if (records_.contains(key)) return false;
            label_ = std::move(key);
            return true;
        }
        if (!record_keys_.insert(key).second) return false;
        pending_field_ = field_index(key);
        if (pending_field_) seen_fields_.set(*pending_field_);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

    std::optional<PlacementRecords> take_result() {
        // A text that stops early leaves level_ short of done and gives nothing.
        if (level_ != Level::done) return std::nullopt;
        return std::move(records_);
    }

  private:
    enum class Level { before_top, in_top, in_record, done };

    // A container as a value inside a record: allowed only for unknown keys, and then skipped.
    bool start_nested_value() {
        // Keys inside a skipped container are ignored, so pending_field_ stays empty and deeper
        // containers only count.
        if (skip_depth_ == 0 && pending_field_) return false;
        ++skip_depth_;
        return true;
    }
    bool end_nested_value() {
        if (skip_depth_ == 0) return false;
        --skip_depth_;
        return true;
    }

    // A value that fits no field: fine only where it is ignored.
    bool scalar_value() {
        if (skip_depth_ > 0) return true;
        return level_ == Level::in_record && !pending_field_;
    }

    template <class Value>
    bool field_value(Value value) {
        if (skip_depth_ > 0 || level_ != Level::in_record || !pending_field_) return scalar_value();
        // Cleared here so the next key starts with no field pending.
        const std::size_t index = *std::exchange(pending_field_, std::nullopt);
        return std::visit([&](auto member) { return assign_checked(record_.*member, value); },
                          kPlacementFields[index].member);
    }

    Level level_ = Level::before_top;
    std::size_t skip_depth_ = 0;
    PlacementRecords records_;
    std::string label_;
    PlacementRecord record_;
    std::bitset<kPlacementFields.size()> seen_fields_;
    std::set<std::string, std::less<>> record_keys_;
    std::optional<std::size_t> pending_field_;
};

// Invalid UTF-8 in a label is replaced instead of making the JSON library throw, so saving never
// fails on a label.
std::string quoted(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Integers go through std::to_string, e.g. x = -1920 writes -1920; bools write true or false.
std::string field_text(const PlacementRecord& record, const PlacementField& field) {
    return std::visit(
        [&](auto member) -> std::string {
            const auto& value = record.*member;
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, bool>) {
                return value ? "true" : "false";
            } else {
                return std::to_string(value);
            }
        },
        field);
}

}  // namespace

Expected<PlacementRecords> parse_placement_records(std::string_view text) {
    // The JSON library would quietly skip a byte-order mark; the file format does not allow one.
    if (text.starts_with(kByteOrderMark)) return Error{"byte-order mark"};
    StrictRecordsReader reader;
    // strict=true makes any text after the object other than white space a failure; comments are
    // refused too.
    const bool parsed = nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &reader,
                                                  nlohmann::json::input_format_t::json,
                                                  /*strict=*/true, /*ignore_comments=*/false);
    auto records = reader.take_result();
    if (!parsed || !records) return Error{"not a placement file"};
    return std::move(*records);
}

std::string format_placement_records(const PlacementRecords& records) {
    if (records.empty()) return "{}";
    std::string text = "{\n";
    bool first_record = true;
    // std::map yields labels in sorted order, so equal maps always write identical text.
    for (const auto& [label, record] : records) {
        if (!first_record) text += ",\n";
        first_record = false;
        text += "  " + quoted(label) + ": {\n";
        bool first_field = true;
        for (const auto& field : kPlacementFields) {
            if (!first_field) text += ",\n";
            first_field = false;
            text += "    \"";
            text += field.key;
            text += "\": " + field_text(record, field.member);
        }
        text += "\n  }";
    }
    text += "\n}";
    return text;
}

}  // namespace ostrelka::placement
