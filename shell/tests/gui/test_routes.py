"""Every route of the interface in the real window: the embedded files under
their served policy, with the stand-in as backend. Each route must draw its
text with no policy violation and no uncaught error in the page."""

import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DIRECTOR_POLL, PAGE_PROBLEMS, DirectedTest, page_logger_script, wait_for  # noqa: E402

PROGRAM = os.environ.get("CORVANE_BIN", "corvane")

# (route, a text that shows only once the page has drawn). One row per route.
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
    ("/background?tab=preferences", "1 required question still unanswered"),
    ("/background?tab=answers", "Saved answers are on their way."),
    ("/rules", "Skip staffing agencies"),
    ("/generators", "Draft, reuse, and make small tweaks per application."),
    ("/generators?tab=email", "Paste a recruiter email and get a ready-to-send reply in your voice."),
    ("/settings/ai-voice", "Feed the model 3–5 things you've written."),
    ("/cover-letter", "Draft, reuse, and make small tweaks per application."),
    ("/email", "Paste a recruiter email and get a ready-to-send reply in your voice."),
]

# Reports policy violations and uncaught errors of every page, and visits the
# director's routes one full load at a time.
PAGE_BODY = """
  var director = %s;
  localStorage.setItem("eula.acceptedVersion", "2026-05-09");
  var here = location.pathname + location.search;
""" + PAGE_PROBLEMS + """

  // The greeting covers a freshly loaded shell for its first seconds: the
  // pictures are of the page.
  new MutationObserver(function () {
    var overlay = document.querySelector(".welcome-overlay");
    if (overlay) overlay.style.display = "none";
  }).observe(document, {childList: true, subtree: true});

  // A visit: wait until the route's text shows, then report it once drawn.
  var visit = JSON.parse(sessionStorage.getItem("t.visit") || "null");
  if (visit && visit.route === here) {
    var started = Date.now();
    (function check() {
      var text = document.body ? document.body.innerText : "";
      if (text.indexOf(visit.text) >= 0) {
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
      sessionStorage.setItem("t.visit", JSON.stringify({route: command[1], text: command[2]}));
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

        for route, text in ROUTES:
            with self.subTest(route=route):
                self.director.send("visit", route, text)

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


if __name__ == "__main__":
    unittest.main(verbosity=2)
