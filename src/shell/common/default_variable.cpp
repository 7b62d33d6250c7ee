#include "shell/common/default_variable.h"

#include <cstdlib>

namespace ostrelka::shell {

DefaultVariable::DefaultVariable(const char* name, const char* value) : name_(name) {
    if (value == nullptr || std::getenv(name) != nullptr) return;
    setenv(name, value, /*overwrite=*/0);
    set_ = true;
}

DefaultVariable::~DefaultVariable() {
    if (set_) unsetenv(name_);
}

}  // namespace ostrelka::shell
