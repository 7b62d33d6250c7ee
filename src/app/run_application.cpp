#include "app/run_application.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/configuration.h"
#include "app/setup_application.h"
#include "bridge/dispatcher.h"
#include "shell/startup/application.h"
#include "shell/startup/facilities.h"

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

    application.register_facility(shell::make_single_instance_guard());
    application.register_facility(shell::make_window_placement_facility());

    // The configuration built here is the one every part reads.
    auto configuration = build_configuration();
    if (!configuration) fail_startup(configuration.error().message);

    // The shared states Yakinlik and Hedef are created with the shell, in that order.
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
