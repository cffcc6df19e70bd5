"""The résumé tab in the real window: a PDF chosen in the file chooser is
uploaded to the backend, and the current résumé is saved as a download."""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import RETURNING_USER, Session, page_logger_script, wait_for  # noqa: E402

PROGRAM = os.environ.get("CORVANE_BIN", "corvane")

# Opens the résumé tab, reports where its buttons are, and what the page says.
PAGE_BODY = """
  if (window.top !== window) return;
  window.addEventListener("error", function (e) { log("page-error", {message: String(e.message)}); });
  window.addEventListener("unhandledrejection", function (e) { log("page-error", {message: String(e.reason)}); });
  document.addEventListener("securitypolicyviolation", function (e) {
    log("violation", {directive: e.effectiveDirective, blocked: e.blockedURI});
  });
""" + RETURNING_USER + """
  if (location.pathname !== "/resume") {
    location.href = location.protocol + "//" + location.host + "/resume";
    return;
  }
  new MutationObserver(function () {
    var overlay = document.querySelector(".welcome-overlay");
    if (overlay) overlay.style.display = "none";
  }).observe(document, {childList: true, subtree: true});
  var said = {};
  function button(name) {
    return Array.prototype.find.call(document.querySelectorAll("button"), function (b) {
      return (b.getAttribute("aria-label") || b.textContent.trim()) === name;
    });
  }
  // A button's place once the versions have loaded (the page is laid out by then).
  function place(name) {
    var b = button(name);
    if (!b || b.disabled || said[name]) return;
    said[name] = true;
    requestAnimationFrame(function () {
      requestAnimationFrame(function () {
        var r = b.getBoundingClientRect();
        log("button", {name: name, x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2)});
      });
    });
  }
  (function watch() {
    if (document.body && /[1-9]\\d* saved versions?/.test(document.body.innerText)) {
      place("Choose file");
      place("Download résumé");
    }
    var text = document.body ? document.body.innerText : "";
    ["Uploaded cv-real-window.pdf", "2 saved versions", 'Downloaded "General"'].forEach(function (t) {
      if (text.indexOf(t) >= 0 && !said[t]) { said[t] = true; log("shows", {text: t}); }
    });
    setTimeout(watch, 50);
  })();
"""

PDF = b"%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n"


class ResumeInTheWindowTest(unittest.TestCase):
    def setUp(self):
        self.session = Session(self.id())
        self.addCleanup(self.session.close)

    def test_upload_through_the_file_chooser_and_download(self):
        s = self.session
        upload = os.path.join(s.tmp, "cv-real-window.pdf")
        with open(upload, "wb") as f:
            f.write(PDF)
        downloads = os.path.join(s.tmp, "downloads.log")
        app = s.launch(PROGRAM, [], {"CORVANE_TEST_UPLOAD_FILES": upload, "CORVANE_TEST_DOWNLOAD_LOG": downloads},
                       page_logger_script(PAGE_BODY))
        win = app.main_window()

        choose = app.page_record("button", 60, name="Choose file")
        s.click(win, choose["x"], choose["y"])
        app.page_record("shows", 30, text="Uploaded cv-real-window.pdf")
        app.page_record("shows", 30, text="2 saved versions")

        download = app.page_record("button", 30, name="Download résumé")
        s.click(win, download["x"], download["y"])
        app.page_record("shows", 30, text='Downloaded "General"')

        def saved():
            try:
                with open(downloads) as f:
                    return [json.loads(line)["path"] for line in f]
            except FileNotFoundError:
                return []

        paths = wait_for(app, saved, 30, what="the download to be saved")
        self.assertEqual(os.path.basename(paths[0]), "resume.pdf")
        with open(paths[0], "rb") as f:
            self.assertTrue(f.read().startswith(b"%PDF-1.4"))

        problems = app.page_records("page-error") + app.page_records("violation")
        self.assertEqual(problems, [])
        app.kill()


if __name__ == "__main__":
    unittest.main(verbosity=2)
