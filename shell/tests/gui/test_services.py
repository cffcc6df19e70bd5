"""Application services in the real window: the whole update path with a
payload signed by a key of the test's own, a run alert reaching the session's
notification service, and launch at sign-in switched through the real
autostart plugin."""

import base64
import configparser
import hashlib
import json
import os
import shutil
import sys
import unittest
import urllib.request

from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (  # noqa: E402
    DIRECTOR_POLL, PAGE_PROBLEMS, RETURNING_USER, DirectedTest, LoopbackServer, json_lines, page_logger_script, wait_for,
    wait_until,
)


PROGRAM = os.environ.get("CORVANE_BIN", "corvane")

# Logs what the shell shows whenever it changes and runs the director's
# commands: "accept" stores a returning user's choices and reloads, "invoke"
# calls a command through the bridge and logs its outcome.
PAGE_BODY = """
  var director = %s;
  var here = location.pathname + location.search;
""" + PAGE_PROBLEMS + """
  function texts(selector) {
    return Array.prototype.map.call(document.querySelectorAll(selector), function (e) { return e.textContent; });
  }
  var last = "";
  setInterval(function () {
    if (!document.body) return;
    var now = JSON.stringify({
      sidebar: !!document.querySelector("aside.sidebar nav"),
      welcome: !!document.querySelector(".welcome-overlay"),
      alerts: texts(".run-alert"),
      update: texts("[data-testid=update-banner]"),
      toasts: texts(".toast__message")
    });
    if (now !== last) { last = now; log("state", JSON.parse(now)); }
  }, 50);

  function returningUser() {
""" + RETURNING_USER + """
  }
  if (window.__returningUser) returningUser();

  function run(command) {
    if (command[0] === "accept") {
      returningUser();
      location.reload();
    } else if (command[0] === "click") {
      var all = document.querySelectorAll("button");
      for (var i = 0; i < all.length; i++) if (all[i].textContent.trim() === command[1]) { all[i].click(); break; }
    } else if (command[0] === "invoke") {
      window.__CORVANE_IPC__.invoke(command[2], command[3] || {}).then(function (value) {
        log("result", {name: command[1], ok: true, value: value === undefined ? null : value});
      }, function (error) {
        log("result", {name: command[1], ok: false, value: String(error)});
      });
    }
  }
""" + DIRECTOR_POLL


def ready_port(app):
    for line in app.stdout().splitlines():
        if line.startswith("Backend ready on port "):
            return int(line.rsplit(" ", 1)[1])
    return None


def control(port, path, body):
    request = urllib.request.Request(
        f"http://127.0.0.1:{port}/__control/{path}",
        data=json.dumps(body).encode(),
        headers={"Content-Type": "application/json"},
        method="POST",
    )
    with urllib.request.urlopen(request, timeout=5) as answer:
        return json.load(answer)


def b64(data):
    return base64.b64encode(data).decode()


class UpdateSigner:
    """A minisign-format key pair made for the test."""

    def __init__(self):
        self.key = Ed25519PrivateKey.generate()
        self.key_id = os.urandom(8)
        raw = self.key.public_key().public_bytes(Encoding.Raw, PublicFormat.Raw)
        pubkey_file = "untrusted comment: minisign public key\n" + b64(b"Ed" + self.key_id + raw) + "\n"
        self.pubkey = b64(pubkey_file.encode())

    def sign(self, data, version):
        """The manifest's `signature`: Base64 of a prehashed signature file naming `version`."""
        signature = self.key.sign(hashlib.blake2b(data, digest_size=64).digest())
        trusted = f"timestamp:1767225600\tfile:corvane\tversion:{version}"
        global_signature = self.key.sign(signature + trusted.encode())
        text = ("untrusted comment: signature from the test's secret key\n"
                + b64(b"ED" + self.key_id + signature) + "\n"
                + "trusted comment: " + trusted + "\n"
                + b64(global_signature) + "\n")
        return b64(text.encode())


# The new "program": it notes how it was started, so the test sees the relaunch.
PAYLOAD = b"""#!/bin/sh
printf '%s\n' "relaunched" "$*" "show=$CORVANE_SHOW_WINDOW" > "$CORVANE_DATA_DIR/relaunched.txt"
"""


class ServicesTest(DirectedTest):
    def launch(self, env=None):
        page = page_logger_script(PAGE_BODY % json.dumps(self.director.url))
        return self.session.launch(PROGRAM, [], {"CORVANE_STANDIN_TEST_CONTROL": "1", **(env or {})}, page)

    def wait_state(self, app, what, predicate, timeout=60):
        return app.state(what, predicate, timeout)

    def assert_no_page_problems(self, app):
        problems = app.page_records("violation") + app.page_records("page-error")
        self.assertEqual(problems, [], "policy violations or uncaught errors in the pages")

    def result(self, app, name):
        def found():
            got = [r for r in app.page_records("result") if r["name"] == name]
            return got[0] if got else None

        got = wait_for(app, found, 30, what=f"the outcome of {name}")
        return got["ok"], got["value"]

    def serve_update(self, payload, signed):
        """A manifest announcing 0.2.0 and a payload whose signature covers `signed`."""
        signer = UpdateSigner()
        files = {}
        server = LoopbackServer(lambda path: files.get(path, ("text/plain", b"")))
        self.addCleanup(server.close)
        base = server.url.rstrip("/")
        files["/corvane-0.2.0"] = ("application/octet-stream", payload)
        files["/latest.json"] = ("application/json", json.dumps({
            "version": "0.2.0",
            "notes": "Faster starts.",
            "pub_date": "2026-06-01T00:00:00Z",
            "platforms": {"linux-x86_64": {"url": base + "/corvane-0.2.0", "signature": signer.sign(signed, "0.2.0")}},
        }).encode())
        return {"CORVANE_TEST_UPDATE_ENDPOINT": base + "/latest.json", "CORVANE_TEST_UPDATE_PUBKEY": signer.pubkey}

    def installed_copy(self):
        """The program copied to a folder of its own: the update replaces this file."""
        folder = os.path.join(self.session.tmp, "app")
        os.makedirs(folder)
        program = os.path.join(folder, "corvane")
        shutil.copy2(PROGRAM, program)
        with open(program, "rb") as f:
            before = hashlib.sha256(f.read()).hexdigest()
        return program, before

    def launch_copy(self, program, env):
        # The agreement accepted from the start: one page, one update check.
        page = page_logger_script("window.__returningUser = true;\n" + PAGE_BODY % json.dumps(self.director.url))
        sidecar = os.path.join(os.path.dirname(os.path.realpath(PROGRAM)), "corvane-sidecar")
        return self.session.launch(program, [], {"CORVANE_SIDECAR_BIN": sidecar, **env}, page)

    def test_a_signed_update_is_downloaded_installed_and_relaunched(self):
        s = self.session
        program, _ = self.installed_copy()
        app = self.launch_copy(program, self.serve_update(PAYLOAD, PAYLOAD))
        self.wait_state(app, "the update to be ready",
                        lambda st: st["update"] and "Install & reopen Corvane" in st["update"][0] and not st["welcome"])
        state = app.page_records("state")[-1]
        self.assertIn("Update ready", state["update"][0])
        self.assertIn("Corvane v0.2.0 is downloaded and ready.", state["update"][0])
        s.screenshot("services-update-ready.png", app.main_window())
        self.assert_no_page_problems(app)

        self.director.send("click", "Install & reopen Corvane")
        self.assertEqual(app.wait_exit(60), 0, app.stderr())
        with open(program, "rb") as f:
            self.assertEqual(f.read(), PAYLOAD)
        marker = os.path.join(s.data_dir, "relaunched.txt")
        wait_until(lambda: os.path.exists(marker), what="the relaunched program")
        with open(marker) as f:
            self.assertEqual(f.read().splitlines(), ["relaunched", "", "show=1"])

    def test_a_tampered_update_fails_and_replaces_nothing(self):
        s = self.session
        program, before = self.installed_copy()
        tampered = PAYLOAD.replace(b"relaunched", b"tampered!!")
        app = self.launch_copy(program, self.serve_update(tampered, PAYLOAD))
        failed = self.wait_state(app, "the update to fail",
                                 lambda st: st["update"] and "Update failed" in st["update"][0] and not st["welcome"])
        self.assertIn("Corvane v0.2.0 couldn't be downloaded. the update's signature does not match its file",
                      failed["update"][0])
        s.screenshot("services-update-failed.png", app.main_window())
        with open(program, "rb") as f:
            self.assertEqual(hashlib.sha256(f.read()).hexdigest(), before)
        self.assertIsNone(app.proc.poll())
        self.assert_no_page_problems(app)
        app.kill()

    def test_a_run_alert_reaches_the_notification_service(self):
        s = self.session
        log = s.notification_service()

        app = self.launch()
        port = wait_for(app, lambda: ready_port(app), what="the backend to be ready")
        message = "The proxy provider reports no paid data left. Runs that use it are paused."
        control(port, "state", {"runAlerts": [
            {"id": "proxy-credits-1", "reason": "proxy_out_of_credits", "platforms": ["dice"], "message": message},
        ]})
        self.director.send("accept")

        wait_for(app, lambda: json_lines(log), 60, what="the notification")
        self.assertEqual(json_lines(log), [{"app": "Corvane", "summary": "Corvane: Your proxy is out of paid data", "body": message}])
        shown = self.wait_state(app, "the banner", lambda st: st["alerts"] and not st["welcome"])
        self.assertEqual(shown["alerts"], [f"Your proxy is out of paid data (Dice). {message}Proxy settings×"])
        s.screenshot("services-run-alert.png", app.main_window())
        self.assert_no_page_problems(app)
        app.kill()

    def test_launch_at_sign_in_switches_through_the_autostart_plugin(self):
        s = self.session
        entry = os.path.join(s.home, ".config", "autostart", "corvane.desktop")
        app = self.launch()
        self.wait_state(app, "the page", lambda st: True)

        def switch(name, cmd):
            self.director.send("invoke", name, cmd)
            return self.result(app, name)

        self.assertEqual(switch("read", "plugin:autostart|is_enabled"), (True, False))
        self.assertEqual(switch("on", "plugin:autostart|enable"), (True, None))
        self.assertEqual(switch("read on", "plugin:autostart|is_enabled"), (True, True))
        desktop = configparser.ConfigParser(interpolation=None)
        desktop.read(entry)
        self.assertEqual(desktop["Desktop Entry"]["Exec"], f'"{os.path.realpath(PROGRAM)}" "--autostart"')

        self.assertEqual(switch("off", "plugin:autostart|disable"), (True, None))
        self.assertEqual(switch("read off", "plugin:autostart|is_enabled"), (True, False))
        self.assertFalse(os.path.exists(entry))

        # The session's own switch holds the entry off: switching on does not
        # stick, and reading it back says so.
        os.makedirs(os.path.dirname(entry), exist_ok=True)
        with open(entry, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Corvane\nExec=corvane --autostart\n"
                    "X-GNOME-Autostart-enabled=false\n")
        self.assertEqual(switch("on again", "plugin:autostart|enable"), (True, None))
        self.assertEqual(switch("read held off", "plugin:autostart|is_enabled"), (True, False))
        app.kill()


if __name__ == "__main__":
    unittest.main(verbosity=2)
