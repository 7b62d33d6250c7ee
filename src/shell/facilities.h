// The six desktop facilities, each made by its own factory. Start-up registers them in this order.
#pragma once

#include <memory>

#include "shell/facility.h"

namespace ostrelka::shell {

std::unique_ptr<Facility> make_single_instance_guard();
std::unique_ptr<Facility> make_deep_link_facility();
std::unique_ptr<Facility> make_window_placement_facility();
std::unique_ptr<Facility> make_opener();
std::unique_ptr<Facility> make_notification_facility();
std::unique_ptr<Facility> make_updater();

}  // namespace ostrelka::shell
