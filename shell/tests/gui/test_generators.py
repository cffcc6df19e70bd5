"""Cover letters in the real window, with the stand-in as backend: a generated
letter is copied to the clipboard by a click, and its print view opens
styled by its own sheet and reaches the print engine, under the served policy."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import PAGE_PROBLEMS, RETURNING_USER, Session, json_lines, page_logger_script, pdf_pages, wait_for  # noqa: E402

PROGRAM = os.environ.get("CORVANE_BIN", "corvane")

PAGE_BODY = """
  var here = location.pathname;
""" + PAGE_PROBLEMS + """

  // The print frame: say how it looks once the opener has filled it.
  if (window.top !== window) {
    if (here !== "/print/cover-letter.html") return;
    var reported = false;
    new MutationObserver(function () {
      var heading = document.querySelector("h1");
      if (reported || !heading) return;
      reported = true;
      var body = getComputedStyle(document.body);
      log("print-view", {
        title: document.title,
        heading: heading.textContent,
        paragraphs: document.querySelectorAll("p.letter-paragraph").length,
        font: body.fontFamily,
        size: body.fontSize,
        background: body.backgroundColor,
        headingSize: getComputedStyle(heading).fontSize
      });
    }).observe(document, {childList: true, subtree: true});
    return;
  }

""" + RETURNING_USER + """
  if (here !== "/cover-letter") {
    location.replace(location.protocol + "//" + location.host + "/cover-letter");
    return;
  }
  // The greeting covers a freshly loaded shell for its first seconds.
  new MutationObserver(function () {
    var overlay = document.querySelector(".welcome-overlay");
    if (overlay) overlay.style.display = "none";
  }).observe(document, {childList: true, subtree: true});

  function byText(selector, text) {
    return Array.prototype.find.call(document.querySelectorAll(selector), function (el) {
      return el.textContent.trim() === text;
    });
  }
  function field(label) {
    var l = Array.prototype.find.call(document.querySelectorAll("label"), function (el) {
      return el.textContent.trim().indexOf(label) === 0;
    });
    return l && l.control;
  }
  // Types as a user would, through the element's own value setter.
  function type(label, value) {
    var input = field(label);
    var proto = input.tagName === "TEXTAREA" ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, "value").set.call(input, value);
    input.dispatchEvent(new Event("input", {bubbles: true}));
  }
  function when(probe, then) {
    var started = Date.now();
    (function check() {
      var found = probe();
      if (found) then(found);
      else if (Date.now() - started > 60000) log("stuck", {shows: document.body.innerText.slice(0, 400)});
      else setTimeout(check, 50);
    })();
  }

  when(function () { return field("Company Name"); }, function () {
    type("Company Name", "Smith & <Sons>");
    type("Job Title", "Platform Engineer");
    type("Job Description", "Keep the platform healthy.");
    when(function () {
      var b = byText("button", "Generate cover letter");
      return b && !b.disabled && b;
    }, function (generate) {
      generate.click();
      when(function () { return byText("button", "Copy to clipboard"); }, function (copy) {
        var r = copy.getBoundingClientRect();
        log("copy-button", {x: r.left + r.width / 2, y: r.top + r.height / 2, letter: field("Generated cover letter").value});
        when(function () { return byText(".toast__message", "Cover letter copied"); }, function () {
          log("copied", {});
          byText("button", "Save as PDF").click();
        });
      });
    });
  });
"""


class GeneratorsWindowTest(unittest.TestCase):
    def setUp(self):
        self.session = Session(self.id())
        self.addCleanup(self.session.close)

    def test_cover_letter_copies_and_prints_under_the_served_policy(self):
        s = self.session
        print_log = os.path.join(s.tmp, "print.log")
        app = s.launch(PROGRAM, [], {"CORVANE_TEST_PRINT_LOG": print_log}, page_logger_script(PAGE_BODY))
        win = app.main_window()
        wait_for(app, lambda: s.is_mapped(win), what="the window to be mapped")

        # Copying takes a real click.
        button = app.page_record("copy-button", 90)
        self.assertTrue(button["letter"].startswith("Dear Smith & <Sons> hiring team,"), button["letter"])
        s.click(win, button["x"], button["y"])
        app.page_record("copied")
        self.assertEqual(s.clipboard_text(), button["letter"])

        # The print view: our own page in a frame, styled by its own sheet.
        view = app.page_record("print-view")
        self.assertEqual(view["title"], "Cover letter — Smith & <Sons> · Platform Engineer")
        self.assertEqual(view["heading"], "Smith & <Sons> · Platform Engineer")
        self.assertGreaterEqual(view["paragraphs"], 3)
        self.assertEqual(view["size"], "16px")
        self.assertEqual(view["headingSize"], "24px")
        self.assertIn("Georgia", view["font"])
        self.assertEqual(view["background"], "rgb(255, 255, 255)")

        # It asks to print by itself, and the engine prints that frame.
        record = wait_for(app, lambda: json_lines(print_log) and json_lines(print_log)[0], what="the print request")
        self.assertEqual(record["page"], "webui://localhost/cover-letter")
        wait_for(app, lambda: os.path.exists(record["pdf"]) and pdf_pages(record["pdf"]) > 0, what="the printed file")
        self.assertEqual(pdf_pages(record["pdf"]), 1, "one sheet: the letter, not the page behind it")
        s.screenshot("generators-print-view.png", win)

        problems = app.page_records("violation") + app.page_records("page-error") + app.page_records("stuck")
        self.assertEqual(problems, [], "policy violations, uncaught errors or a stuck page")
        s.send_close(win)
        self.assertEqual(app.wait_exit(), 0, app.stderr())


if __name__ == "__main__":
    unittest.main(verbosity=2)
