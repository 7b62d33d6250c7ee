#include "links/target_delivery.h"

#include <gtest/gtest.h>

#include <thread>

#include "links/deep_link_facility.h"
#include "links/instance_handoff.h"
#include "support/fake_shell.h"

namespace ostrelka::links {
namespace {

using testing::FakeShell;
using testing::FakeWindow;

const std::string P = "https://panel.localhost";
const std::string kStartPage = "ostrelka-app://local/index.html";

struct Fixture : ::testing::Test {
    std::shared_ptr<FakeShell> fake = std::make_shared<FakeShell>();
    ShellContext shell = fake;
    std::vector<ShellContext> deliveries;
    DeliveryStarter record_delivery = [this](ShellContext context) {
        deliveries.push_back(context);
    };
    std::vector<std::chrono::nanoseconds> waits;
    Wait record_wait = [this](std::chrono::nanoseconds duration) { waits.push_back(duration); };

    std::optional<std::string> hedef() {
        auto target = shell->state().hedef.take();
        if (target) shell->state().hedef.replace(*target);
        return target;
    }
};

using TakeLaunchLink = Fixture;

TEST_F(TakeLaunchLink, StoresTheFirstLinkThatTranslates) {
    fake->links =
        std::vector<std::string>{"ostrelka://a..b", "ostrelka://gorevler", "ostrelka://takvim"};
    take_launch_link(shell);
    EXPECT_EQ(hedef(), P + "/gorevler");
}

TEST_F(TakeLaunchLink, LeavesHedefEmptyWithoutATranslatableLink) {
    using Links = std::optional<std::vector<std::string>>;
    for (const Links& links : {Links{}, Links{std::vector<std::string>{}},
                               Links{std::vector<std::string>{"ostrelka://a//b"}}}) {
        fake->links = links;
        take_launch_link(shell);
        EXPECT_EQ(hedef(), std::nullopt);
    }
}

using OnLinkEvent = Fixture;

TEST_F(OnLinkEvent, StoresFocusesAndStartsOneDelivery) {
    auto main = fake->add_window("main", kStartPage);
    shell->state().hedef.replace(P + "/older");
    on_link_event(shell, R"(["ostrelka://mesajlar#son", "ostrelka://ignored"])", record_delivery);
    EXPECT_EQ(hedef(), P + "/mesajlar#son");
    EXPECT_EQ(main->calls, (std::vector<std::string>{"show", "unminimize", "focus"}));
    ASSERT_EQ(deliveries.size(), 1U);
    EXPECT_EQ(deliveries[0], shell);
}

TEST_F(OnLinkEvent, DropsWhatDoesNotTranslateWithoutAnyEffect) {
    auto main = fake->add_window("main", kStartPage);
    shell->state().hedef.replace(P + "/kept");
    for (const char* payload :
         {R"(["ostrelka://../b"])", R"(["ostrelka://a..b"])", R"(["https://panel.localhost/a"])",
          "[]", "not json", R"(["ostrelka://a"] [])"}) {
        on_link_event(shell, payload, record_delivery);
    }
    EXPECT_EQ(hedef(), P + "/kept");
    EXPECT_TRUE(main->calls.empty());
    EXPECT_TRUE(deliveries.empty());
}

// The event carries the parsed link's serialization, in which the URL parser has already
// resolved dot segments after the host; only what survives that reaches translation.
TEST_F(OnLinkEvent, TranslatesTheSerializedLink) {
    on_link_event(shell, R"(["ostrelka://gorevler/x/../12"])", record_delivery);
    EXPECT_EQ(hedef(), P + "/gorevler/12");
}

TEST_F(OnLinkEvent, WithoutAMainWindowStillStoresAndDelivers) {
    fake->add_window("p-1", P + "/panel");
    on_link_event(shell, R"(["ostrelka://gorevler"])", record_delivery);
    EXPECT_EQ(hedef(), P + "/gorevler");
    EXPECT_TRUE(fake->fake_window("p-1")->calls.empty());
    EXPECT_EQ(deliveries.size(), 1U);
}

TEST_F(OnLinkEvent, RealDeliveryThreadReachesAPanelPageWithoutWaiting) {
    auto main = fake->add_window("main", P + "/panel");
    on_link_event(shell, R"(["ostrelka://gorevler"])");
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard lock(main->mutex);
            if (!main->scripts.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lock(main->mutex);
    EXPECT_EQ(main->scripts, std::vector<std::string>{delivery_script(P + "/gorevler")});
}

TEST(FocusMainWindow, TriesEveryStepEvenWhenOneFails) {
    auto fake = std::make_shared<FakeShell>();
    auto main = fake->add_window("main", kStartPage);
    main->fail_all = true;
    focus_main_window(fake);
    EXPECT_EQ(main->calls, (std::vector<std::string>{"show", "unminimize", "focus"}));
    fake->remove_window("main");
    focus_main_window(fake);  // no main window: nothing to do, nothing breaks
}

using DeliverTarget = Fixture;

TEST_F(DeliverTarget, WaitsUnlessTheMainWindowShowsAPanelPage) {
    struct Case {
        std::string address;
        bool unreadable;
        bool waits;
    };
    const Case cases[] = {
        {P + "/panel", false, false},
        {P + "/gorevler?x=1#y", false, false},
        {kStartPage, false, true},
        {"https://panel.localhost.example/", false, true},
        {"http://panel.localhost/", false, true},
        {"", false, true},
        {P + "/panel", true, true},
    };
    for (const auto& c : cases) {
        auto main = fake->add_window("main", c.address);
        main->url_unreadable = c.unreadable;
        shell->state().hedef.replace(P + "/gorevler");
        waits.clear();
        deliver_target(shell, record_wait);
        EXPECT_EQ(waits, c.waits ? std::vector<std::chrono::nanoseconds>{kDeliveryWait}
                                 : std::vector<std::chrono::nanoseconds>{})
            << c.address;
        EXPECT_EQ(main->scripts, std::vector<std::string>{delivery_script(P + "/gorevler")})
            << c.address;
        EXPECT_EQ(hedef(), std::nullopt);
    }
    EXPECT_EQ(kDeliveryWait, std::chrono::milliseconds(1500));
}

TEST_F(DeliverTarget, TakesWhatHedefHoldsAfterTheWait) {
    auto main = fake->add_window("main", kStartPage);
    shell->state().hedef.replace(P + "/first");
    // The start page takes the target during the wait: nothing is left to deliver.
    deliver_target(shell, [&](auto) { (void)shell->state().hedef.take(); });
    EXPECT_TRUE(main->scripts.empty());
    // A newer link arrives during the wait: the newer target is delivered.
    shell->state().hedef.replace(P + "/first");
    deliver_target(shell, [&](auto) { shell->state().hedef.replace(P + "/second"); });
    EXPECT_EQ(main->scripts, std::vector<std::string>{delivery_script(P + "/second")});
}

TEST_F(DeliverTarget, DropsTheTargetWhenTheMainWindowIsGoneAfterTheWait) {
    fake->add_window("main", kStartPage);
    auto other = fake->add_window("p-1", P + "/panel");
    shell->state().hedef.replace(P + "/gorevler");
    deliver_target(shell, [&](auto) { fake->remove_window("main"); });
    EXPECT_EQ(hedef(), std::nullopt);
    EXPECT_TRUE(other->scripts.empty());
}

TEST_F(DeliverTarget, AnEvaluationFailureIsIgnored) {
    auto main = fake->add_window("main", P + "/panel");
    main->fail_all = true;
    shell->state().hedef.replace(P + "/gorevler");
    deliver_target(shell, record_wait);
    EXPECT_EQ(main->scripts.size(), 1U);
}

TEST_F(DeliverTarget, ABurstOfLinksDeliversOnlyTheNewestOnce) {
    auto main = fake->add_window("main", kStartPage);
    on_link_event(shell, R"(["ostrelka://gorevler"])", record_delivery);
    on_link_event(shell, R"(["ostrelka://takvim"])", record_delivery);
    ASSERT_EQ(deliveries.size(), 2U);
    std::vector<std::thread> threads;
    for (auto& context : deliveries) {
        threads.emplace_back([&, context] { deliver_target(context, [](auto) {}); });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(main->scripts, std::vector<std::string>{delivery_script(P + "/takvim")});
}

TEST(DeliveryScript, IsBuiltFromTheFixedPartsAndAJsonStringLiteral) {
    const std::string head =
        "(function(h){if(typeof window.ostrelkaHedef==='function')window.ostrelkaHedef(h);"
        "else if(location.hostname==='";
    const std::string middle = "')location.href=h;})(";
    ASSERT_EQ(head.size(), 110U);
    ASSERT_EQ(middle.size(), 21U);
    EXPECT_EQ(delivery_script(P + "/a?b=%22#c"),
              head + "panel.localhost" + middle + "\"" + P + "/a?b=%22#c\")");
    EXPECT_EQ(delivery_script("a\"b\\c\n</script>ş"),
              head + "panel.localhost" + middle + R"("a\"b\\c\n</script>ş"))");
    EXPECT_EQ(delivery_script("\xFF"), head + "panel.localhost" + middle + "\"\")");
}

using SecondLaunch = Fixture;

TEST_F(SecondLaunch, RunsTheLinkRuleThenFocuses) {
    auto main = fake->add_window("main", P + "/panel");
    DeepLinkFacility deep_links({"ostrelka"});
    deep_links.listen(
        [&](const std::string& payload) { on_link_event(shell, payload, record_delivery); });

    receive_handoff(shell, deep_links, {"/", {"ostrelka", "ostrelka://gorevler"}});
    EXPECT_EQ(hedef(), P + "/gorevler");
    EXPECT_EQ(deliveries.size(), 1U);
    EXPECT_EQ(main->calls, (std::vector<std::string>{"show", "unminimize", "focus",  // link event
                                                     "show", "unminimize", "focus"}));

    // No link, two links, or a link translation refuses: no event, but the window comes forward.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"ostrelka"},
                                                      {"ostrelka", "ostrelka://a", "ostrelka://b"},
                                                      {"ostrelka", "ostrelka://../b"}}) {
        main->calls.clear();
        receive_handoff(shell, deep_links, {"/", arguments});
        EXPECT_EQ(main->calls, (std::vector<std::string>{"show", "unminimize", "focus"}));
    }
    EXPECT_EQ(deliveries.size(), 1U);
}

}  // namespace
}  // namespace ostrelka::links
