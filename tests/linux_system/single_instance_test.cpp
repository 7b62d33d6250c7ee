#include "linux_system/handoff_connection.h"
#include "linux_system/handoff_sender.h"
#include "linux_system/instance_folder.h"
#include "linux_system/instance_guard.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <cstdlib>
#include <filesystem>
#include <future>
#include "support/scratch_folder.h"

namespace ostrelka::links {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A private folder per test, as the runtime folder would be.
struct InstanceFolder : ::testing::Test {
    ostrelka::testing::ScratchFolder scratch{"instance-test"};
    const std::string folder = scratch.path().string();

    std::string socket_file() const { return folder + "/com.dorvane.ostrelka-siw"; }

    InstanceGuard claim_first() {
        auto claimed = claim_single_instance(folder);
        EXPECT_TRUE(claimed.ok()) << claimed.error().message;
        EXPECT_TRUE(std::holds_alternative<InstanceGuard>(*claimed));
        return std::move(std::get<InstanceGuard>(*claimed));
    }
};

// Plays the running instance for one connection: reads it to its end, answers if told to.
std::optional<LaunchCommandLine> serve_one(int listening_socket, bool answer) {
    for (int i = 0; i < 500; ++i) {
        auto accepted = accept_handoff_connections(listening_socket);
        if (accepted.empty()) {
            pollfd entry{listening_socket, POLLIN, 0};
            ::poll(&entry, 1, 10);
            continue;
        }
        auto& connection = accepted.front();
        for (;;) {
            pollfd entry{connection.socket(), POLLIN, 0};
            ::poll(&entry, 1, 5000);
            auto progress = connection.read_available();
            if (progress == HandoffConnection::Progress::dropped) return std::nullopt;
            if (progress == HandoffConnection::Progress::received) {
                auto handoff = connection.handoff();
                if (answer) connection.answer();
                return handoff;
            }
        }
    }
    return std::nullopt;
}

int raw_client(const std::string& path) {
    int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// Runs the body with the environment variable changed, restoring it afterwards.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(InstanceFolder, OnlyOneLaunchHoldsTheInstanceAtATime) {
    {
        auto guard = claim_first();
        auto second = claim_single_instance(folder);
        ASSERT_TRUE(second.ok());
        EXPECT_TRUE(std::holds_alternative<AnotherInstanceRuns>(*second));
        struct stat status {};
        ASSERT_EQ(::stat(socket_file().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600U);
    }
    EXPECT_FALSE(fs::exists(socket_file()));
    claim_first();
}

TEST_F(InstanceFolder, ASocketLeftByACrashedInstanceDoesNotBlockTheNextOne) {
    {
        // What a killed instance leaves: its socket file, with nobody listening and no lock held.
        int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socket_file().c_str());
        ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(stale);
    }
    auto guard = claim_first();
    auto served = std::async(std::launch::async, serve_one, guard.listening_socket(), true);
    EXPECT_TRUE(hand_off(folder, {"/", {"ostrelka"}, {}}).ok());
    EXPECT_TRUE(served.get().has_value());
}

TEST_F(InstanceFolder, HandsTheCommandLineOverAndWaitsForTheAnswer) {
    auto guard = claim_first();
    const LaunchCommandLine sent{"/home/ayşe",
                                 {"/usr/bin/ostrelka", "ostrelka://gorevler"},
                                 {"shell/ostrelka/4_TIME99", ""}};
    auto served = std::async(std::launch::async, serve_one, guard.listening_socket(), true);
    EXPECT_TRUE(hand_off(folder, sent).ok());
    auto received = served.get();
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->working_directory, sent.working_directory);
    EXPECT_EQ(received->arguments, sent.arguments);
    EXPECT_EQ(received->activation, sent.activation);
}

TEST_F(InstanceFolder, WorksInAFolderTooDeepForASocketPath) {
    const auto deep = folder + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
    fs::create_directories(deep);
    auto claimed = claim_single_instance(deep);
    ASSERT_TRUE(claimed.ok()) << claimed.error().message;
    auto& guard = std::get<InstanceGuard>(*claimed);
    EXPECT_TRUE(fs::is_socket(deep + "/com.dorvane.ostrelka-siw"));
    auto served = std::async(std::launch::async, serve_one, guard.listening_socket(), true);
    EXPECT_TRUE(hand_off(deep, {"/", {"ostrelka", "ostrelka://takvim"}, {}}).ok());
    EXPECT_TRUE(served.get().has_value());
}

TEST_F(InstanceFolder, HandoffGivesUpWithoutAnInstanceOrWithoutAnAnswer) {
    const HandoffTiming quick{3, 1ms, 200ms};
    EXPECT_FALSE(hand_off(folder, {"/", {"ostrelka"}, {}}, quick).ok());

    auto guard = claim_first();
    const auto started = std::chrono::steady_clock::now();
    auto handed_over = std::async(std::launch::async, [&] {
        return hand_off(folder, {"/", {"ostrelka"}, {}}, quick);
    });
    // Accept and read, but never answer, keeping the connection open.
    pollfd entry{guard.listening_socket(), POLLIN, 0};
    ASSERT_EQ(::poll(&entry, 1, 5000), 1);
    auto accepted = accept_handoff_connections(guard.listening_socket());
    EXPECT_FALSE(handed_over.get().ok());
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, quick.answer_wait);
    EXPECT_LT(waited, 5s);
}

TEST_F(InstanceFolder, ConnectionsDropOversizedAndTruncatedFrames) {
    auto guard = claim_first();
    struct Case {
        const char* name;
        std::string bytes;
        HandoffConnection::Progress progress;
    };
    const Case cases[] = {
        {"a size beyond the bound", std::string("\x07\x06\0\0\0\0\0\0\x01\0\x10\0", 12),
         HandoffConnection::Progress::dropped},
        {"data cut short", std::string("\x07\x06\0\0\0\0\0\0\x05\0\0\0ab", 14),
         HandoffConnection::Progress::dropped},
        {"a header cut short", std::string("\x07\x06\0\0\0", 5),
         HandoffConnection::Progress::dropped},
        {"a format we do not know", std::string("\x09\x09\0\0\0\0\0\0\x02\0\0\0ab", 14),
         HandoffConnection::Progress::received},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int client = raw_client(socket_file());
        ASSERT_GE(client, 0);
        ASSERT_EQ(::send(client, c.bytes.data(), c.bytes.size(), 0),
                  static_cast<ssize_t>(c.bytes.size()));
        ::shutdown(client, SHUT_WR);
        pollfd entry{guard.listening_socket(), POLLIN, 0};
        ASSERT_EQ(::poll(&entry, 1, 5000), 1);
        auto accepted = accept_handoff_connections(guard.listening_socket());
        ASSERT_EQ(accepted.size(), 1U);
        pollfd readable{accepted[0].socket(), POLLIN, 0};
        ::poll(&readable, 1, 5000);
        EXPECT_EQ(accepted[0].read_available(), c.progress);
        EXPECT_FALSE(accepted[0].handoff().has_value());  // dropped, or a format we do not know
        ::close(client);
    }
}

TEST_F(InstanceFolder, RefusesPeersOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    auto guard = claim_first();
    // Open the way on purpose, so that only the credential check stands between.
    ::chmod(folder.c_str(), 0755);
    ::chmod(socket_file().c_str(), 0666);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        int client = raw_client(socket_file());
        if (client < 0) ::_exit(3);
        pollfd entry{client, POLLIN, 0};
        ::poll(&entry, 1, 5000);
        char byte;
        ::_exit(::recv(client, &byte, 1, 0) == 0 ? 0 : 4);  // closed unread, no answer
    }
    pollfd entry{guard.listening_socket(), POLLIN, 0};
    ::poll(&entry, 1, 5000);
    EXPECT_TRUE(accept_handoff_connections(guard.listening_socket()).empty());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(InstanceFolder, AdoptsOnlyALockAndAListeningSocketLeftByTheLauncher) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    int unconnected = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const std::string mismatched = std::to_string(pipe_ends[0]) + "," + std::to_string(unconnected);
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("x"), std::optional<std::string>("3"),
          std::optional<std::string>("3,"), std::optional<std::string>("-1,-1"),
          std::optional<std::string>("3,4,5"), std::optional<std::string>("999,998"),
          std::optional<std::string>(mismatched)}) {
        ScopedEnvironment passed("OSTRELKA_INSTANCE_DESCRIPTORS", value);
        EXPECT_FALSE(adopt_launcher_guard(folder).has_value()) << value.value_or("(unset)");
        EXPECT_EQ(std::getenv("OSTRELKA_INSTANCE_DESCRIPTORS"), nullptr);
    }
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    ::close(unconnected);
}

TEST_F(InstanceFolder, UsesAPrivateRuntimeFolderOrMakesItsOwnInTheUsersCache) {
    const auto runtime = folder + "/runtime";
    const auto home = folder + "/home";
    const auto temporary = folder + "/tmp";
    for (const auto& made : {runtime, home, temporary}) fs::create_directory(made);
    const auto own = home + "/.cache/com.dorvane.ostrelka-instance";
    ScopedEnvironment home_variable("HOME", home);
    ScopedEnvironment cache_variable("XDG_CACHE_HOME", std::nullopt);
    ScopedEnvironment tmpdir("TMPDIR", temporary);
    // Where a folder of this user's once was looked for, another user's folder of that name
    // changes nothing.
    const auto planted = temporary + "/ostrelka-" + std::to_string(::geteuid());
    fs::create_directory(planted);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    }

    ::chmod(runtime.c_str(), 0700);
    {
        ScopedEnvironment xdg("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(instance_folder().value(), runtime);
    }
    ::chmod(runtime.c_str(), 0755);
    const struct {
        const char* name;
        std::optional<std::string> value;
    } unusable[] = {
        {"others can reach it", runtime},
        {"a relative path", "relative"},
        {"unset", std::nullopt},
    };
    for (const auto& c : unusable) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment xdg("XDG_RUNTIME_DIR", c.value);
        auto chosen = instance_folder();
        ASSERT_TRUE(chosen.ok()) << chosen.error().message;
        EXPECT_EQ(*chosen, own);
        EXPECT_EQ(fs::status(own).permissions(), fs::perms::owner_all);
        EXPECT_EQ(fs::status(home + "/.cache").permissions(), fs::perms::owner_all);
    }

    ScopedEnvironment xdg("XDG_RUNTIME_DIR", std::nullopt);
    {
        const auto cache = folder + "/cache";
        ScopedEnvironment xdg_cache("XDG_CACHE_HOME", cache);
        EXPECT_EQ(instance_folder().value(), cache + "/com.dorvane.ostrelka-instance");
    }
    {
        ScopedEnvironment no_home("HOME", std::nullopt);
        EXPECT_FALSE(instance_folder().ok());
    }
    ::chmod(own.c_str(), 0755);
    EXPECT_FALSE(instance_folder().ok());  // someone could reach into it
    fs::remove(own);
    fs::create_directory_symlink(runtime, own);
    ::chmod(runtime.c_str(), 0700);
    EXPECT_FALSE(instance_folder().ok());  // a link placed where our folder should be
}

}  // namespace
}  // namespace ostrelka::links
