"""Sign-in with a passkey or a security key (WebAuthn) on the panel: with the web engine's virtual
authenticator (through the DevTools protocol) in place of a key, the panel registers a credential
and then signs in with it. Qt 6.7's engine is the first that serves such requests to a program
(Debian 13's Qt 6.8); on older ones the test is skipped with that reason."""

import os

import pytest

from harness import DevTools

QT_VERSION = tuple(int(part) for part in os.environ.get("OSTRELKA_QT_VERSION", "0.0").split(".")[:2])
pytestmark = pytest.mark.skipif(
    QT_VERSION < (6, 7), reason=f"the web engine of Qt {'.'.join(map(str, QT_VERSION))} serves no "
    "security-key sign-in; it does from Qt 6.7 on (Debian 13)")

REGISTER = """(async () => {
  const credential = await navigator.credentials.create({publicKey: {
    rp: {id: location.hostname, name: "Panel"},
    user: {id: new Uint8Array([1, 2, 3, 4]), name: "ayse@dorvane.example", displayName: "Ayşe"},
    challenge: crypto.getRandomValues(new Uint8Array(32)),
    pubKeyCredParams: [{type: "public-key", alg: -7}],
    authenticatorSelection: {residentKey: "required", userVerification: "preferred"},
    timeout: 20000}});
  window.anahtar = new Uint8Array(credential.rawId);
  return credential.type;
})()"""

SIGN_IN = """(async () => {
  const assertion = await navigator.credentials.get({publicKey: {
    challenge: crypto.getRandomValues(new Uint8Array(32)), rpId: location.hostname,
    allowCredentials: [{type: "public-key", id: window.anahtar}], timeout: 20000}});
  const same = new Uint8Array(assertion.rawId).every((byte, i) => byte === window.anahtar[i]);
  return {type: assertion.type, same: same, signed: assertion.response.signature.byteLength > 0};
})()"""


def test_the_panel_registers_a_security_key_and_signs_in_with_it(ostrelka, panel):
    devtools = DevTools()
    ostrelka(environment=devtools.environment())
    address = panel.panel_url("/panel")
    panel.wait_load(url=address)
    with devtools.session(lambda url: url == address) as page:
        page.send("WebAuthn.enable")
        page.send("WebAuthn.addVirtualAuthenticator", {"options": {
            "protocol": "ctap2", "transport": "usb", "hasResidentKey": True,
            "hasUserVerification": True, "isUserVerified": True,
            "automaticPresenceSimulation": True}})
        assert page.evaluate(REGISTER) == "public-key"
        assert page.evaluate(SIGN_IN) == {"type": "public-key", "same": True, "signed": True}
