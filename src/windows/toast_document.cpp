#include "windows/toast_document.h"

#include <utility>
#include <vector>

namespace ostrelka::windows {
namespace {

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<XmlElement> children;
};

// Escapes markup characters and drops the control characters XML 1.0 cannot carry, which would
// otherwise make the whole document unreadable.
void append_escaped(std::string& out, std::string_view value) {
    for (const char c : value) {
        switch (c) {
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
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') {
                    out += c;
                }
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

}  // namespace ostrelka::windows
