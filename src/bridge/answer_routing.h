// Which page may hear a bridge answer. Call numbers start again in every document, so an answer
// that arrives after its document was replaced would settle whatever call of the new document
// carries the same number. Each document's script picks a key of its own and sends it with every
// call; an answer goes out only while its document is still the page's latest one, and only to the
// origin that asked.
#pragma once

#include <string>

namespace ostrelka::bridge {

// Where a call came from: the calling document's key and the page's origin at that moment.
struct CallSource {
    std::string document;
    std::string origin;
};

class AnswerRouting {
  public:
    // A call arrived; a document that calls for the first time has replaced the earlier ones.
    CallSource call_arrived(std::string document, std::string origin);

    // Whether the answer to a call from `source` may be sent now that the page shows `origin`.
    bool may_answer(const CallSource& source, const std::string& origin) const;

  private:
    std::string latest_document_;
};

}  // namespace ostrelka::bridge
