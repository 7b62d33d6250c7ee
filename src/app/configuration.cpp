#include "app/configuration.h"

#include <pthread.h>

#include <cstring>
#include <optional>
#include <string>

namespace ostrelka {
namespace {

constexpr std::size_t kConfigurationStackBytes = 8 * 1024 * 1024;

struct Job {
    std::optional<Expected<Configuration>> result;
};

void* build_on_thread(void* argument) {
    auto& job = *static_cast<Job*>(argument);
    auto updater = update::updater_settings();
    if (!updater) {
        job.result.emplace(updater.error());
    } else {
        job.result.emplace(Configuration{std::move(updater.value())});
    }
    return nullptr;
}

Error thread_error(const char* what, int code) {
    return Error{std::string(what) + ": " + std::strerror(code)};
}

}  // namespace

Expected<Configuration> build_configuration() {
    pthread_attr_t attributes;
    if (int code = pthread_attr_init(&attributes); code != 0) {
        return thread_error("configuration thread attributes", code);
    }
    Job job;
    pthread_t thread;
    int code = pthread_attr_setstacksize(&attributes, kConfigurationStackBytes);
    if (code == 0) code = pthread_create(&thread, &attributes, build_on_thread, &job);
    pthread_attr_destroy(&attributes);
    if (code != 0) return thread_error("configuration thread", code);
    if (code = pthread_join(thread, nullptr); code != 0) {
        return thread_error("configuration thread", code);
    }
    return std::move(*job.result);
}

}  // namespace ostrelka
