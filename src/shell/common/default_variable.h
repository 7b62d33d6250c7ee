// A variable of the environment that the application object or the engine reads as it is made.
#pragma once

namespace ostrelka::shell {

// While it lives, the variable has this value, unless the user gave it one (theirs wins) or the
// value is null (nothing is set). It is unset again at the end, so the programs started later
// (a browser, the restarted program) choose for themselves.
class DefaultVariable {
  public:
    DefaultVariable(const char* name, const char* value);
    ~DefaultVariable();
    DefaultVariable(const DefaultVariable&) = delete;
    DefaultVariable& operator=(const DefaultVariable&) = delete;

  private:
    const char* name_;
    bool set_ = false;
};

}  // namespace ostrelka::shell
