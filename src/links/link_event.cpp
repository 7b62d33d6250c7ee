#include "links/link_event.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "url/url.h"

namespace ostrelka::links {
namespace {

// Accepts exactly one flat array of strings; anything else stops the parse at once, so a hostile
// payload never builds a document or nests.
class StringArrayReader : public nlohmann::json_sax<nlohmann::json> {
  public:
    bool null() override { return false; }
    bool boolean(bool) override { return false; }
    bool number_integer(number_integer_t) override { return false; }
    bool number_unsigned(number_unsigned_t) override { return false; }
    bool number_float(number_float_t, const string_t&) override { return false; }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return false; }
    bool key(string_t&) override { return false; }
    bool end_object() override { return false; }
    bool start_array(std::size_t) override {
        if (in_array_) return false;
        in_array_ = true;
        return true;
    }
    bool end_array() override { return true; }
    bool string(string_t& value) override {
        if (!in_array_) return false;
        elements.push_back(std::move(value));
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    std::vector<std::string> elements;

  private:
    bool in_array_ = false;
};

}  // namespace

std::string link_event_payload(const std::string& serialized_link) {
    return nlohmann::json::array({serialized_link})
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::string> first_link_of_payload(std::string_view payload) {
    // The JSON reader would skip a byte-order mark; the payload allows white space only.
    if (payload.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    StringArrayReader reader;
    if (!nlohmann::json::sax_parse(payload, &reader)) return std::nullopt;
    std::optional<std::string> first;
    for (const auto& element : reader.elements) {
        auto link = url::Url::parse(element);
        if (!link) return std::nullopt;
        if (!first) first = link->href();
    }
    return first;
}

}  // namespace ostrelka::links
