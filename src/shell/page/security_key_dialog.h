// Sign-in with a passkey or a security key (WebAuthn), where the engine asks the program to talk to
// the user (Qt 6.7 and later): choosing an account, entering the key's PIN, touching the key, and
// what failed, in Turkish. Older engines ask nothing, and this does nothing there.
#pragma once

class QWebEnginePage;

namespace ostrelka::shell {

void answer_security_key_requests(QWebEnginePage& page);

}  // namespace ostrelka::shell
