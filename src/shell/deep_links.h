// The deep-link facility's start: the launch's own command line gives the current links. The link
// rule itself and the link event live in the shell's links::DeepLinkFacility.
#pragma once

#include <string>
#include <vector>

#include "shell/facility.h"

namespace ostrelka::shell {

class DeepLinks final : public Facility {
  public:
    Status start_before_gui(const std::vector<std::string>& arguments) override;
    Status start(QtShell& shell) override;

  private:
    std::vector<std::string> launch_arguments_;
};

}  // namespace ostrelka::shell
