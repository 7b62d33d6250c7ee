#include "bridge/text_cut.h"

#include "text/utf8.h"

namespace ostrelka::bridge {

std::string first_code_points(std::string_view text, std::size_t limit) {
    std::string cut;
    cut.reserve(text.size() < limit * 4 ? text.size() : limit * 4);
    std::size_t position = 0;
    for (std::size_t count = 0; count < limit && position < text.size(); ++count) {
        const auto decoded = ostrelka::text::decode_next(text.substr(position));
        cut += decoded.well_formed ? text.substr(position, decoded.length)
                                   : ostrelka::text::kReplacementCharacter;
        position += decoded.length;
    }
    return cut;
}

}  // namespace ostrelka::bridge
