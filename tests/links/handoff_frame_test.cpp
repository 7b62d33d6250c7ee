#include "links/handoff_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "links/activation.h"

namespace ostrelka::links {
namespace {

using namespace std::string_literals;

std::string header(std::uint64_t format, std::uint32_t size) {
    std::string bytes;
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((format >> (8 * i)) & 0xFF));
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
    return bytes;
}

TEST(HandoffFrame, EncodesTheNullSeparatedLayout) {
    auto frame =
        encode_handoff_frame({"/home/ayşe", {"/usr/bin/ostrelka", "ostrelka://gorevler"}, {}});
    ASSERT_TRUE(frame.ok());
    const auto data = "/home/ayşe\0/usr/bin/ostrelka\0ostrelka://gorevler"s;
    EXPECT_EQ(*frame, header(1543, static_cast<std::uint32_t>(data.size())) + data);
}

TEST(HandoffFrame, RefusesToEncodeBeyondTheBound) {
    EXPECT_FALSE(encode_handoff_frame({"", {std::string(kMaxFrameDataSize, 'a')}, {}}).ok());
    EXPECT_TRUE(encode_handoff_frame({"", {std::string(kMaxFrameDataSize - 1, 'a')}, {}}).ok());
}

TEST(HandoffFrame, ReaderReassemblesAFrameArrivingByteByByte) {
    const LaunchCommandLine sent{"/tmp", {"ostrelka", "", "ostrelka://mesajlar#son"}, {}};
    auto frame = encode_handoff_frame(sent);
    ASSERT_TRUE(frame.ok());
    HandoffFrameReader reader;
    for (std::size_t i = 0; i + 1 < frame->size(); ++i) {
        ASSERT_EQ(reader.feed(frame->substr(i, 1)), HandoffFrameReader::State::incomplete);
    }
    ASSERT_EQ(reader.feed(frame->substr(frame->size() - 1) + "trailing"),
              HandoffFrameReader::State::command_line);
    ASSERT_EQ(reader.end_of_stream(), HandoffFrameReader::State::complete);
    EXPECT_EQ(reader.activation_data(), "");
    auto received = decode_handoff_data(reader.format(), reader.data());
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->working_directory, sent.working_directory);
    EXPECT_EQ(received->arguments, sent.arguments);
}

TEST(HandoffFrame, ReaderStopsAtAnOversizedFrameWithoutWaitingForItsData) {
    HandoffFrameReader at_bound;
    EXPECT_EQ(at_bound.feed(header(1543, kMaxFrameDataSize)),
              HandoffFrameReader::State::incomplete);
    for (std::uint32_t size : {kMaxFrameDataSize + 1, 0xFFFFFFFFU}) {
        HandoffFrameReader reader;
        EXPECT_EQ(reader.feed(header(1543, size) + "abc"), HandoffFrameReader::State::oversized);
        EXPECT_TRUE(reader.data().empty());
    }
    HandoffFrameReader empty;
    EXPECT_EQ(empty.feed(header(1543, 0)), HandoffFrameReader::State::command_line);
}

TEST(HandoffFrame, ActivationTokenFollowsInASecondFrameThatOlderInstancesNeverRead) {
    const LaunchCommandLine plain{"/d", {"ostrelka", "ostrelka://takvim"}, {}};
    LaunchCommandLine started = plain;
    started.activation = {"shell/ostrelka/7_TIME1234", "a1b2-c3"};
    auto without = encode_handoff_frame(plain);
    auto with = encode_handoff_frame(started);
    ASSERT_TRUE(without.ok() && with.ok());
    // An older instance reads one frame and ignores what follows it.
    ASSERT_EQ(with->substr(0, without->size()), *without);
    const auto activation =
        "DESKTOP_STARTUP_ID=shell/ostrelka/7_TIME1234\0XDG_ACTIVATION_TOKEN=a1b2-c3"s;
    EXPECT_EQ(with->substr(without->size()),
              header(1544, static_cast<std::uint32_t>(activation.size())) + activation);

    HandoffFrameReader reader;
    for (char byte : *with) reader.feed(std::string_view(&byte, 1));
    EXPECT_EQ(reader.state(), HandoffFrameReader::State::complete);
    EXPECT_EQ(decode_activation(reader.activation_data()), started.activation);
}

TEST(HandoffFrame, ASecondFrameOfAnotherFormatBeyondTheBoundOrCutShortCarriesNoToken) {
    const auto command_line = header(1543, 2) + "/d";
    const std::string token = "DESKTOP_STARTUP_ID=x_TIME1";
    const auto size = static_cast<std::uint32_t>(token.size());
    const std::pair<std::string, HandoffFrameReader::State> cases[] = {
        {header(1545, size) + token, HandoffFrameReader::State::complete},
        {header(1544, kMaxActivationDataSize + 1) + token, HandoffFrameReader::State::complete},
        {header(1544, size) + token.substr(0, 5), HandoffFrameReader::State::command_line},
        {header(1544, size).substr(0, 7), HandoffFrameReader::State::command_line},
    };
    for (const auto& [second, state] : cases) {
        HandoffFrameReader reader;
        EXPECT_EQ(reader.feed(command_line + second), state) << second.size();
        EXPECT_EQ(reader.activation_data(), "") << "no part of a frame still under way";
        EXPECT_EQ(reader.end_of_stream(), HandoffFrameReader::State::complete);
        EXPECT_EQ(reader.activation_data(), "");
        EXPECT_EQ(reader.data(), "/d");
    }
}

struct DecodeCase {
    std::uint64_t format;
    std::string data;
    std::string directory;
    std::vector<std::string> arguments;
};

TEST(HandoffFrame, DecodesBothFormats) {
    const DecodeCase cases[] = {
        {1543, "", "", {}},
        {1543, "/d\0prog\0ostrelka://a"s, "/d", {"prog", "ostrelka://a"}},
        {1543, "/d\0\0"s, "/d", {"", ""}},
        {1543, "/d\0a|b"s, "/d", {"a|b"}},
        {1542, "/d|prog|ostrelka://a", "/d", {"prog", "ostrelka://a"}},
        {1542, "/d|prog\0|ignored"s, "/d", {"prog"}},
        {1542, "/d||"s, "/d", {"", ""}},
        {1542, "\0/d|x"s, "", {}},
    };
    for (const auto& c : cases) {
        auto handoff = decode_handoff_data(c.format, c.data);
        ASSERT_TRUE(handoff.has_value()) << c.data;
        EXPECT_EQ(handoff->working_directory, c.directory) << c.data;
        EXPECT_EQ(handoff->arguments, c.arguments) << c.data;
    }
}

TEST(HandoffFrame, IgnoresEveryOtherFormat) {
    for (std::uint64_t format : {0ULL, 1541ULL, 1544ULL, 1543ULL + (1ULL << 32), ~0ULL}) {
        EXPECT_FALSE(decode_handoff_data(format, "/d\0prog"s).has_value()) << format;
    }
}

TEST(HandoffFrame, ReplacesInvalidUtf8) {
    const std::string r = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"ş€😀", "ş€😀"},
        {"a\xFF"
         "b",
         "a" + r + "b"},
        {"\xC0\xAF", r + r},                  // overlong
        {"\xED\xA0\x80", r + r + r},          // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
        {"\xE2\x82"
         "x",
         r + "x"},            // truncated, then ASCII
        {"\xF0\x9F\x98", r},  // truncated at the end
    };
    for (const auto& [bytes, text] : cases) {
        auto handoff = decode_handoff_data(1543, "/d\0"s + bytes + "\0"s + bytes);
        ASSERT_TRUE(handoff.has_value());
        EXPECT_EQ(handoff->arguments, (std::vector<std::string>{text, text})) << bytes;
    }
    // A separator cut into a broken sequence still separates.
    auto handoff = decode_handoff_data(1543, "\xE2\0x"s);
    ASSERT_TRUE(handoff.has_value());
    EXPECT_EQ(handoff->working_directory, r);
    EXPECT_EQ(handoff->arguments, std::vector<std::string>{"x"});
}

}  // namespace
}  // namespace ostrelka::links
