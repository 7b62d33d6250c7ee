// Any bytes on the instance socket: the reader never holds more than the bound, and whatever it
// decodes survives being sent again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "links/handoff_frame.h"

using namespace ostrelka::links;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks how the stream is cut into reads.
    const std::size_t chunk = data[0] % 16 + 1;
    std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    HandoffFrameReader reader;
    while (!stream.empty() && reader.state() == HandoffFrameReader::State::incomplete) {
        reader.feed(stream.substr(0, chunk));
        stream.remove_prefix(std::min(chunk, stream.size()));
    }
    if (reader.data().size() > kMaxFrameDataSize) std::abort();
    if (reader.state() != HandoffFrameReader::State::complete) return 0;

    auto handoff = decode_handoff_data(reader.format(), reader.data());
    if (!handoff) return 0;
    auto frame = encode_handoff_frame(*handoff);
    if (!frame) return 0;
    HandoffFrameReader again;
    if (again.feed(*frame) != HandoffFrameReader::State::complete) std::abort();
    auto decoded = decode_handoff_data(again.format(), again.data());
    if (!decoded || decoded->working_directory != handoff->working_directory ||
        decoded->arguments != handoff->arguments) {
        std::abort();
    }
    return 0;
}
