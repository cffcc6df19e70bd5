"""The interface's frame in the real window, with the stand-in as backend:
splash, agreement, the shell, the backend dying and coming back (an unsaved
edit kept through it), and the end."""

import json
import os
import re
import signal
import sys
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (  # noqa: E402
    ACCEPTED_AGREEMENT,
    alive,
    DIRECTOR_POLL,
    DirectedTest,
    descendants_of,
    page_logger_script,
    wait_for,
    wait_until,
)

PROGRAM = os.environ.get("CORVANE_BIN", "corvane")




SECRET_PASSWORD = "Hunter2-sw0rdfish-77"
SECRET_EMAIL = "jane.doe@example.com"
SECRET_LINE = f"login failed for {SECRET_EMAIL} with password={SECRET_PASSWORD}"
REDACTED_LINE = "login failed for [redacted] with password=[redacted]"


# Logs what the window shows whenever it changes, and runs the director's
# commands. The splash's hiding is held until the director releases it, so
# that it can be seen.
PAGE_BODY = """
  var director = %s;
  // Which page this is: a record of the page before a reload is not one of the page after it.
  var instance = Math.random().toString(36).slice(2);
  // Progress survives a reload of the page.
  var released = sessionStorage.getItem("t.released") === "1";
  var realHide = null, hideAsked = false;
  Object.defineProperty(window, "__hideBootSplash", {
    configurable: true,
    get: function () {
      return function () {
        if (!hideAsked) log("hide-asked", {rootChildren: document.getElementById("root").children.length});
        hideAsked = true;
        if (released && realHide) realHide();
      };
    },
    set: function (f) { realHide = f; }
  });

  function button(text) {
    var all = document.querySelectorAll("button");
    for (var i = 0; i < all.length; i++) if (all[i].textContent.trim() === text) return all[i];
    return null;
  }
  function text(selector) {
    var el = document.querySelector(selector);
    return el ? el.textContent : null;
  }
  function snapshot() {
    var splash = document.getElementById("boot-splash");
    var accept = button("I accept");
    return {
      splash: splash ? (splash.getAttribute("data-hidden") === "true" ? "hiding" : "shown") : "gone",
      agreement: text(".agreement-title"),
      acceptEnabled: accept ? !accept.disabled : null,
      hint: text(".agreement-hint"),
      sidebar: !!document.querySelector("aside.sidebar nav"),
      navItems: Array.prototype.map.call(document.querySelectorAll("aside.sidebar .sidebar-label"),
                                         function (e) { return e.textContent; }),
      welcome: !!document.querySelector(".welcome-overlay"),
      path: location.pathname,
      active: Array.prototype.map.call(document.querySelectorAll("aside.sidebar a[aria-current=page]"),
                                       function (e) { return e.textContent.trim(); }),
      heading: text(".app-main h1"),
      strip: text("[data-testid=disconnected-strip]"),
      fatalKicker: text(".fatal-screen .kicker"),
      fatalTitle: text(".fatal-screen h1"),
      fatalDetail: text(".fatal-detail"),
      fatalLog: text(".fatal-log p"),
      fatalTail: text(".fatal-log-tail"),
      retry: button("Try again") ? "Try again" : (button("Trying…") ? "Trying…" : null),
      wanted: wanted,
      wantedShown: !!wanted && document.body.innerText.indexOf(wanted) >= 0,
      readFailures: Array.prototype.filter.call(document.querySelectorAll(".notice-title"),
                                                function (e) { return e.textContent.indexOf("Couldn't load") === 0; })
                         .map(function (e) { return e.textContent; }),
      toasts: Array.prototype.map.call(document.querySelectorAll(".toast__message"),
                                       function (e) { return e.textContent; }),
      field: filled && document.querySelector(filled) ? document.querySelector(filled).value : null,
      unsaved: text(".unsaved-marker")
    };
  }
  // The field the director typed into.
  var filled = null;
  // A text the director looks for on the page, and whether it shows.
  var wanted = null;
  var last = "";
  function observe() {
    if (!document.body) return;
    var now = JSON.stringify(snapshot());
    if (now !== last) { last = now; log("state", Object.assign({page: instance}, JSON.parse(now))); }
  }

  function run(command) {
    var what = command[0];
    if (what === "release-splash") {
      released = true;
      sessionStorage.setItem("t.released", "1");
      if (hideAsked && realHide) realHide();
    } else if (what === "scroll-agreement") {
      var body = document.querySelector(".agreement-body");
      body.scrollTop = body.scrollHeight - body.clientHeight - command[1];
    } else if (what === "reload") {
      location.reload();
    } else if (what === "follow") {
      // A link of the page to `command[1]`, then the text to look for there.
      wanted = command[2];
      var link = document.querySelector('a[href="' + command[1] + '"]');
      log("followed", {href: command[1], found: !!link});
      if (link) link.click();
    } else if (what === "fill") {
      // Types `command[2]` into the field `command[1]`, as React hears typing.
      filled = command[1];
      var input = document.querySelector(command[1]);
      log("filled", {selector: command[1], found: !!input});
      if (input) {
        input.focus();
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, command[2]);
        input.dispatchEvent(new Event("input", {bubbles: true}));
      }
    } else if (what === "click") {
      var b = button(command[1]);
      log("clicked", {text: command[1], found: !!b, disabled: b ? b.disabled : null});
      if (b) b.click();
    }
  }
  setInterval(observe, 50);
""" + DIRECTOR_POLL


# Page script part: logs each call the page makes to a backend's /api/ or /ws/
# ("call"), and when twelve seconds of the page's own time have passed
# ("waited").
CALLS_AND_CLOCK = """
  var realFetch = window.fetch;
  function logCall(url) {
    if (/^(https?|wss?):\\/\\/[^/]+\\/(api|ws)\\//.test(url)) log("call", {url: url});
  }
  window.fetch = function (input, init) {
    logCall(String(typeof input === "string" ? input : input.url));
    return realFetch.call(this, input, init);
  };
  var RealSocket = window.WebSocket;
  window.WebSocket = class extends RealSocket {
    constructor(url, protocols) {
      super(url, protocols);
      logCall(String(url));
    }
  };
  setTimeout(function () { log("waited", {}); }, 12000);
"""


def cmdline(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace")
    except OSError:
        return ""


def backends_of_session(data_dir):
    """Every live stand-in started with this session's data folder."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or "corvane-sidecar" not in cmdline(int(entry)):
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        if f"CORVANE_DATA_DIR={data_dir}".encode() in environ and alive(int(entry)):
            found.append(int(entry))
    return found


def push(port, message):
    """Sends a jobs-status message through the stand-in's test control;
    returns how many sockets got it."""
    request = urllib.request.Request(
        f"http://127.0.0.1:{port}/__control/push",
        data=json.dumps({"message": message}).encode(),
        headers={"Content-Type": "application/json"},
        method="POST",
    )
    with urllib.request.urlopen(request, timeout=5) as answer:
        return json.load(answer)["sent"]


def recorded(port, method, path):
    """The bodies of the requests the stand-in at `port` took for `method` `path`."""
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/__control/requests", timeout=5) as answer:
        return [r.get("body") for r in json.load(answer)["requests"] if (r["method"], r["path"]) == (method, path)]


def ready_ports(stdout):
    return [int(line.rsplit(" ", 1)[1]) for line in stdout.splitlines() if line.startswith("Backend ready on port ")]


class InterfaceTest(DirectedTest):
    def wait_state(self, app, what, predicate, timeout=30):
        return app.state(what, predicate, timeout)

    def backend(self, app):
        def find():
            ids = [p for p in descendants_of(app.proc.pid)
                   if "corvane-sidecar" in cmdline(p) and alive(p)]
            return ids[0] if ids else None

        return wait_for(app, find, 30, what="the backend process")

    def assert_talks_to(self, app, port, applied):
        """A run that ends on the backend at `port` shows its toast."""
        running = {"type": "status_update", "jobs": {"linkedin": {"status": "running"}}}
        wait_for(app, lambda: push(port, running) > 0, 30, interval=0.2,
                 what=f"the page's jobs-status socket on port {port}")
        push(port, {"type": "status_update", "jobs": {"linkedin": {
            "status": "completed", "jobs_applied": applied, "jobs_failed": 0, "jobs_found": applied}}})
        toast = f"LinkedIn finished — {applied} applied, 0 failed."
        self.wait_state(app, "the end-of-run toast", lambda st: toast in st["toasts"])

    def test_splash_agreement_shell_backend_death_and_recovery(self):
        s = self.session
        page = page_logger_script(PAGE_BODY % json.dumps(self.director.url))
        app = s.launch(PROGRAM, [], {"CORVANE_STANDIN_TEST_CONTROL": "1"}, page)
        win = app.main_window()
        wait_for(app, lambda: s.is_mapped(win), what="the window to be mapped")

        # The splash stands until the layout asks it to go.
        self.wait_state(app, "the splash", lambda st: st["splash"] == "shown")
        wait_for(app, lambda: app.page_records("hide-asked"), what="the layout to ask the splash to hide")
        self.assertGreater(app.page_records("hide-asked")[0]["rootChildren"], 0)
        s.screenshot("interface-1-splash.png", win)
        self.director.send("release-splash")
        self.wait_state(app, "the splash to go", lambda st: st["splash"] == "gone")
        splash_states = [st["splash"] for st in app.page_records("state")]
        self.assertIn("hiding", splash_states)

        # First start: the agreement, locked until read to the end.
        agreement = self.wait_state(app, "the agreement", lambda st: st["agreement"] is not None)
        self.assertEqual(agreement["agreement"], "Corvane End User License Agreement")
        self.assertFalse(agreement["acceptEnabled"])
        self.assertEqual(agreement["hint"], "Scroll to the end to enable Accept.")
        self.assertFalse(agreement["sidebar"])
        s.screenshot("interface-2-agreement.png", win)
        self.director.send("scroll-agreement", 30)
        self.director.send("click", "I accept")
        wait_for(app, lambda: app.page_records("clicked"), what="the first press")
        self.assertEqual(app.page_records("clicked")[0]["disabled"], True)
        self.director.send("scroll-agreement", 20)
        self.wait_state(app, "accept to unlock", lambda st: st["acceptEnabled"] is True)
        self.assertEqual(app.page_records("state")[-1]["hint"], "Scroll-through complete.")
        self.director.send("click", "I accept")

        # The shell with its sidebar, talking to the stand-in.
        shell = self.wait_state(app, "the shell", lambda st: st["sidebar"] and st["agreement"] is None)
        self.assertEqual(shell["navItems"][:2], ["Dashboard", "Activity"])
        self.wait_state(app, "the welcome overlay to go", lambda st: not st["welcome"])
        s.screenshot("interface-3-shell.png", win)
        first = self.backend(app)
        wait_for(app, lambda: ready_ports(app.stdout()), what="the backend to be ready")
        self.assert_talks_to(app, ready_ports(app.stdout())[0], 4)

        # An unsaved edit on the settings page.
        self.director.send("follow", "/settings", "Concurrent browsers")
        self.wait_state(app, "the settings page", lambda st: st["path"] == "/settings" and st["wantedShown"])
        self.director.send("fill", "#concurrent-browsers", "7")
        self.wait_state(app, "the unsaved edit", lambda st: st["field"] == "7" and st["unsaved"] == "Unsaved changes")

        # A line with secrets in the backend's log, then the backend dies.
        log_path = os.path.join(s.data_dir, "logs", "sidecar.log")
        wait_for(app, lambda: os.path.exists(log_path), what="the backend log")
        with open(log_path, "a") as f:
            f.write(SECRET_LINE + "\n")
        os.kill(first, signal.SIGKILL)
        fatal = self.wait_state(app, "the fatal screen",
                                lambda st: st["fatalTitle"] and st["fatalTail"] is not None)
        self.assertEqual(fatal["fatalKicker"], "Fatal error")
        self.assertEqual(fatal["fatalTitle"], "Backend stopped responding")
        self.assertRegex(fatal["fatalDetail"], r"^Backend exited with code -?\d+$")
        self.assertEqual(fatal["fatalLog"], "Last lines from the background service:")
        self.assertIn(REDACTED_LINE, fatal["fatalTail"].split("\n"))
        self.assertNotIn(SECRET_PASSWORD, fatal["fatalTail"])
        self.assertNotIn(SECRET_EMAIL, fatal["fatalTail"])
        self.wait_state(app, "the toast", lambda st: "Backend stopped: " + fatal["fatalDetail"] in st["toasts"])
        s.screenshot("interface-4-fatal.png", win)

        # "Try again" starts a new backend; the screen stays until dismissed.
        self.director.send("click", "Try again")
        self.wait_state(app, "the retry toast",
                        lambda st: "Starting the background service again…" in st["toasts"])
        wait_for(app, lambda: len(ready_ports(app.stdout())) == 2, what="the new backend to be ready")
        self.assertEqual(app.page_records("state")[-1]["fatalTitle"], "Backend stopped responding")
        self.director.send("click", "Dismiss")
        shell = self.wait_state(app, "the shell again", lambda st: st["sidebar"] and st["fatalTitle"] is None)
        s.screenshot("interface-restart-1-dismissed.png", win)

        # The settings page stayed under the screen with the edit and its mark, and
        # "Save settings" sends the edit to the new backend.
        self.assertEqual((shell["path"], shell["field"], shell["unsaved"]), ("/settings", "7", "Unsaved changes"), shell)
        self.director.send("click", "Save settings")
        saved = self.wait_state(app, "the save", lambda st: "Settings saved" in st["toasts"] and st["unsaved"] is None)
        self.assertEqual(saved["field"], "7")
        bodies = recorded(ready_ports(app.stdout())[-1], "POST", "/api/settings")
        self.assertEqual([b["performance"]["max_concurrent_browsers"] for b in bodies], [7])

        # The same page, without a reload, reads from the new backend with the
        # key it wrote, and its jobs-status socket is back.
        self.director.send("follow", "/", "Filter rules")
        self.wait_state(app, "the dashboard", lambda st: st["path"] == "/" and st["wantedShown"])
        self.director.send("follow", "/rules", "Skip staffing agencies")
        self.wait_state(app, "the rules read from the new backend",
                        lambda st: st["path"] == "/rules" and st["wantedShown"])
        self.assert_talks_to(app, ready_ports(app.stdout())[-1], 5)
        now = self.wait_state(app, "the socket's strip to go", lambda st: st["strip"] is None)
        self.assertEqual(now["page"], shell["page"], "the page was not reloaded")
        self.assertEqual(now["readFailures"], [])
        s.screenshot("interface-restart-2-reading.png", win)

        # After a reload it still talks to the new backend, and the agreement
        # stays accepted.
        before_reload = now["page"]
        self.director.send("reload")
        wait_for(app, lambda: len(app.page_records("hide-asked")) >= 2, what="the page to load again")
        again = self.wait_state(app, "the shell after the reload",
                                lambda st: st["page"] != before_reload and st["sidebar"] and st["splash"] == "gone")
        self.assertIsNone(again["agreement"])
        self.assertEqual(again["toasts"], [])
        self.assert_talks_to(app, ready_ports(app.stdout())[-1], 6)

        # Closing the window ends the program and its backend. (The new
        # backend need not be the first one started after "Try again": a
        # launch whose port another program took first is made again.)
        backends = backends_of_session(s.data_dir)
        self.assertEqual(len(backends), 1, backends)
        self.assertNotIn(first, backends)
        s.send_close(win)
        self.assertEqual(app.wait_exit(), 0, app.stderr())
        wait_until(lambda: not backends_of_session(s.data_dir), 10, what="the backend to end")

    def test_start_lands_on_the_dashboard_with_a_backend_slow_to_listen(self):
        s = self.session
        page = page_logger_script(ACCEPTED_AGREEMENT + PAGE_BODY % json.dumps(self.director.url) + CALLS_AND_CLOCK)
        self.director.send("release-splash")
        # The backend listens only once the test says so, after ten seconds and more of
        # the page's own time: the page waits for the port the shell gives all along.
        listen = os.path.join(s.tmp, "listen")
        app = s.launch(PROGRAM, [], {"CORVANE_STANDIN_TEST_CONTROL": "1", "CORVANE_STANDIN_LISTEN_WHEN": listen}, page)
        shell = self.wait_state(
            app, "the shell at the start route",
            lambda st: st["sidebar"] and st["splash"] == "gone" and st["path"] != "/index.html" and st["active"],
        )
        self.assertEqual((shell["path"], shell["active"]), ("/", ["Dashboard"]), shell)
        wait_for(app, lambda: app.page_records("waited"), 60, what="ten seconds and more of the page's time")
        self.assertEqual(ready_ports(app.stdout()), [], "the backend was ready early")
        with open(listen, "w"):
            pass
        port = wait_for(app, lambda: ready_ports(app.stdout()), 60, what="the backend to be ready")[0]
        self.assert_talks_to(app, port, 3)
        now = self.wait_state(app, "the dashboard's reads", lambda st: st["readFailures"] == [])
        s.screenshot("interface-5-start-route.png", app.main_window())
        self.assertEqual(now["path"], "/")
        # Every call went to the port the shell gave, none to an address of the page's own guessing.
        calls = [r["url"] for r in app.page_records("call")]
        self.assertTrue(calls)
        self.assertEqual([u for u in calls if not re.match(rf"(http|ws)://127\.0\.0\.1:{port}/", u)], [], calls)
        app.kill()


if __name__ == "__main__":
    unittest.main(verbosity=2)
