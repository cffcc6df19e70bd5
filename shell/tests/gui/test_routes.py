"""Every route of the interface in the real window: the embedded files under
their served policy, with the stand-in as backend. Each route must draw its
text with no policy violation and no uncaught error in the page."""

import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (  # noqa: E402
    DIRECTOR_POLL, PAGE_PROBLEMS, RETURNING_USER, DirectedTest, LoopbackServer, page_logger_script, wait_for,
)

PROGRAM = os.environ.get("CORVANE_BIN", "corvane")

# (route, a text that shows only once the page has drawn[, a CSS selector that
# must match too, for what draws without text: a chart, a list]). One row per route.
ROUTES = [
    ("/", "Last 14 days"),
    ("/platforms", "Sign in, configure, and run each job site from one place."),
    ("/platforms/linkedin/config", "LinkedIn filters"),
    ("/platforms/dice/auth", "Dice sign-in"),
    ("/no/such/page", "/no/such/page"),
    ("/background", "One section to go:"),
    ("/background?tab=resume", "jordan-avery-general.pdf"),
    ("/background?tab=experience", "Senior Software Engineer"),
    ("/background?tab=skills", "Your skills (6)"),
    ("/background?tab=education", "North Carolina State University"),
    ("/background?tab=certifications", "AWS Certified Solutions Architect"),
    ("/background?tab=projects", "Trailhead"),
    ("/background?tab=preferences", "All required questions answered"),
    ("/background?tab=answers", "Pre-answer the questions job applications keep asking."),
    ("/rules", "Skip staffing agencies"),
    ("/generators", "Draft, reuse, and make small tweaks per application."),
    ("/generators?tab=email", "Paste a recruiter email and get a ready-to-send reply in your voice."),
    ("/settings/ai-voice", "Feed the model 3–5 things you've written."),
    ("/cover-letter", "Draft, reuse, and make small tweaks per application."),
    ("/email", "Paste a recruiter email and get a ready-to-send reply in your voice."),
    ("/settings", "Pace & machine load"),
    ("/database", "Conversations"),
    ("/logs", "System Logs"),
    ("/analytics", "Job application metrics and trends", ".echart[data-chart-drawn]"),
    ("/jobs", "Every application the bot has made.", ".job-row"),
    ("/risk", "Applications per day (last 7 days)"),
    ("/pipeline", "Not moving forward", ".pipeline-card"),
    ("/qa/library", "Pre-answer the questions job applications keep asking."),
    ("/assistant", "Where these come from"),
    ("/assistant?tab=review", "The AI looks over what the bot typed into forms"),
    ("/assistant?tab=helper", "Applying somewhere the bot can't reach?"),
    ("/platforms/linkedin/logs", "Just this platform. Second-by-second.", ".log-line"),
    ("/scheduling", "Set when each platform should wake up and start applying."),
    ("/quickstart", "Four steps, and the bot goes to work."),
    ("/setup", "Exit setup"),
]

# The greeting covers a freshly loaded shell for its first seconds: the
# pictures are of the page.
NO_WELCOME = """
  new MutationObserver(function () {
    var overlay = document.querySelector(".welcome-overlay");
    if (overlay) overlay.style.display = "none";
  }).observe(document, {childList: true, subtree: true});
"""

# Reports policy violations and uncaught errors of every page, and visits the
# director's routes one full load at a time.
PAGE_BODY = """
  var director = %s;
""" + RETURNING_USER + """
  var here = location.pathname + location.search;
""" + PAGE_PROBLEMS + NO_WELCOME + """

  // A visit: wait until the route's text shows, then report it once drawn.
  var visit = JSON.parse(sessionStorage.getItem("t.visit") || "null");
  if (visit && visit.route === here) {
    var started = Date.now();
    (function check() {
      var text = document.body ? document.body.innerText : "";
      if (text.indexOf(visit.text) >= 0 && (!visit.selector || document.querySelector(visit.selector))) {
        requestAnimationFrame(function () {
          requestAnimationFrame(function () { log("drawn", {route: visit.route}); });
        });
      } else if (Date.now() - started > 30000) {
        log("not-drawn", {route: visit.route, shows: text.slice(0, 400)});
      } else {
        setTimeout(check, 50);
      }
    })();
  }

  function run(command) {
    if (command[0] === "visit") {
      sessionStorage.setItem("t.visit", JSON.stringify({route: command[1], text: command[2], selector: command[3]}));
      location.href = location.protocol + "//" + location.host + command[1];
    }
  }
""" + DIRECTOR_POLL


def slug(route):
    return re.sub(r"[^a-z0-9]+", "-", route.lower()).strip("-") or "start"


class RoutesTest(DirectedTest):
    def test_every_route_draws_under_the_served_policy(self):
        s = self.session
        app = s.launch(PROGRAM, [], {}, page_logger_script(PAGE_BODY % json.dumps(self.director.url)))
        win = app.main_window()
        wait_for(app, lambda: s.is_mapped(win), what="the window to be mapped")

        for route, text, *selector in ROUTES:
            with self.subTest(route=route):
                self.director.send("visit", route, text, *selector)

                def outcome():
                    for kind in ("drawn", "not-drawn"):
                        found = [r for r in app.page_records(kind) if r["route"] == route]
                        if found:
                            return found[0]
                    return None

                got = wait_for(app, outcome, 60, what=f"{route} to draw")
                self.assertEqual(got["kind"], "drawn", f"{route} never showed {text!r}: {got.get('shows')!r}")
                s.screenshot(f"route-{slug(route)}.png", win)

        problems = app.page_records("violation") + app.page_records("page-error")
        self.assertEqual(problems, [], "policy violations or uncaught errors in the pages")
        s.send_close(win)
        self.assertEqual(app.wait_exit(), 0, app.stderr())


# The hosted API host this build names (scripts/test.sh gives the interface and
# the shell the same loopback origin), and what its health feed answers.
API_ORIGIN = os.environ.get("CORVANE_API_ORIGIN", "")
HEALTH = {"platforms": [{"platform": "dice", "status": "paused",
                         "message": "Dice changed its apply form; we are patching it.",
                         "updated_at": "2026-05-01T09:00:00Z"}]}

# Reports problems, then on the dashboard: the health banner drawn, and the
# policy the page was served with, read back from the page's own address.
HEALTH_BODY = """
""" + RETURNING_USER + """
  var here = location.pathname;
""" + PAGE_PROBLEMS + NO_WELCOME + """
  fetch(location.href).then(function (r) {
    log("policy", {csp: r.headers.get("content-security-policy")});
  }).catch(function (e) { log("policy", {csp: null, error: String(e)}); });
  var started = Date.now();
  (function check() {
    var text = document.body ? document.body.innerText : "";
    if (text.indexOf("Dice changed its apply form") >= 0) {
      requestAnimationFrame(function () { requestAnimationFrame(function () { log("drawn", {}); }); });
    }
    else if (Date.now() - started > 30000) log("not-drawn", {shows: text.slice(0, 400)});
    else setTimeout(check, 50);
  })();
"""


class HealthFeedTest(DirectedTest):
    def test_the_health_feed_is_reached_under_the_served_policy(self):
        loopback = re.fullmatch(r"http://127\.0\.0\.1:(\d+)", API_ORIGIN)
        if not loopback:
            self.skipTest(f"the build's API host {API_ORIGIN!r} is not a loopback origin this test can serve "
                          "(configure with -DCORVANE_API_ORIGIN=http://127.0.0.1:<port> and build the interface "
                          "with the same CORVANE_API_ORIGIN, as scripts/test.sh does)")
        feed = LoopbackServer(
            lambda path: ("application/json", json.dumps(HEALTH).encode()) if path == "/platform-health" else None,
            "/platform-health", port=int(loopback.group(1)))
        self.addCleanup(feed.close)

        s = self.session
        app = s.launch(PROGRAM, [], {}, page_logger_script(HEALTH_BODY))
        win = app.main_window()
        wait_for(app, lambda: app.page_records("drawn") or app.page_records("not-drawn"), 60, what="the health banner")
        self.assertEqual(app.page_records("not-drawn"), [], "the feed's banner never showed")
        self.assertIn("/platform-health", feed.requests)
        s.screenshot("health-banner.png", win)

        policy = app.page_record("policy")
        self.assertTrue(policy["csp"], f"the page's policy could not be read back: {policy}")
        connect = next(d for d in policy["csp"].split(";") if d.strip().startswith("connect-src")).split()
        self.assertIn(API_ORIGIN, connect)

        problems = app.page_records("violation") + app.page_records("page-error")
        self.assertEqual(problems, [], "policy violations or uncaught errors in the pages")
        s.send_close(win)
        self.assertEqual(app.wait_exit(), 0, app.stderr())


if __name__ == "__main__":
    unittest.main(verbosity=2)
