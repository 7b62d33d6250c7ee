#include "windows_core/toast_document.h"

#include <utility>
#include <vector>

#include "text/utf8.h"

namespace ostrelka::windows_core {
namespace {

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<XmlElement> children;
};

bool is_xml_character(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
}

// Escapes markup characters and drops the characters XML 1.0 cannot carry (control characters,
// U+FFFE, U+FFFF), which would otherwise make the whole document unreadable; broken UTF-8 becomes
// U+FFFD.
void append_escaped(std::string& out, std::string_view value) {
    while (!value.empty()) {
        const auto decoded = text::decode_next(value);
        const std::string_view sequence = value.substr(0, decoded.length);
        value.remove_prefix(decoded.length);
        if (!decoded.well_formed) {
            out += text::kReplacementCharacter;
            continue;
        }
        switch (decoded.value) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                if (is_xml_character(decoded.value)) out += sequence;
        }
    }
}

void serialize(std::string& out, const XmlElement& element) {
    out += '<' + element.name;
    for (const auto& [name, value] : element.attributes) {
        out += ' ' + name + "=\"";
        append_escaped(out, value);
        out += '"';
    }
    if (element.text.empty() && element.children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    append_escaped(out, element.text);
    for (const auto& child : element.children) serialize(out, child);
    out += "</" + element.name + '>';
}

XmlElement text_element(std::string id, std::string_view content) {
    return {"text", {{"id", std::move(id)}}, std::string(content), {}};
}

}  // namespace

std::string build_toast_document(std::string_view title, std::string_view text,
                                 unsigned windows_major_version) {
    const char* toast_template = windows_major_version > 6 ? "ToastGeneric" : "ToastText04";
    XmlElement binding{"binding",
                       {{"template", toast_template}},
                       "",
                       {text_element("1", title), text_element("2", ""), text_element("3", text)}};
    XmlElement toast{"toast",
                     {{"duration", "short"}},
                     "",
                     {XmlElement{"visual", {}, "", {std::move(binding)}},
                      XmlElement{"audio", {{"silent", "true"}}, "", {}}}};
    std::string document;
    serialize(document, toast);
    return document;
}

}  // namespace ostrelka::windows_core
