#include "web/sign_in_address.h"

#include <string_view>

namespace ostrelka::web {
namespace {

constexpr std::string_view kGoogleSignInHost = "accounts.google.com";

}  // namespace

bool is_google_sign_in_address(const url::Url& address) {
    return address.has_host() && address.hostname() == kGoogleSignInHost;
}

}  // namespace ostrelka::web
