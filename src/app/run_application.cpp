#include "app/run_application.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/configuration.h"
#include "app/setup_application.h"
#include "bridge/dispatcher.h"
#include "shell/startup/application.h"
#include "shell/startup/lifecycle_hooks.h"

namespace ostrelka {
namespace {

constexpr char kStartupFailureText[] = "Ostrelka başlatılamadı";

void report_startup_failure(const std::string& description) {
    std::fprintf(stderr, "%s: %s\n", kStartupFailureText, description.c_str());
    std::fflush(stderr);
}

[[noreturn]] void fail_startup(const std::string& description) {
    report_startup_failure(description);
    std::exit(EXIT_FAILURE);
}

}  // namespace

void run_application(int argc, char** argv) {
    shell::Application application(argc, argv);

    application.register_lifecycle_hook(shell::make_single_instance_guard());
    application.register_lifecycle_hook(shell::make_window_placement_hook());

    // The configuration built here is the one every part reads.
    auto configuration = build_configuration();
    if (!configuration) fail_startup(configuration.error().message);

    // The shell creates the shared states Yakinlik and Hedef, in that order, as it is built.
    application.install_dispatcher(bridge::make_bridge_dispatcher(configuration->updater));
    application.install_setup([](const ShellContext& shell) {
        auto status = setup_application(shell);
        if (!status) report_startup_failure(status.message());
        return status;
    });

    if (auto built = application.build(); !built) fail_startup(built.message());
    std::exit(application.run());
}

}  // namespace ostrelka
