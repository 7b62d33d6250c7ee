"""A Kerberos realm made for one test module: Debian's KDC (krb5-kdc) on loopback with a user and
the HTTP service principals of the test's hosts, a ticket for the user (`kinit`), and a Negotiate
server (negotiate_server.py) holding the service keys. Needs root for nothing; needs krb5-kdc,
krb5-admin-server, krb5-user and python3-gssapi."""

import json
import os
import socket
import subprocess
from pathlib import Path

from .lifetime import PYTHON, die_with_parent
from .peers import PeerUnavailable, log_tail, require_program
from .waiting import wait_for

REALM = "OFIS.TEST"
USER, PASSWORD = "kullanici", "gizli-bilet"
NEGOTIATE_SERVER = Path(__file__).with_name("negotiate_server.py")


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class KerberosRealm:
    def __init__(self, folder: Path, service_hosts):
        for program, package in (("krb5kdc", "krb5-kdc"), ("kdb5_util", "krb5-kdc"),
                                 ("kadmin.local", "krb5-admin-server"), ("kinit", "krb5-user")):
            require_program(program, package)
        if subprocess.run([PYTHON, "-c", "import gssapi"], capture_output=True).returncode != 0:
            raise PeerUnavailable("python3-gssapi is missing")
        self.folder = folder
        folder.mkdir(parents=True, exist_ok=True)
        kdc_port = _free_port()
        self.config = folder / "krb5.conf"
        # No DNS anywhere: the service principal is built from the host name as typed.
        self.config.write_text(f"""[libdefaults]
    default_realm = {REALM}
    dns_lookup_realm = false
    dns_lookup_kdc = false
    dns_canonicalize_hostname = false
    rdns = false
    udp_preference_limit = 1
[realms]
    {REALM} = {{
        kdc = 127.0.0.1:{kdc_port}
    }}
[domain_realm]
    .localhost = {REALM}
""")
        kdc_config = folder / "kdc.conf"
        kdc_config.write_text(f"""[kdcdefaults]
    kdc_listen = 127.0.0.1:{kdc_port}
    kdc_tcp_listen = 127.0.0.1:{kdc_port}
[realms]
    {REALM} = {{
        database_name = {folder}/principal
        key_stash_file = {folder}/stash
        acl_file = {folder}/kadm5.acl
    }}
[logging]
    kdc = FILE:{folder}/kdc.log
""")
        self.environment = {"KRB5_CONFIG": str(self.config), "KRB5_KDC_PROFILE": str(kdc_config)}
        self.keytab = folder / "http.keytab"
        self._run("kdb5_util", "create", "-s", "-r", REALM, "-P", "stash-parolasi")
        self._run("kadmin.local", "-q", f"addprinc -pw {PASSWORD} {USER}")
        for host in service_hosts:
            self._run("kadmin.local", "-q", f"addprinc -randkey HTTP/{host}")
            self._run("kadmin.local", "-q", f"ktadd -k {self.keytab} HTTP/{host}")
        self._server = None
        self._kdc = subprocess.Popen(["krb5kdc", "-n"], env=self._env(), cwd=folder,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT,
                                     preexec_fn=die_with_parent)
        def listening():
            if self._kdc.poll() is not None:
                raise PeerUnavailable(f"krb5kdc ended at start: {log_tail(folder / 'kdc.log')}")
            with socket.socket() as probe:
                return probe.connect_ex(("127.0.0.1", kdc_port)) == 0
        wait_for(listening, "the KDC to listen")
        self.ticket_cache = folder / "ticket-cache"
        kinit = subprocess.run(["kinit", USER], input=PASSWORD + "\n", text=True,
                               capture_output=True,
                               env=self._env(KRB5CCNAME=f"FILE:{self.ticket_cache}"), timeout=30)
        if kinit.returncode != 0:
            self.stop()
            raise PeerUnavailable(f"kinit failed: {kinit.stderr.strip()} "
                                  f"{log_tail(folder / 'kdc.log')}")

    def _env(self, **extra):
        return dict(os.environ, **self.environment, **extra)

    def _run(self, *arguments):
        done = subprocess.run(arguments, env=self._env(), capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise PeerUnavailable(f"{arguments[0]} failed: {done.stderr.strip()}")

    def client_environment(self):
        """For the program: the realm's configuration and the user's ticket."""
        return {"KRB5_CONFIG": str(self.config), "KRB5CCNAME": f"FILE:{self.ticket_cache}"}

    def start_negotiate_server(self):
        """Answers the server's address port; `requests()` lists what reached it."""
        served = self.folder / "negotiate"
        served.mkdir(exist_ok=True)
        self.port = _free_port()
        self._server = subprocess.Popen(
            [PYTHON, str(NEGOTIATE_SERVER), str(served), str(self.port)],
            env=self._env(KRB5_KTNAME=f"FILE:{self.keytab}"), stdout=subprocess.DEVNULL,
            stderr=open(served / "stderr", "w"), preexec_fn=die_with_parent)
        wait_for(lambda: (served / "ready").exists() or self._server.poll() is not None,
                 "the Negotiate server to start")
        if self._server.poll() is not None:
            raise PeerUnavailable(f"the Negotiate server ended: {log_tail(served / 'stderr')}")
        self._served = served
        return self.port

    def then_send_to(self, address):
        """A request without a token gets a page that moves on to `address`."""
        (self._served / "then").write_text(address)

    def requests(self):
        log = self._served / "requests.jsonl"
        if not log.exists():
            return []
        return [json.loads(line) for line in log.read_text().splitlines() if line]

    def stop(self):
        for process in (self._server, self._kdc):
            if process is not None and process.poll() is None:
                process.terminate()
                process.wait()
