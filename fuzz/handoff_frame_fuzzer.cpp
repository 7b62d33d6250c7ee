// Any bytes on the instance socket: the reader never holds more than the bounds, and whatever it
// decodes, activation token included, survives being sent again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "links/activation.h"
#include "links/handoff_frame.h"

using namespace ostrelka::links;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks how the stream is cut into reads.
    const std::size_t chunk = data[0] % 16 + 1;
    std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    using State = HandoffFrameReader::State;
    HandoffFrameReader reader;
    while (!stream.empty() &&
           (reader.state() == State::incomplete || reader.state() == State::command_line)) {
        reader.feed(stream.substr(0, chunk));
        stream.remove_prefix(std::min(chunk, stream.size()));
    }
    if (reader.end_of_stream() != State::complete) return 0;
    if (reader.data().size() > kMaxFrameDataSize ||
        reader.activation_data().size() > kMaxActivationDataSize) {
        std::abort();
    }

    auto handoff = decode_handoff_data(reader.format(), reader.data());
    if (!handoff) return 0;
    handoff->activation = decode_activation(reader.activation_data());
    auto frame = encode_handoff_frame(*handoff);
    if (!frame) return 0;
    HandoffFrameReader again;
    again.feed(*frame);
    if (again.end_of_stream() != State::complete) std::abort();
    auto decoded = decode_handoff_data(again.format(), again.data());
    if (!decoded || decoded->working_directory != handoff->working_directory ||
        decoded->arguments != handoff->arguments ||
        decode_activation(again.activation_data()) != handoff->activation) {
        std::abort();
    }
    return 0;
}
