// Answers reach only the document that asked, and only while the page keeps its origin.
#include <gtest/gtest.h>

#include "bridge/answer_routing.h"
#include "support/panel.h"

namespace ostrelka::bridge {
namespace {

const std::string kPanel = testing::kPanelRoot + ":443";

TEST(AnswerRouting, AnswersTheDocumentThatAskedWhileItIsTheLatest) {
    AnswerRouting routing;
    const auto first = routing.call_arrived("belge-1", kPanel);
    const auto second = routing.call_arrived("belge-1", kPanel);
    EXPECT_TRUE(routing.may_answer(first, kPanel));
    EXPECT_TRUE(routing.may_answer(second, kPanel));
}

TEST(AnswerRouting, DropsAnAnswerOnceAnotherDocumentOfTheSameOriginHasCalled) {
    AnswerRouting routing;
    const auto old_call = routing.call_arrived("belge-1", kPanel);
    const auto new_call = routing.call_arrived("belge-2", kPanel);
    EXPECT_FALSE(routing.may_answer(old_call, kPanel));
    EXPECT_TRUE(routing.may_answer(new_call, kPanel));
}

TEST(AnswerRouting, DropsAnAnswerWhenThePageHasMovedToAnotherOrigin) {
    AnswerRouting routing;
    const auto call = routing.call_arrived("belge-1", kPanel);
    EXPECT_FALSE(routing.may_answer(call, testing::kPanelRoot + ":8443"));
    EXPECT_FALSE(routing.may_answer(call, "https://evil.example:443"));
}

}  // namespace
}  // namespace ostrelka::bridge
