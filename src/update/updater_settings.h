// The updater's settings, built from the compiled-in configuration.
#pragma once

#include <string>
#include <vector>

#include "common/expected.h"
#include "url/url.h"

namespace ostrelka::update {

struct UpdaterSettings {
    std::vector<url::Url> endpoints;  // asked in this order
    std::string public_key;           // minisign public key file, Base64 as one line
};

// Reads the updater settings from the given endpoint texts; every endpoint must be https.
Expected<UpdaterSettings> make_updater_settings(const std::vector<std::string>& endpoints,
                                                std::string public_key);

// The settings of this build: the primary update host, then the product website.
Expected<UpdaterSettings> updater_settings();

}  // namespace ostrelka::update
