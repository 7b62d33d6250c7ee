// The frame in which a later launch hands its working directory and command line to the running
// instance: an 8-byte little-endian format number, a 4-byte little-endian data size, then the data.
// A launch the desktop started sends a second frame of the same layout after it, with its
// activation token; an instance that predates it reads the first frame and ignores what follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.h"
#include "shell_interface/launch_command_line.h"

namespace ostrelka::links {

// The format we send: the directory, then a 0x00 byte before each argument.
inline constexpr std::uint64_t kNullSeparatedFormat = 1543;
// An older sender's format: data up to its first 0x00 byte, "|" between the pieces.
inline constexpr std::uint64_t kBarSeparatedFormat = 1542;

// The second frame's format: the activation token in the form of encode_activation.
inline constexpr std::uint64_t kActivationFormat = 1544;

inline constexpr std::size_t kFrameHeaderSize = 12;
// No real command line comes near this; the bound keeps a hostile size field from making the
// running instance hold an arbitrary amount of memory for one connection.
inline constexpr std::uint32_t kMaxFrameDataSize = 1U << 20;
inline constexpr std::uint32_t kMaxActivationDataSize = 4096;

// The whole frame in the null-separated format, followed by the activation frame when the handoff
// carries a token; an error when the data would exceed the bound.
Expected<std::string> encode_handoff_frame(const LaunchCommandLine& handoff);

// The directory and arguments carried by `data` in `format`. Invalid UTF-8 becomes U+FFFD.
// Nothing for a format other than the two above.
std::optional<LaunchCommandLine> decode_handoff_data(std::uint64_t format, std::string_view data);

// Collects the frames of one handoff from a byte stream that may arrive in pieces.
class HandoffFrameReader {
  public:
    enum class State {
        incomplete,    // the command line has not all arrived
        command_line,  // it has; an activation frame may still follow
        complete,      // nothing more is read: the activation frame is in, or none is coming
        oversized,     // the command line's size field exceeds the bound
    };

    // Takes the bytes that belong to the frames; anything after them is ignored, and so is a
    // second frame of another format or beyond its bound.
    State feed(std::string_view bytes);
    // The sender has closed its side: whatever second frame was under way is not coming.
    State end_of_stream();

    State state() const { return state_; }
    std::uint64_t format() const { return format_; }
    const std::string& data() const { return data_; }
    // The activation frame's data; empty unless it arrived whole. A caller that stops waiting
    // while the frame is under way gets no part of it.
    std::string_view activation_data() const {
        return state_ == State::complete ? std::string_view(activation_data_) : std::string_view();
    }

  private:
    State state_ = State::incomplete;
    std::string header_;
    std::uint64_t format_ = 0;
    std::uint32_t data_size_ = 0;
    std::string data_;
    std::string activation_header_;
    std::uint32_t activation_size_ = 0;
    std::string activation_data_;
};

}  // namespace ostrelka::links
