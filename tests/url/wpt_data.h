// The Web Platform Tests' URL data as the conformance runs read it, and the check of a host
// conversion entry, which the Linux run and the Windows port's run under Wine share.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace ostrelka::url {

// One data file of tests/url/wpt/, parsed.
nlohmann::json load_wpt_data(const std::string& name);

// A toascii.json entry, as the host of "https://<input>/x": empty when it passes, otherwise what
// differed.
std::string check_toascii_entry(const nlohmann::json& entry);

}  // namespace ostrelka::url
