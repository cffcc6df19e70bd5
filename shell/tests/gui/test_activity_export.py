"""The risk check's activity export in the real window: a click saves the
backend's CSV in the user's download folder under its stamped name."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import PAGE_PROBLEMS, RETURNING_USER, Session, json_lines, page_logger_script, wait_for  # noqa: E402

PROGRAM = os.environ.get("CORVANE_BIN", "corvane")

PAGE_BODY = """
  if (window.top !== window) return;
""" + RETURNING_USER + """
  if (location.pathname !== "/risk" && location.pathname !== "/analytics") { location.href = "/risk"; return; }
  var here = location.pathname + location.search;
""" + PAGE_PROBLEMS + """
  // The export button once the signals show, and every toast that appears.
  (function find() {
    var text = document.body ? document.body.innerText : "";
    var button = Array.prototype.find.call(document.querySelectorAll("button"), function (b) {
      return b.textContent === "Export 90-day CSV";
    });
    if (button && text.indexOf("Applications per day (last 7 days)") >= 0) {
      requestAnimationFrame(function () {
        var r = button.getBoundingClientRect();
        log("button", {x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2)});
      });
    } else {
      setTimeout(find, 50);
    }
  })();
  new MutationObserver(function () {
    document.querySelectorAll(".toast__message").forEach(function (el) {
      if (!el.dataset.logged) { el.dataset.logged = "1"; log("toast", {text: el.textContent}); }
    });
  }).observe(document, {childList: true, subtree: true});
"""


class ActivityExportTest(unittest.TestCase):
    def setUp(self):
        self.session = Session(self.id())
        self.addCleanup(self.session.close)

    def test_the_export_is_saved_under_its_stamped_name(self):
        log = os.path.join(self.session.tmp, "downloads.log")
        app = self.session.launch(PROGRAM, [], {"CORVANE_TEST_DOWNLOAD_LOG": log}, page_logger_script(PAGE_BODY))
        button = app.page_record("button", 60)
        self.session.click(app.main_window(), button["x"], button["y"])

        paths = wait_for(app, lambda: [r["path"] for r in json_lines(log)], 30, what="the export to be saved")
        self.assertEqual(len(paths), 1, paths)
        name = os.path.basename(paths[0])
        self.assertRegex(name, r"^corvane-activity-90d-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}\.csv$")
        with open(paths[0], encoding="utf-8", newline="") as f:
            lines = f.read().split("\r\n")
        self.assertEqual(lines[0], "id,date,platform,company,job_title,location,status,outcome,reason")
        self.assertGreater(len(lines), 10)
        toast = wait_for(app, lambda: [r for r in app.page_records("toast") if r["text"] == "Activity log downloaded."],
                         what="the success toast")
        self.assertTrue(toast)
        self.assertEqual(app.page_records("violation") + app.page_records("page-error"), [])
        s = self.session
        s.send_close(app.main_window())
        self.assertEqual(app.wait_exit(), 0, app.stderr())


if __name__ == "__main__":
    unittest.main(verbosity=2)
