#include "update/updater_settings.h"

#include <gtest/gtest.h>

namespace ostrelka::update {
namespace {

TEST(UpdaterSettings, BuildHasTwoHttpsEndpointsInOrderAndThePublicKey) {
    auto settings = updater_settings();
    ASSERT_TRUE(settings.ok()) << settings.error().message;
    ASSERT_EQ(settings->endpoints.size(), 2u);
    EXPECT_EQ(settings->endpoints[0].href(), "https://guncelleme.localhost/guncelleme.json");
    EXPECT_EQ(settings->endpoints[1].href(), "https://www.localhost/indir/guncelleme.json");
    EXPECT_EQ(settings->public_key.size(), 152u);
}

TEST(UpdaterSettings, AnEndpointThatIsNotHttpsIsRejected) {
    for (const char* endpoint : {"http://guncelleme.localhost/guncelleme.json", "ftp://x/y",
                                 "wss://guncelleme.localhost/"}) {
        auto settings = make_updater_settings({"https://a.example/", endpoint}, "key");
        ASSERT_FALSE(settings.ok()) << endpoint;
        EXPECT_EQ(settings.error().message,
                  "The configured updater endpoint must use a secure protocol like `https`.");
    }
}

TEST(UpdaterSettings, AnEndpointThatIsNotAUrlIsRejected) {
    EXPECT_FALSE(make_updater_settings({"guncelleme.json"}, "key").ok());
}

}  // namespace
}  // namespace ostrelka::update
