#include "links/handoff_frame.h"

#include <algorithm>

#include "text/utf8.h"

namespace ostrelka::links {
namespace {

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
    auto pieces = split(text::well_formed_utf8(data), separator);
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
