// The deep-link facility: picks a link of one of our schemes out of a command line, keeps it as
// the current links and announces it with the link event.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ostrelka::links {

// The one URL scheme whose links the program takes.
inline constexpr char kDeepLinkScheme[] = "ostrelka";

// The link a command line carries: exactly the program path and one argument that parses as an
// absolute address of one of `schemes`. Gives its serialized form.
std::optional<std::string> link_of_command_line(const std::vector<std::string>& arguments,
                                                const std::vector<std::string>& schemes);

class DeepLinkFacility {
  public:
    using Listener = std::function<void(const std::string& payload)>;

    explicit DeepLinkFacility(std::vector<std::string> schemes);

    // Applies the link rule; a link that passes becomes the only current link and raises the link
    // event. Used for the launch's own command line and for every handed-over one.
    void process_command_line(const std::vector<std::string>& arguments);

    std::vector<std::string> current_links() const;

    // Listeners hear every later link event, on the thread that processes the command line.
    void listen(Listener listener);

  private:
    const std::vector<std::string> schemes_;
    mutable std::mutex mutex_;
    std::vector<std::string> current_links_;
    std::vector<Listener> listeners_;
};

}  // namespace ostrelka::links
