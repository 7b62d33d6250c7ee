// What the running instance does with a later launch's command line.
#pragma once

#include <string>
#include <vector>

#include "links/deep_link_facility.h"
#include "links/handoff_frame.h"
#include "port/shell_context.h"

namespace ostrelka::links {

// The single-instance guard's callback: brings the main window forward, whatever was handed over.
void on_second_launch(const ShellContext& shell, const std::vector<std::string>& arguments,
                      const std::string& working_directory);

// The deep-link facility sees the arguments first (its link event is handled at once), then
// on_second_launch runs. Only after both may the later launch be answered.
void receive_handoff(const ShellContext& shell, DeepLinkFacility& deep_links,
                     const Handoff& handoff);

}  // namespace ostrelka::links
