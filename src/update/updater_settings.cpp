#include "update/updater_settings.h"

#include "common/build_config.h"

namespace ostrelka::update {

Expected<UpdaterSettings> make_updater_settings(const std::vector<std::string>& endpoints,
                                                std::string public_key) {
    UpdaterSettings settings;
    for (const auto& text : endpoints) {
        auto endpoint = url::Url::parse(text);
        if (!endpoint) return endpoint.error();
        if (endpoint->scheme() != "https") {
            return Error{
                "The configured updater endpoint must use a secure protocol like `https`."};
        }
        settings.endpoints.push_back(std::move(endpoint).value());
    }
    settings.public_key = std::move(public_key);
    return settings;
}

Expected<UpdaterSettings> updater_settings() {
    return make_updater_settings(
        {std::string("https://") + build_config::kUpdateHost + "/guncelleme.json",
         std::string("https://") + build_config::kWebsiteHost + "/indir/guncelleme.json"},
        build_config::kUpdaterPublicKey);
}

}  // namespace ostrelka::update
