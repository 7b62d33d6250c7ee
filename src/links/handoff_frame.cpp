#include "links/handoff_frame.h"

#include <algorithm>

#include "links/activation.h"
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

Expected<std::string> encode_handoff_frame(const LaunchCommandLine& handoff) {
    std::string data = handoff.working_directory;
    for (const auto& argument : handoff.arguments) {
        data.push_back('\0');
        data.append(argument);
    }
    if (data.size() > kMaxFrameDataSize) return Error{"command line too long to hand over"};
    const auto activation = encode_activation(handoff.activation);
    if (activation.size() > kMaxActivationDataSize) return Error{"activation token too long"};
    std::string frame;
    frame.reserve(2 * kFrameHeaderSize + data.size() + activation.size());
    append_little_endian(frame, kNullSeparatedFormat);
    append_little_endian(frame, static_cast<std::uint32_t>(data.size()));
    frame.append(data);
    if (!activation.empty()) {
        append_little_endian(frame, kActivationFormat);
        append_little_endian(frame, static_cast<std::uint32_t>(activation.size()));
        frame.append(activation);
    }
    return frame;
}

std::optional<LaunchCommandLine> decode_handoff_data(std::uint64_t format, std::string_view data) {
    char separator = '\0';
    if (format == kBarSeparatedFormat) {
        data = data.substr(0, data.find('\0'));
        separator = '|';
    } else if (format != kNullSeparatedFormat) {
        return std::nullopt;
    }
    auto pieces = split(text::well_formed_utf8(data), separator);
    LaunchCommandLine handoff;
    handoff.working_directory = std::move(pieces.front());
    handoff.arguments.assign(std::make_move_iterator(pieces.begin() + 1),
                             std::make_move_iterator(pieces.end()));
    return handoff;
}

HandoffFrameReader::State HandoffFrameReader::feed(std::string_view bytes) {
    // Moves bytes into `into` until it holds `size` of them.
    const auto take = [&bytes](std::string& into, std::size_t size) {
        const auto taken = std::min(size - into.size(), bytes.size());
        into.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        return into.size() == size;
    };
    if (state_ == State::incomplete) {
        if (header_.size() < kFrameHeaderSize) {
            if (!take(header_, kFrameHeaderSize)) return state_;
            format_ = read_little_endian<std::uint64_t>(header_);
            data_size_ = read_little_endian<std::uint32_t>(std::string_view(header_).substr(8));
            if (data_size_ > kMaxFrameDataSize) return state_ = State::oversized;
        }
        if (!take(data_, data_size_)) return state_;
        state_ = State::command_line;
    }
    if (state_ != State::command_line) return state_;
    if (activation_header_.size() < kFrameHeaderSize) {
        if (!take(activation_header_, kFrameHeaderSize)) return state_;
        activation_size_ =
            read_little_endian<std::uint32_t>(std::string_view(activation_header_).substr(8));
        if (read_little_endian<std::uint64_t>(activation_header_) != kActivationFormat ||
            activation_size_ > kMaxActivationDataSize) {
            return state_ = State::complete;
        }
    }
    if (take(activation_data_, activation_size_)) state_ = State::complete;
    return state_;
}

HandoffFrameReader::State HandoffFrameReader::end_of_stream() {
    if (state_ == State::command_line) {
        activation_data_.clear();  // a frame cut short carries no token
        state_ = State::complete;
    }
    return state_;
}

}  // namespace ostrelka::links
