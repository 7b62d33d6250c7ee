#include "bridge/answer_routing.h"

#include <utility>

namespace ostrelka::bridge {

CallSource AnswerRouting::call_arrived(std::string document, std::string origin) {
    latest_document_ = document;
    return CallSource{std::move(document), std::move(origin)};
}

bool AnswerRouting::may_answer(const CallSource& source, const std::string& origin) const {
    return source.document == latest_document_ && source.origin == origin;
}

}  // namespace ostrelka::bridge
