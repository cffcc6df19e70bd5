"""The embedded front end in the real window: its policy, the capability and
the opener, seen from the page."""

import http.server
import os
import sys
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui"))
from harness import Session, page_logger_script, wait_until  # noqa: E402

PROGRAM = os.environ.get("CORVANE_BIN", "corvane")


# On the embedded page: probe the policy and the commands, then try to go to a
# page of another origin (FOREIGN_URL): the window stays where it is.
PAGE_SCRIPT = """
  var ipc = window.__CORVANE_IPC__;
  function outcome(cmd, args) {
    return ipc.invoke(cmd, args || {}).then(
      function (v) { return {ok: true, value: v === undefined ? null : v}; },
      function (e) { return {ok: false, error: typeof e === "string" ? e : String(e)}; });
  }
  if (location.protocol === "webui:") {
    var violations = [];
    document.addEventListener("securitypolicyviolation", function (e) {
      violations.push(e.violatedDirective);
    });
    window.addEventListener("load", function () {
      // Our own script element, without a digest: the policy must block it.
      var s = document.createElement("script");
      s.textContent = "window.__undigested = true;";
      document.head.appendChild(s);
      // Style attributes in markup, as chart tooltips write them.
      var host = document.createElement("div");
      host.innerHTML = '<span id="styled" style="color: rgb(1, 2, 3)">x</span>';
      document.body.appendChild(host);
      ipc.listen("corvane-test-echo", function (payload) { log("echo", {payload: payload}); });
      // Probed once the interface has drawn into its root and the policy has
      // reported our script.
      (function whenSettled() {
        var root = document.getElementById("root");
        var blocked = violations.indexOf("script-src") >= 0 || violations.indexOf("script-src-elem") >= 0;
        if (!(root && root.childElementCount > 0 && blocked)) { setTimeout(whenSettled, 50); return; }
        var main = document.querySelector('script[type="module"][src]');
        var loaded = main ? import(main.src).then(function () { return "loaded"; }, function (e) { return String(e); })
                          : Promise.resolve("no module script");
        loaded.then(function (moduleState) {
        log("page", {
          theme: document.documentElement.getAttribute("data-theme"),
          splash: typeof window.__hideBootSplash,
          undigested: window.__undigested === true,
          violations: violations,
          moduleScript: main ? main.src : null,
          moduleState: moduleState,
          rootChildren: document.getElementById("root") ? document.getElementById("root").childElementCount : -1,
          styled: getComputedStyle(document.getElementById("styled")).color
        });
        var calls = [
          ["plugin:autostart|is_enabled"], ["plugin:window|set_title", {title: "x"}], ["plugin:window|close"],
          ["plugin:window|start_dragging"], ["plugin:shell|execute"], ["plugin:nope|x"], ["plugin:window|nope"],
          ["plugin:app|version"], ["plugin:window|title"], ["plugin:window|inner_size"], ["plugin:window|is_visible"],
          ["plugin:webview|get_all_webviews"], ["plugin:event|emit", {event: "corvane-test-echo", payload: {n: 1}}],
          ["plugin:opener|open_url", {url: "mailto:help@corvane.app"}],
          ["plugin:opener|open_url", {url: "https://corvane.app/proxy-setup/"}],
          ["plugin:opener|open_url", {url: "file:///etc/passwd"}], ["get_backend_port"]
        ];
        Promise.all(calls.map(function (c) { return outcome(c[0], c[1]); })).then(function (results) {
          log("calls", {results: results.map(function (r, i) { return [calls[i][0], r]; })});
          location.href = "FOREIGN_URL";
          // Answered once the window has decided on the navigation.
          setTimeout(function () {
            outcome("get_backend_port").then(function () { log("stayed", {url: location.href}); });
          }, 0);
        });
        });
      })();
    });
  } else {
    log("foreign", {url: location.href});
  }
"""


class Quiet(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        body = b"<!doctype html><title>Elsewhere</title><p>elsewhere</p>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class EmbeddedWindowTest(unittest.TestCase):
    def setUp(self):
        self.session = Session(self.id())
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Quiet)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def tearDown(self):
        self.server.shutdown()
        self.server.server_close()
        self.session.close()

    def install_link_handler(self):
        """A stand-in default program for mailto: and https: links."""
        s = self.session
        self.opened = os.path.join(s.tmp, "opened.log")
        recorder = os.path.join(s.tmp, "record-link")
        with open(recorder, "w") as f:
            f.write('#!/bin/sh\necho "$1" >> "%s"\n' % self.opened)
        os.chmod(recorder, 0o755)
        apps = os.path.join(s.home, ".local", "share", "applications")
        os.makedirs(apps)
        with open(os.path.join(apps, "corvane-test-links.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Links\nExec=%s %%u\n"
                    "MimeType=x-scheme-handler/mailto;x-scheme-handler/https;\n" % recorder)
        config = os.path.join(s.home, ".config")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/mailto=corvane-test-links.desktop\n"
                    "x-scheme-handler/https=corvane-test-links.desktop\n")

    def opened_links(self):
        try:
            with open(self.opened) as f:
                return f.read().split()
        except FileNotFoundError:
            return []

    def test_policy_capability_and_opener(self):
        self.install_link_handler()
        foreign = "http://127.0.0.1:%d/elsewhere" % self.server.server_address[1]
        app = self.session.launch(PROGRAM, [], {"SHELL_SKIP_SIDECAR": "1"},
                                  page_logger_script(PAGE_SCRIPT.replace("FOREIGN_URL", foreign)))
        def probe():
            if app.proc.poll() is not None:
                self.fail("the program ended with code %s before the page loaded:\n%s" % (app.proc.returncode, app.stderr()))
            return app.page_records("page")

        page = wait_until(probe, timeout=60, what="the page probe")[0]
        # The page's own inline scripts ran (theme and splash); ours without a digest did not.
        self.assertIn(page["theme"], ("light", "dark"))
        self.assertEqual(page["splash"], "function")
        self.assertFalse(page["undigested"])
        self.assertIn("script-src", " ".join(page["violations"]))
        # Module scripts loaded from the embedded files.
        self.assertTrue(page["moduleScript"].startswith("webui://localhost/assets/"), page)
        self.assertEqual(page["moduleState"], "loaded", page)
        self.assertGreater(page["rootChildren"], 0, page)
        # Style attributes in markup still apply.
        self.assertEqual(page["styled"], "rgb(1, 2, 3)")

        calls = dict((name, r) for name, r in
                     wait_until(lambda: app.page_records("calls"), timeout=30, what="the calls")[0]["results"])
        acl = lambda c: {"ok": False, "error": "Command %s not allowed by ACL" % c}  # noqa: E731
        self.assertEqual(calls["plugin:autostart|is_enabled"], {"ok": True, "value": False})
        self.assertEqual(calls["plugin:app|version"], {"ok": True, "value": "0.1.101"})
        for c in ("plugin:window|set_title", "plugin:window|close", "plugin:window|start_dragging",
                  "plugin:shell|execute"):
            self.assertEqual(calls[c], acl(c))
        self.assertEqual(calls["plugin:nope|x"], {"ok": False, "error": "plugin nope not found"})
        self.assertEqual(calls["plugin:window|nope"], {"ok": False, "error": "Command plugin:window|nope not found"})
        self.assertTrue(calls["get_backend_port"]["ok"], calls["get_backend_port"])
        self.assertEqual(calls["plugin:window|title"], {"ok": True, "value": "Corvane"})
        self.assertEqual(calls["plugin:window|inner_size"], {"ok": True, "value": {"width": 1400, "height": 900}})
        self.assertEqual(calls["plugin:window|is_visible"], {"ok": True, "value": True})
        self.assertEqual(calls["plugin:webview|get_all_webviews"],
                         {"ok": True, "value": [{"label": "main", "windowLabel": "main"}]})
        self.assertEqual(calls["plugin:event|emit"], {"ok": True, "value": None})
        self.assertEqual(wait_until(lambda: app.page_records("echo"), what="the echoed event")[0]["payload"], {"n": 1})
        # Opener: e-mail and web links open; a file link is refused by the scope.
        self.assertEqual(calls["plugin:opener|open_url"]["ok"], False)  # the last of the three: file:
        self.assertEqual(calls["plugin:opener|open_url"]["error"], "Not allowed to open url file:///etc/passwd")
        wait_until(lambda: len(self.opened_links()) >= 2, timeout=20, what="the link handler")
        self.assertEqual(sorted(self.opened_links()), ["https://corvane.app/proxy-setup/", "mailto:help@corvane.app"])

        # The window does not follow the page to another origin.
        stayed = wait_until(lambda: app.page_records("stayed"), timeout=30, what="the page to stay")[0]
        self.assertTrue(stayed["url"].startswith("webui://localhost/"), stayed)
        self.assertEqual(app.page_records("foreign"), [])
        app.kill()


if __name__ == "__main__":
    unittest.main(verbosity=2)
