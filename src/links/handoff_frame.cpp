#include "links/handoff_frame.h"

#include <algorithm>

namespace ostrelka::links {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

template <class Integer>
void append_little_endian(std::string& out, Integer value) {
    for (std::size_t i = 0; i < sizeof(Integer); ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

template <class Integer>
Integer read_little_endian(std::string_view bytes) {
    Integer value = 0;
    for (std::size_t i = 0; i < sizeof(Integer); ++i) {
        value |= static_cast<Integer>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    return value;
}

// Each maximal ill-formed subsequence becomes one U+FFFD, as browsers decode UTF-8.
std::string with_invalid_utf8_replaced(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            text.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        std::size_t continuation_count = 0;
        unsigned char lower = 0x80;
        unsigned char upper = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuation_count = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuation_count = 2;
            if (lead == 0xE0) lower = 0xA0;  // overlong
            if (lead == 0xED) upper = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuation_count = 3;
            if (lead == 0xF0) lower = 0x90;  // overlong
            if (lead == 0xF4) upper = 0x8F;  // beyond U+10FFFF
        } else {
            text.append(kReplacementCharacter);
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        std::size_t seen = 0;
        while (seen < continuation_count && end < bytes.size()) {
            const auto next = static_cast<unsigned char>(bytes[end]);
            if (next < lower || next > upper) break;
            lower = 0x80;
            upper = 0xBF;
            ++end;
            ++seen;
        }
        if (seen == continuation_count) {
            text.append(bytes.substr(i, end - i));
        } else {
            text.append(kReplacementCharacter);  // the offending byte starts the next round
        }
        i = end;
    }
    return text;
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    for (;;) {
        const auto at = text.find(separator);
        pieces.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

}  // namespace

Expected<std::string> encode_handoff_frame(const Handoff& handoff) {
    std::string data = handoff.working_directory;
    for (const auto& argument : handoff.arguments) {
        data.push_back('\0');
        data.append(argument);
    }
    if (data.size() > kMaxFrameDataSize) return Error{"command line too long to hand over"};
    std::string frame;
    frame.reserve(kFrameHeaderSize + data.size());
    append_little_endian(frame, kNullSeparatedFormat);
    append_little_endian(frame, static_cast<std::uint32_t>(data.size()));
    frame.append(data);
    return frame;
}

std::optional<Handoff> decode_handoff_data(std::uint64_t format, std::string_view data) {
    char separator = '\0';
    if (format == kBarSeparatedFormat) {
        data = data.substr(0, data.find('\0'));
        separator = '|';
    } else if (format != kNullSeparatedFormat) {
        return std::nullopt;
    }
    auto pieces = split(with_invalid_utf8_replaced(data), separator);
    Handoff handoff;
    handoff.working_directory = std::move(pieces.front());
    handoff.arguments.assign(std::make_move_iterator(pieces.begin() + 1),
                             std::make_move_iterator(pieces.end()));
    return handoff;
}

HandoffFrameReader::State HandoffFrameReader::feed(std::string_view bytes) {
    if (state_ != State::incomplete) return state_;
    if (header_.size() < kFrameHeaderSize) {
        const auto taken = std::min(kFrameHeaderSize - header_.size(), bytes.size());
        header_.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (header_.size() < kFrameHeaderSize) return state_;
        format_ = read_little_endian<std::uint64_t>(header_);
        data_size_ = read_little_endian<std::uint32_t>(std::string_view(header_).substr(8));
        if (data_size_ > kMaxFrameDataSize) return state_ = State::oversized;
    }
    const auto taken = std::min<std::size_t>(data_size_ - data_.size(), bytes.size());
    data_.append(bytes.substr(0, taken));
    if (data_.size() == data_size_) state_ = State::complete;
    return state_;
}

}  // namespace ostrelka::links
