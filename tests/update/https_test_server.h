// Starts tests/update/https_server.py on a free loopback port for the life of a test suite.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrelka::update::testing {

class HttpsTestServer {
  public:
    HttpsTestServer() {
        char pattern[] = "/tmp/update-server-XXXXXX";
        if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        std::string python = "/usr/bin/python3";
        std::string script = std::string(OSTRELKA_TEST_DATA) + "/https_server.py";
        std::string folder = folder_.string();
        char* arguments[] = {python.data(), script.data(), folder.data(), nullptr};
        if (posix_spawn(&pid_, python.c_str(), nullptr, nullptr, arguments, environ) != 0) {
            throw std::runtime_error("could not start the test server");
        }
        const auto port_file = folder_ / "port";
        for (int i = 0; i < 500 && !std::filesystem::exists(port_file); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::ifstream(port_file) >> port_;
        if (port_ == 0) throw std::runtime_error("the test server did not start");
    }
    ~HttpsTestServer() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        std::filesystem::remove_all(folder_);
    }

    std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::string ca_file() const { return (folder_ / "ca.pem").string(); }
    const std::filesystem::path& folder() const { return folder_; }

    // Replaces every route and forgets the requests seen so far.
    void serve(const nlohmann::json& routes) {
        std::ofstream(folder_ / "routes.json.tmp") << routes.dump();
        std::filesystem::rename(folder_ / "routes.json.tmp", folder_ / "routes.json");
        std::filesystem::remove(folder_ / "requests.jsonl");
    }

    std::vector<nlohmann::json> requests() const {
        std::vector<nlohmann::json> seen;
        std::ifstream log(folder_ / "requests.jsonl");
        for (std::string line; std::getline(log, line);)
            seen.push_back(nlohmann::json::parse(line));
        return seen;
    }

  private:
    std::filesystem::path folder_;
    pid_t pid_ = 0;
    int port_ = 0;
};

}  // namespace ostrelka::update::testing
