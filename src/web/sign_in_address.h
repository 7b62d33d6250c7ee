// The sign-in host that the panel's "sign in with Google" goes to, which the navigation policy
// hands to the desktop's browser.
#pragma once

#include "url/url.h"

namespace ostrelka::web {

bool is_google_sign_in_address(const url::Url& address);

}  // namespace ostrelka::web
