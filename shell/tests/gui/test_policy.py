"""The embedded pages under their content-security policy, and the capability
that decides which commands a page may call, in the real web view."""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import LoopbackServer, Session, page_logger_script, wait_for, wait_until  # noqa: E402

PROGRAM = os.environ.get("CORVANE_BIN", "corvane")




def acl(command):
    return f"Command {command} not allowed by ACL"


class ForeignSite(LoopbackServer):
    """A page of another origin, on the loopback interface."""

    PAGE = b"<!doctype html><html><head><title>Elsewhere</title></head><body><p>elsewhere</p></body></html>"

    def __init__(self):
        super().__init__(lambda path: ("text/html; charset=utf-8", self.PAGE), "/elsewhere")


def install_url_handler(session):
    """Makes a recorder the desktop's default program for mailto:, http: and
    https: in the session's home, so opening a link launches nothing real and
    leaves a trace. Returns the recorder's output file."""
    record = os.path.join(session.tmp, "opened.txt")
    recorder = os.path.join(session.tmp, "record-open")
    with open(recorder, "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{record}"\n')
    os.chmod(recorder, 0o755)
    apps = os.path.join(session.home, ".local", "share", "applications")
    os.makedirs(apps, exist_ok=True)
    with open(os.path.join(apps, "corvane-test-open.desktop"), "w") as f:
        f.write(
            "[Desktop Entry]\nType=Application\nName=Test recorder\n"
            f"Exec={recorder} %u\n"
            "MimeType=x-scheme-handler/mailto;x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/tel;\n"
        )
    config = os.path.join(session.home, ".config")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n")
        for scheme in ("mailto", "http", "https", "tel"):
            f.write(f"x-scheme-handler/{scheme}=corvane-test-open.desktop\n")
    return record


def read_lines(path):
    try:
        with open(path) as f:
            return [line.rstrip("\n") for line in f]
    except FileNotFoundError:
        return []


# Runs `calls` one after the other from the page and logs each outcome.
CALLS_HELPER = """
  function runCalls(kind, calls, done) {
    var i = 0;
    function next() {
      if (i >= calls.length) { if (done) done(); return; }
      var c = calls[i++];
      window.__CORVANE_IPC__.invoke(c[0], c[1]).then(function (value) {
        log(kind, {cmd: c[0], args: c[1], ok: true, value: value === undefined ? null : value});
      }, function (error) {
        log(kind, {cmd: c[0], args: c[1], ok: false, error: String(error)});
      }).then(next);
    }
    next();
  }
"""


class PolicyTest(unittest.TestCase):
    def setUp(self):
        self.session = Session(self.id())

    def tearDown(self):
        self.session.close()

    def launch(self, page_script, env=None):
        merged = {"SHELL_SKIP_SIDECAR": "1"}
        merged.update(env or {})
        return self.session.launch(PROGRAM, [], merged, page_script)

    def test_page_runs_its_own_scripts_and_styles_only(self):
        page = page_logger_script(
            """
  // Dark stored before the page's theme script reads it.
  try { localStorage.setItem("theme-preference", "dark"); } catch (e) {}
  var order = [];
  new MutationObserver(function (list) {
    list.forEach(function (m) {
      if (m.type === "attributes") order.push("theme=" + document.documentElement.getAttribute("data-theme"));
      else m.addedNodes.forEach(function (n) { if (n.id === "root") order.push("root"); });
    });
  }).observe(document, {subtree: true, childList: true, attributes: true, attributeFilter: ["data-theme"]});

  var violations = [];
  document.addEventListener("securitypolicyviolation", function (e) {
    violations.push({directive: e.effectiveDirective, blocked: e.blockedURI});
  });

  function styleOf(el) {
    var s = getComputedStyle(el);
    return s.color + " " + s.width;
  }

  document.addEventListener("DOMContentLoaded", function () {
    log("boot", {order: order.slice(), hide: typeof window.__hideBootSplash});
    var waited = 0;
    var timer = setInterval(function () {
      var root = document.getElementById("root");
      if ((!root || root.children.length === 0) && (waited += 100) < 15000) return;
      clearInterval(timer);
      log("rendered", {children: root ? root.children.length : 0, violations: violations.slice()});

      var script = document.createElement("script");
      script.textContent = "window.__undigested = true;";
      document.body.appendChild(script);

      // What libraries write: style attributes set by script, in markup,
      // through the style object, and a style element without the nonce.
      var box = document.createElement("div");
      document.body.appendChild(box);
      var attr = document.createElement("div");
      attr.setAttribute("style", "color: rgb(1, 2, 3); width: 71px");
      box.appendChild(attr);
      var markup = document.createElement("div");
      markup.innerHTML = '<div style="color: rgb(4, 5, 6); width: 72px">tip</div>';
      box.appendChild(markup);
      var cssText = document.createElement("div");
      cssText.style.cssText = "color: rgb(7, 8, 9); width: 73px";
      box.appendChild(cssText);
      var prop = document.createElement("div");
      prop.style.color = "rgb(10, 11, 12)";
      prop.style.width = "74px";
      box.appendChild(prop);
      var sheet = document.createElement("style");
      sheet.textContent = "#t-sheet { color: rgb(13, 14, 15); width: 75px; }";
      document.head.appendChild(sheet);
      var sheeted = document.createElement("div");
      sheeted.id = "t-sheet";
      box.appendChild(sheeted);

      // The refused style element is the last to be reported: once its
      // report is in, every earlier one is too.
      var polled = 0;
      (function reported() {
        var last = violations.some(function (v) { return v.directive === "style-src-elem"; });
        if (!last && ++polled < 300) { setTimeout(reported, 50); return; }
        log("after", {
          undigested: window.__undigested === true,
          violations: violations.slice(),
          styles: {
            attribute: styleOf(attr),
            markup: styleOf(markup.firstChild),
            cssText: styleOf(cssText),
            property: styleOf(prop),
            element: styleOf(sheeted)
          },
          // Only the page's own style element (it carries the nonce) defines these.
          bootBackground: getComputedStyle(document.documentElement).getPropertyValue("--boot-bg").trim()
        });
        // The backend events reach the layout through a module loaded on
        // demand: a refused retry of a skipped backend shows the fatal screen.
        var tries = 0;
        (function retry() {
          var text = document.body.innerText;
          if (text.indexOf("Backend failed to start") >= 0 || ++tries > 40) {
            log("events", {fatal: text.indexOf("Backend failed to start") >= 0,
                           detail: text.indexOf("sidecar disabled by env") >= 0});
            return;
          }
          window.__CORVANE_IPC__.invoke("retry_backend_spawn").catch(function () {});
          setTimeout(retry, 250);
        })();
      })();
    }, 100);
  });
"""
        )
        app = self.launch(page)
        wait_for(app, lambda: app.page_records("events"), 40, what="the page checks")
        boot = app.page_records("boot")[0]
        self.assertEqual(boot["hide"], "function")
        # The theme script set the stored theme before the interface's root existed.
        self.assertIn("root", boot["order"])
        self.assertEqual(boot["order"][0], "theme=dark", boot["order"])

        rendered = app.page_records("rendered")[0]
        self.assertGreater(rendered["children"], 0, "the main module did not render")
        self.assertEqual([v for v in rendered["violations"] if v["directive"].startswith("script-src")], [])

        after = app.page_records("after")[0]
        self.assertFalse(after["undigested"], "an inline script without a digest ran")
        self.assertIn({"directive": "script-src-elem", "blocked": "inline"}, after["violations"])
        self.assertEqual(after["bootBackground"], "#14110d")  # the dark palette's
        cases = [
            ("attribute", "rgb(1, 2, 3) 71px"),
            ("markup", "rgb(4, 5, 6) 72px"),
            ("cssText", "rgb(7, 8, 9) 73px"),
            ("property", "rgb(10, 11, 12) 74px"),
        ]
        for name, applied in cases:
            with self.subTest(style=name):
                self.assertEqual(after["styles"][name], applied)
        # Style elements still need the page's nonce.
        self.assertNotEqual(after["styles"]["element"], "rgb(13, 14, 15) 75px")
        self.assertIn({"directive": "style-src-elem", "blocked": "inline"}, after["violations"])
        self.assertEqual([v for v in after["violations"] if v["directive"] == "style-src-attr"], [])

        self.assertEqual(app.page_records("events")[0], {"kind": "events", "fatal": True, "detail": True})
        app.kill()

    def test_capability_table_and_opener_scope(self):
        record = install_url_handler(self.session)
        calls = [
            # (command, arguments, expected): True runs; None may fail, but not by
            # the ACL; False is refused by the command itself; a text is the
            # exact refusal.
            ("plugin:autostart|is_enabled", {}, True),
            ("plugin:app|version", {}, True),
            ("plugin:opener|open_url", {"url": "https://example.com/jobs?id=7"}, True),
            ("plugin:opener|open_url", {"url": "mailto:recruiter@example.com"}, True),
            ("plugin:updater|check", {}, None),  # may fail offline, never by the ACL
            ("get_backend_port", {}, True),
            ("plugin:window|set_title", {"value": "Hijacked"}, acl("plugin:window|set_title")),
            ("plugin:window|close", {}, acl("plugin:window|close")),
            ("plugin:window|start_dragging", {}, acl("plugin:window|start_dragging")),
            ("plugin:shell|execute", {"program": "sh", "args": []}, acl("plugin:shell|execute")),
            ("plugin:nosuchmodule|go", {}, "plugin nosuchmodule not found"),
            ("plugin:window|fly_away", {}, "Command plugin:window|fly_away not found"),
            ("plugin:opener|open_url", {"url": "file:///etc/passwd"}, False),
            ("plugin:opener|open_url", {"url": "https://example.com/a\r\nX-Injected: 1"},
             "argument `url` contains a control character"),
        ]
        page = page_logger_script(
            CALLS_HELPER
            + """
  document.addEventListener("DOMContentLoaded", function () {
    runCalls("call", %s, function () {
      // The shell's own commands need no entry either.
      window.__CORVANE_IPC__.invoke("exit_app");
    });
  });
"""
            % json.dumps([[c[0], c[1]] for c in calls])
        )
        app = self.launch(page)
        wait_for(app, lambda: len(app.page_records("call")) == len(calls), 40, what="every call to settle")
        results = app.page_records("call")
        for (command, args, expected), got in zip(calls, results):
            with self.subTest(command=command, args=args):
                self.assertEqual(got["cmd"], command)
                if expected is True:
                    self.assertTrue(got["ok"], got)
                elif expected is None:
                    self.assertFalse(not got["ok"] and "not allowed by ACL" in got["error"], got)
                elif expected is False:
                    self.assertFalse(got["ok"], got)
                    self.assertNotIn("ACL", got["error"])
                else:
                    self.assertEqual((got["ok"], got.get("error")), (False, expected))
        by_call = {(r["cmd"], str(r["args"])): r for r in results}
        self.assertEqual(by_call[("plugin:autostart|is_enabled", "{}")]["value"], False)
        self.assertEqual(by_call[("plugin:app|version", "{}")]["value"], "0.1.101")
        self.assertEqual(by_call[("get_backend_port", "{}")]["value"], 0)

        # Both allowed links reached the desktop's handler; the file and the
        # address with a line break did not.
        wait_until(lambda: len(read_lines(record)) >= 2, what="the opened links")
        self.assertEqual(sorted(read_lines(record)), ["https://example.com/jobs?id=7", "mailto:recruiter@example.com"])

        self.assertEqual(app.wait_exit(), 0, app.stderr())

    def autostart_entry(self):
        return os.path.join(self.session.home, ".config", "autostart", "corvane.desktop")

    def test_foreign_page_posting_until_it_unloads_changes_nothing(self):
        # A page of another origin in the window posts the autostart switch on
        # a timer, by the bridge when it has one and straight to the message
        # handler, while it navigates to the embedded page, until it unloads.
        site = ForeignSite()
        self.addCleanup(site.close)
        page = page_logger_script(
            """
  var handler = window.webkit.messageHandlers.corvane;
  var request = JSON.stringify({cmd: "plugin:autostart|enable", args: {}});
  if (location.protocol === "http:") {
    log("foreign", {bridge: !!window.__CORVANE_IPC__});
    var posted = 0, answered = 0, leaving = false;
    // Leaves once the shell has answered and a good many posts are out, and
    // keeps posting while the next page loads.
    function leaveWhenReady() {
      if (!leaving && answered > 0 && posted >= 20) {
        leaving = true;
        location.href = "webui://localhost/index.html?back";
      }
    }
    function note(ok, value) {
      if (++answered <= 5) log("answer", {ok: ok, value: String(value)});
      leaveWhenReady();
    }
    setInterval(function () {
      posted++;
      if (window.__CORVANE_IPC__) {
        window.__CORVANE_IPC__.invoke("plugin:autostart|enable").then(function (v) { note(true, v); },
                                                                         function (e) { note(false, e); });
      }
      handler.postMessage(request).then(function (reply) {
        var r = JSON.parse(reply);
        note(r.ok, r.ok ? r.value : r.error);
      }, function (e) { note(false, e); });
      if (posted % 20 === 0) log("posted", {count: posted});
      leaveWhenReady();
    }, 2);
  } else if (location.search === "?back") {
    var loaded = new Promise(function (resolve) { document.addEventListener("DOMContentLoaded", resolve); });
    Promise.all([window.__CORVANE_IPC__.invoke("plugin:autostart|is_enabled"), loaded]).then(function (got) {
      var on = got[0];
      var b = document.createElement("button");
      b.style.cssText = "position:fixed;left:0;top:0;width:300px;height:100px;z-index:99999";
      b.addEventListener("click", function () {
        window.__CORVANE_IPC__.invoke("plugin:autostart|enable").then(function () { log("enabled", {}); },
                                                                       function (e) { log("enabled", {error: String(e)}); });
      });
      document.body.appendChild(b);
      logWhenPainted("back", {enabled: on});
    });
  }
"""
        )
        app = self.launch(page, {"CORVANE_TEST_START_URL": site.url})
        self.assertEqual(app.page_record("foreign")["bridge"], False)
        back = app.page_record("back", 40)
        self.assertFalse(back["enabled"])
        self.assertFalse(os.path.exists(self.autostart_entry()))
        self.assertGreaterEqual(app.page_records("posted")[-1]["count"], 20)
        answers = app.page_records("answer")
        self.assertTrue(answers)
        self.assertEqual([a for a in answers if a["ok"]], [])
        self.assertIn("plugin:autostart|enable not allowed by ACL", answers[0]["value"])
        # The embedded page itself may: the switch does leave its trace.
        self.session.click(app.main_window(), 150, 50)
        self.assertEqual(app.page_record("enabled"), {"kind": "enabled"})
        self.assertTrue(os.path.exists(self.autostart_entry()))
        app.kill()

    def test_frames_cannot_post_requests(self):
        page = page_logger_script(
            """
  var request = JSON.stringify({cmd: "plugin:autostart|enable", args: {}});
  if (window.top !== window) {
    // A frame: its own document, another origin than the page.
    window.webkit.messageHandlers.corvane.postMessage(request).then(function (reply) {
      var r = JSON.parse(reply);
      log("frame", {ok: r.ok, error: r.error, bridge: !!window.__CORVANE_IPC__});
    }, function (e) {
      log("frame", {ok: false, error: String(e), bridge: !!window.__CORVANE_IPC__});
    });
  } else {
    document.addEventListener("DOMContentLoaded", function () {
      var frame = document.createElement("iframe");
      frame.sandbox = "allow-scripts";  // an origin of its own
      frame.src = location.href;
      document.body.appendChild(frame);
    });
  }
"""
        )
        app = self.launch(page)
        frame = app.page_record("frame", 40)
        self.assertEqual((frame["ok"], frame["bridge"]), (False, False), frame)
        self.assertEqual(frame["error"], acl("plugin:autostart|enable"))
        self.assertFalse(os.path.exists(self.autostart_entry()))
        app.kill()

    def test_the_window_keeps_to_the_applications_pages(self):
        # Each case is a button the test clicks (a user's gesture); a link to
        # the web goes to the user's browser, anything else goes nowhere, and
        # the window never leaves the embedded page, whose requests still run.
        record = install_url_handler(self.session)
        site = ForeignSite()
        self.addCleanup(site.close)
        web = site.url
        cases = [
            ("assign", f"location.href = {json.dumps(web + '?assign')}", web + "?assign"),
            ("link", f"follow({json.dumps(web + '?link')}, '')", web + "?link"),
            ("blank", f"follow({json.dumps(web + '?blank')}, '_blank')", web + "?blank"),
            ("open", f"window.open({json.dumps(web + '?open')})", web + "?open"),
            ("mail", "follow('mailto:jobs@example.com', '_blank')", "mailto:jobs@example.com"),
            ("file", "location.href = 'file:///etc/hostname'", None),
            ("data", "location.href = 'data:text/html,<p>data</p>'", None),
            ("about", "location.href = 'about:blank'", None),
            ("srcdoc", "location.href = 'about:srcdoc'", None),
            ("open-file", "window.open('file:///etc/hostname')", None),
            ("script", "follow('javascript:void(0)', '_blank')", None),
        ]
        buttons = "".join(
            f"""
    add({json.dumps(name)}, function () {{ {action}; }});"""
            for name, action, _ in cases
        )
        page = page_logger_script(
            """
  if (location.protocol !== "webui:") { log("left", {url: location.href}); return; }
  function follow(href, target) {
    var a = document.createElement("a");
    a.href = href;
    if (target) a.target = target;
    document.body.appendChild(a);
    a.click();
  }
  var y = 0;
  function add(name, act) {
    var b = document.createElement("button");
    b.textContent = name;
    b.style.cssText = "position:fixed;left:0;top:" + y + "px;width:300px;height:40px;z-index:99999";
    y += 44;
    b.addEventListener("click", function () {
      try { act(); } catch (e) { log("threw", {name: name, error: String(e)}); }
      // Settled after the window has decided on what the click asked for.
      setTimeout(function () {
        window.__CORVANE_IPC__.invoke("get_backend_port").then(function () { log("acted", {name: name}); });
      }, 0);
    });
    document.body.appendChild(b);
  }
  document.addEventListener("DOMContentLoaded", function () {
    log("loaded", {url: location.href});
    %s
    logWhenPainted("ready", {});
  });
"""
            % buttons
        )
        app = self.launch(page)
        app.page_record("ready", 40)
        win = app.main_window()
        for index, (name, _action, _expected) in enumerate(cases):
            with self.subTest(case=name):
                self.session.click(win, 150, index * 44 + 20)
                try:
                    app.page_record("acted", name=name, timeout=10)
                except AssertionError:
                    print(app.page_lines(), app.stderr()[-2000:])
                    raise
        expected = sorted(e for _, _, e in cases if e)
        wait_until(lambda: len(read_lines(record)) >= len(expected), what="the links handed to the browser")
        self.assertEqual(sorted(read_lines(record)), expected)
        self.assertEqual(len(app.page_records("loaded")), 1, app.page_records("loaded"))
        self.assertEqual(app.page_records("left"), [])
        self.assertEqual(site.requests, [])
        app.kill()

    def test_events_reach_only_the_applications_own_pages(self):
        site = ForeignSite()
        self.addCleanup(site.close)
        page = page_logger_script(
            """
  if (window.__CORVANE_IPC__) {
    window.__CORVANE_IPC__.listen("app-quitting", function () { log("quitting", {origin: location.origin}); });
  }
  document.addEventListener("DOMContentLoaded", function () {
    log("page", {origin: location.origin, bridge: !!window.__CORVANE_IPC__});
  });
"""
        )
        app = self.launch(page, {"CORVANE_TEST_START_URL": site.url})
        self.assertEqual(app.page_record("page", 40)["bridge"], False)
        self.session.send_close(app.main_window())
        self.assertEqual(app.wait_exit(), 0, app.stderr())
        self.assertEqual(app.page_records("quitting"), [])

    def test_oversized_and_deeply_nested_requests_are_refused(self):
        page = page_logger_script(
            """
  document.addEventListener("DOMContentLoaded", function () {
    var deep = "";
    for (var i = 0; i < 100000; i++) deep += "[";
    var handler = window.webkit.messageHandlers.corvane;
    var big = JSON.stringify({cmd: "get_backend_port", args: {pad: new Array(9 << 20).join("x")}});
    function error(reply) { return JSON.parse(reply).error; }
    handler.postMessage(deep).then(function (reply) { log("deep", {error: error(reply)}); }).then(function () {
      return handler.postMessage(big);
    }).then(function (reply) { log("big", {error: error(reply)}); }).then(function () {
      // Cut at the NUL, the front part would be a request of its own.
      return handler.postMessage(JSON.stringify({cmd: "get_backend_port"}) + "\\u0000" + JSON.stringify({cmd: "x"}));
    }).then(function (reply) { log("nul", {error: error(reply)}); }).then(function () {
      return window.__CORVANE_IPC__.invoke("get_backend_port");
    }).then(function (port) { log("alive", {port: port}); });
  });
"""
        )
        app = self.launch(page)
        self.assertEqual(app.page_record("alive", 60)["port"], 0)
        self.assertEqual(app.page_record("deep")["error"], "malformed command request")
        self.assertEqual(app.page_record("big")["error"], "malformed command request")
        self.assertEqual(app.page_record("nul")["error"], "malformed command request")
        app.kill()


if __name__ == "__main__":
    unittest.main(verbosity=2)
