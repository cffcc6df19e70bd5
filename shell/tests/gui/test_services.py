"""Application services in the real window: a run alert reaching the
session's notification service, and launch at sign-in switched through the
real autostart plugin."""

import configparser
import json
import os
import subprocess
import sys
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DIRECTOR_POLL, DirectedTest, page_logger_script, wait_for, wait_until  # noqa: E402

from gi.repository import GLib  # noqa: E402

PROGRAM = os.environ.get("CORVANE_BIN", "corvane")
HERE = os.path.dirname(os.path.abspath(__file__))
NOTIFICATION_SERVER = os.path.join(HERE, "..", "..", "src", "desktop", "plugins", "testdata", "notification_server.py")

# Logs what the shell shows whenever it changes and runs the director's
# commands: "accept" stores a returning user's choices and reloads, "invoke"
# calls a command through the bridge and logs its outcome.
PAGE_BODY = """
  var director = %s;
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

  function run(command) {
    if (command[0] === "accept") {
      localStorage.setItem("eula.acceptedVersion", "2026-05-09");
      localStorage.setItem("corvane.tutorial.dismissed.v1", "true");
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


class ServicesTest(DirectedTest):
    def launch(self, env=None):
        page = page_logger_script(PAGE_BODY % json.dumps(self.director.url))
        return self.session.launch(PROGRAM, [], {"CORVANE_STANDIN_TEST_CONTROL": "1", **(env or {})}, page)

    def wait_state(self, app, what, predicate, timeout=60):
        def check():
            states = app.page_records("state")
            return states[-1] if states and predicate(states[-1]) else None

        return wait_for(app, check, timeout, what=what)

    def result(self, app, name):
        def found():
            got = [r for r in app.page_records("result") if r["name"] == name]
            return got[0] if got else None

        got = wait_for(app, found, 30, what=f"the outcome of {name}")
        return got["ok"], got["value"]

    def test_a_run_alert_reaches_the_notification_service(self):
        s = self.session
        log = os.path.join(s.tmp, "notifications.jsonl")
        server = subprocess.Popen(["/usr/bin/python3", NOTIFICATION_SERVER, log], env=s.env(),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        s.procs.append(server)

        def serving():
            reply = s.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                           GLib.Variant("(s)", ("org.freedesktop.Notifications",)), "(b)")
            return reply.unpack()[0]

        wait_until(serving, what="the notification service")

        app = self.launch()
        port = wait_for(app, lambda: ready_port(app), what="the backend to be ready")
        message = "The proxy provider reports no paid data left. Runs that use it are paused."
        control(port, "state", {"runAlerts": [
            {"id": "proxy-credits-1", "reason": "proxy_out_of_credits", "platforms": ["dice"], "message": message},
        ]})
        self.director.send("accept")

        def notified():
            try:
                with open(log, encoding="utf-8") as f:
                    return [json.loads(line) for line in f if line.strip()]
            except FileNotFoundError:
                return []

        wait_for(app, notified, 60, what="the notification")
        self.assertEqual(notified(), [{"app": "Corvane", "summary": "Corvane: Your proxy is out of paid data", "body": message}])
        shown = self.wait_state(app, "the banner", lambda st: st["alerts"] and not st["welcome"])
        self.assertEqual(shown["alerts"], [f"Your proxy is out of paid data (Dice). {message}Proxy settings×"])
        s.screenshot("services-run-alert.png", app.main_window())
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
