"""The live helper's export and copy in the real window: a real click on
"Export as CSV" saves the file in the user's download folder, and one on
"Copy all to clipboard" puts the pairs on the desktop's clipboard."""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (  # noqa: E402
    DIRECTOR_POLL, PAGE_PROBLEMS, RETURNING_USER, DirectedTest, json_lines, page_logger_script, wait_for,
)

PROGRAM = os.environ.get("CORVANE_BIN", "corvane")
ROUTE = "/assistant?tab=helper"

# The stand-in's hand-written pairs, in list order.
PAIRS = [
    ("Tell me about yourself.",
     "I am a software engineer with eight years of experience, most recently building billing systems.",
     "General", "easy"),
    ("Walk me through a hard bug you fixed.",
     "A race in our invoice queue: two workers could claim the same job. I added a lease with a fencing "
     "token, and wrote a test that reproduced it in 200 ms.",
     "Technical", "hard"),
    ("Where do you see yourself in five years?", "Leading a small team that owns a product end to end.", "", "medium"),
]

# Visits the route, then reports where the buttons the test clicks are and what shows.
PAGE_BODY = """
  var director = %s;
""" + RETURNING_USER + """
  var here = location.pathname + location.search;
  log("loaded", {page: here});
""" + PAGE_PROBLEMS + """
  new MutationObserver(function () {
    var overlay = document.querySelector(".welcome-overlay");
    if (overlay) overlay.style.display = "none";
  }).observe(document, {childList: true, subtree: true});

  function whenShown(find, then) {
    (function check() {
      var found = document.body && find();
      if (found) then(found); else setTimeout(check, 50);
    })();
  }
  function byText(selector, text) {
    return function () {
      return Array.prototype.find.call(document.querySelectorAll(selector), function (el) {
        return el.textContent.trim() === text;
      });
    };
  }

  function run(command) {
    if (command[0] === "visit") {
      location.href = location.protocol + "//" + location.host + command[1];
    } else if (command[0] === "where") {
      whenShown(byText(command[1], command[2]), function (el) {
        var r = el.getBoundingClientRect();
        requestAnimationFrame(function () {
          log("where", {text: command[2], x: r.left + r.width / 2, y: r.top + r.height / 2});
        });
      });
    } else if (command[0] === "shows") {
      whenShown(function () { return document.body.innerText.indexOf(command[1]) >= 0; },
                function () { log("shows", {text: command[1]}); });
    }
  }
""" + DIRECTOR_POLL


class AnswersFilesTest(DirectedTest):
    def where(self, app, selector, text):
        self.director.send("where", selector, text)
        record = app.page_record("where", 60, text=text)
        return record["x"], record["y"]

    def click(self, app, selector, text):
        self.session.click(app.main_window(), *self.where(app, selector, text))

    def shows(self, app, text):
        self.director.send("shows", text)
        app.page_record("shows", 60, text=text)

    def test_export_saves_the_file_and_copy_fills_the_clipboard(self):
        s = self.session
        log = os.path.join(s.tmp, "downloads.log")
        app = s.launch(PROGRAM, [], {"CORVANE_TEST_DOWNLOAD_LOG": log},
                       page_logger_script(PAGE_BODY % json.dumps(self.director.url)))
        win = app.main_window()
        wait_for(app, lambda: s.is_mapped(win), what="the window to be mapped")
        self.director.send("visit", ROUTE)
        # The next commands go to the page the visit opens.
        app.page_record("loaded", 60, page=ROUTE)
        self.shows(app, "3 pairs • 1 easy • 1 hard")

        self.click(app, "button", "Export")
        self.click(app, "[role=menuitem]", "Export as CSV")

        [path] = wait_for(app, lambda: [r["path"] for r in json_lines(log)], what="the CSV file to be saved")
        self.assertRegex(os.path.basename(path), r"^live-helper-\d{4}-\d{2}-\d{2}\.csv$")
        with open(path, "rb") as f:
            content = f.read().decode("utf-8")
        quoted = ['"' + '","'.join(field.replace('"', '""') for field in pair) + '"' for pair in PAIRS]
        self.assertEqual(content, "\n".join(["Question,Answer,Category,Difficulty"] + quoted))
        self.shows(app, "Exported 3 answers as CSV.")

        self.click(app, "button", "Export")
        self.click(app, "[role=menuitem]", "Copy all to clipboard")
        self.shows(app, "Copied 3 pairs to clipboard.")
        expected = "\n\n".join(f"Q{i}: {q}\nA{i}: {a}" for i, (q, a, _, _) in enumerate(PAIRS, 1))
        self.assertEqual(s.clipboard_text(), expected)

        s.screenshot("answers-copied.png", win)
        self.assertEqual(app.page_records("violation") + app.page_records("page-error"), [])
        s.send_close(win)
        self.assertEqual(app.wait_exit(), 0, app.stderr())


if __name__ == "__main__":
    unittest.main(verbosity=2)
