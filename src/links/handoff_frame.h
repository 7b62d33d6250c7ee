// The frame in which a later launch hands its working directory and command line to the running
// instance: an 8-byte little-endian format number, a 4-byte little-endian data size, then the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.h"

namespace ostrelka::links {

struct Handoff {
    std::string working_directory;
    std::vector<std::string> arguments;  // argument 0, the program path, first
};

// The format we send: the directory, then a 0x00 byte before each argument.
inline constexpr std::uint64_t kNullSeparatedFormat = 1543;
// An older sender's format: data up to its first 0x00 byte, "|" between the pieces.
inline constexpr std::uint64_t kBarSeparatedFormat = 1542;

inline constexpr std::size_t kFrameHeaderSize = 12;
// No real command line comes near this; the bound keeps a hostile size field from making the
// running instance hold an arbitrary amount of memory for one connection.
inline constexpr std::uint32_t kMaxFrameDataSize = 1U << 20;

// The whole frame in the null-separated format, or an error when the data would exceed the bound.
Expected<std::string> encode_handoff_frame(const Handoff& handoff);

// The directory and arguments carried by `data` in `format`. Invalid UTF-8 becomes U+FFFD.
// Nothing for a format other than the two above.
std::optional<Handoff> decode_handoff_data(std::uint64_t format, std::string_view data);

// Collects one frame from a byte stream that may arrive in pieces.
class HandoffFrameReader {
  public:
    enum class State { incomplete, complete, oversized };

    // Takes the bytes that belong to the frame; bytes after a complete frame are ignored.
    State feed(std::string_view bytes);

    State state() const { return state_; }
    std::uint64_t format() const { return format_; }
    const std::string& data() const { return data_; }

  private:
    State state_ = State::incomplete;
    std::string header_;
    std::uint64_t format_ = 0;
    std::uint32_t data_size_ = 0;
    std::string data_;
};

}  // namespace ostrelka::links
