#include "links/target_delivery.h"

#include <gtest/gtest.h>

#include "support/fake_shell.h"
#include "support/panel.h"

namespace ostrelka::links {
namespace {

using testing::FakeShell;

const std::string P = testing::kPanelRoot;  // short, for the tables
const std::string kStartPage = testing::kStartPageAddress;

struct Delivery : ::testing::Test {
    std::shared_ptr<FakeShell> fake = std::make_shared<FakeShell>();
    ShellContext shell = fake;

    std::vector<std::chrono::milliseconds> delays() {
        std::vector<std::chrono::milliseconds> all;
        for (const auto& task : fake->delayed_tasks) all.push_back(task.delay);
        return all;
    }
};

TEST_F(Delivery, OnlyThePanelAndTheStartPageHearOfATarget) {
    struct Case {
        const char* name;
        std::string address;
        bool unreadable;
        bool waits;
        std::vector<std::string> scripts;
        std::vector<std::string> calls;
    };
    const std::string target = P + "/gorevler";
    const auto to_panel = delivery_script(target, DeliveryPage::panel);
    const auto to_start_page = delivery_script(target, DeliveryPage::start_page);
    const std::vector<std::string> goes_there{"navigate " + target};
    const Case cases[] = {
        {"the panel's start page", P + "/panel", false, false, {to_panel}, {"eval"}},
        {"a panel page with a query and a fragment",
         P + "/gorevler?x=1#y",
         false,
         false,
         {to_panel},
         {"eval"}},
        {"the start page", kStartPage, false, true, {to_start_page}, {"eval"}},
        {"a host that only begins as the panel's", P + ".example/", false, true, {}, goes_there},
        {"the panel's host over plain http",
         "http://" + testing::kPanelHost + "/",
         false,
         true,
         {},
         goes_there},
        {"another host", "https://example.org/", false, true, {}, goes_there},
        // Told nothing of the page, the script goes, and acts only on the start page.
        {"no address yet", "", false, true, {to_start_page}, {"eval"}},
        {"a panel page whose address cannot be read",
         P + "/panel",
         true,
         true,
         {to_start_page},
         {"eval"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto main = fake->add_window("main", c.address);
        main->url_unreadable = c.unreadable;
        shell->state().hedef.replace(target);
        start_delivery(shell);
        if (c.waits) {
            EXPECT_EQ(delays(), std::vector<std::chrono::milliseconds>{kDeliveryWait}) << c.address;
            EXPECT_TRUE(main->scripts.empty()) << c.address;
            fake->run_delayed_tasks();
        } else {
            EXPECT_TRUE(fake->delayed_tasks.empty()) << c.address;
        }
        EXPECT_EQ(main->scripts, c.scripts);
        EXPECT_EQ(main->calls, c.calls);
        EXPECT_FALSE(shell->state().hedef.take());
    }
    EXPECT_EQ(kDeliveryWait, std::chrono::milliseconds(1500));
}

TEST_F(Delivery, TakesWhatHedefHoldsWhenTheWaitIsOver) {
    auto main = fake->add_window("main", kStartPage);
    // The start page takes the target during the wait: nothing is left to deliver.
    shell->state().hedef.replace(P + "/first");
    start_delivery(shell);
    (void)shell->state().hedef.take();
    fake->run_delayed_tasks();
    EXPECT_TRUE(main->scripts.empty());
    // A newer target arrives during the wait: the newer one is delivered.
    shell->state().hedef.replace(P + "/first");
    start_delivery(shell);
    shell->state().hedef.replace(P + "/second");
    fake->run_delayed_tasks();
    EXPECT_EQ(main->scripts,
              std::vector<std::string>{delivery_script(P + "/second", DeliveryPage::start_page)});
}

TEST_F(Delivery, DropsTheTargetWhenTheMainWindowIsGoneAfterTheWait) {
    fake->add_window("main", kStartPage);
    auto other = fake->add_window("p-1", P + "/panel");
    shell->state().hedef.replace(P + "/gorevler");
    start_delivery(shell);
    fake->remove_window("main");
    fake->run_delayed_tasks();
    EXPECT_FALSE(shell->state().hedef.take());
    EXPECT_TRUE(other->scripts.empty());
}

TEST_F(Delivery, AWaitingDeliveryDoesNotKeepTheShellAlive) {
    fake->add_window("main", kStartPage);
    shell->state().hedef.replace(P + "/gorevler");
    start_delivery(shell);
    ASSERT_EQ(fake->delayed_tasks.size(), 1U);
    std::weak_ptr<Shell> weak = shell;
    shell.reset();
    fake.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(Delivery, AnEvaluationFailureIsIgnored) {
    auto main = fake->add_window("main", P + "/panel");
    main->fail_all = true;
    shell->state().hedef.replace(P + "/gorevler");
    start_delivery(shell);
    EXPECT_EQ(main->scripts.size(), 1U);
}

TEST(DeliveryScript, IsBuiltFromTheFixedPartsAndAJsonStringLiteral) {
    const auto head = [](const std::string& origin) {
        return "(function(h){if(location.protocol+'//'+location.hostname!==\"" + origin +
               "\")return;if(typeof window.ostrelkaHedef==='function')window.ostrelkaHedef(h);";
    };
    const std::string on_panel_page = "else location.href=h;";
    const struct {
        const char* name;
        std::string target;
        DeliveryPage page;
        std::string expected_origin;
        std::string literal;
    } cases[] = {
        {"a panel page, a query and a fragment kept", P + "/a?b=%22#c", DeliveryPage::panel, P,
         "\"" + P + "/a?b=%22#c\""},
        {"the start page", P + "/a", DeliveryPage::start_page, "ostrelka-yerel://uygulama",
         "\"" + P + "/a\""},
        {"what a JSON string escapes", "a\"b\\c\n</script>ş", DeliveryPage::panel, P,
         R"("a\"b\\c\n</script>ş")"},
        {"ill-formed UTF-8 leaves nothing", "\xFF", DeliveryPage::start_page,
         "ostrelka-yerel://uygulama", "\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(delivery_script(c.target, c.page),
                  head(c.expected_origin) + (c.page == DeliveryPage::panel ? on_panel_page : "") +
                      "})(" + c.literal + ")")
            << c.name;
    }
}

}  // namespace
}  // namespace ostrelka::links
