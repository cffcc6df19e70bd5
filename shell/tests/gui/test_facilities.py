"""What pages do with the desktop through the window: copying, downloads,
printing and file uploads, in the real web view."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Session, json_lines, page_logger_script, pdf_pages, wait_for  # noqa: E402

PROGRAM = os.environ.get("CORVANE_BIN", "corvane")

# A button filling the window's top left; the test clicks it (a user gesture).
BUTTON = """
  function button(onclick) {
    var b = document.createElement("button");
    b.textContent = "go";
    b.style.cssText = "position:fixed;left:0;top:0;width:400px;height:200px;z-index:99999";
    b.addEventListener("click", onclick);
    document.body.appendChild(b);
  }
"""


class FacilitiesTest(unittest.TestCase):
    def setUp(self):
        self.session = Session(self.id())

    def tearDown(self):
        self.session.close()

    def launch(self, body, env=None):
        merged = {"SHELL_SKIP_SIDECAR": "1"}
        merged.update(env or {})
        return self.session.launch(PROGRAM, [], merged, page_logger_script(BUTTON + body))

    def test_copy_from_a_gesture_and_no_reading_without_one(self):
        self.session.own_clipboard("secret from another program")
        app = self.launch(
            """
  if (window.top !== window) return;
  document.addEventListener("DOMContentLoaded", function () {
    navigator.clipboard.readText().then(function (text) { log("read", {ok: true, text: text}); },
                                        function (e) { log("read", {ok: false}); });
    button(function () {
      navigator.clipboard.writeText("Copied by Corvane").then(function () { log("copied", {ok: true}); },
                                                              function (e) { log("copied", {ok: false, error: String(e)}); });
    });
    logWhenPainted("ready", {});
  });
"""
        )
        self.assertEqual(app.page_record("read", 40), {"kind": "read", "ok": False})
        app.page_record("ready")
        self.session.click(app.main_window(), 200, 100)
        self.assertEqual(app.page_record("copied"), {"kind": "copied", "ok": True})
        self.assertEqual(self.session.clipboard_text(), "Copied by Corvane")
        app.kill()

    def test_downloads_go_to_the_download_folder_under_unique_names(self):
        # The user's folder for downloads, as the desktop names it.
        saved = os.path.join(self.session.home, "Saved files")
        config = os.path.join(self.session.home, ".config")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOWNLOAD_DIR="$HOME/Saved files"\n')
        os.makedirs(saved)
        with open(os.path.join(saved, "jobs.csv"), "w") as f:
            f.write("taken\n")
        log = os.path.join(self.session.tmp, "downloads.log")
        app = self.launch(
            """
  if (window.top !== window) return;
  function save(name, text, type) {
    var url = URL.createObjectURL(new Blob([text], {type: type}));
    var a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
  }
  document.addEventListener("DOMContentLoaded", function () {
    // One export after the other, as a user's clicks would start them.
    save("jobs.csv", "id,title\\n1,Engineer\\n", "text/csv");
    setTimeout(function () {
      window.__CORVANE_IPC__.invoke("get_backend_port").then(function () {
        save("../answers.json", '{"a":1}', "application/json");
        log("saved", {});
      });
    }, 0);
  });
""",
            {"CORVANE_TEST_DOWNLOAD_LOG": log},
        )
        app.page_record("saved", 40)

        def paths():
            return [r["path"] for r in json_lines(log)]

        got = wait_for(app, lambda: len(paths()) == 2 and paths(), what="both downloads")
        self.assertEqual(sorted(got), [os.path.join(saved, "answers.json"), os.path.join(saved, "jobs (1).csv")])
        with open(os.path.join(saved, "jobs (1).csv")) as f:
            self.assertEqual(f.read(), "id,title\n1,Engineer\n")
        with open(os.path.join(saved, "jobs.csv")) as f:
            self.assertEqual(f.read(), "taken\n")
        self.assertEqual(app.page_records("saved")[0]["kind"], "saved")
        app.kill()

    def test_print_from_a_hidden_frame_prints_that_frame(self):
        log = os.path.join(self.session.tmp, "print.log")
        app = self.launch(
            """
  if (window.top !== window) return;
  document.addEventListener("DOMContentLoaded", function () {
    // The page is long (several sheets); the print view is one short sheet.
    var tall = document.createElement("div");
    tall.style.height = "6000px";
    tall.textContent = "page";
    document.body.appendChild(tall);
    var frame = document.createElement("iframe");
    frame.style.cssText = "position:absolute;width:0;height:0;border:0";
    frame.src = "/print/cover-letter.html";  // the print view the cover letters use
    frame.onload = function () {
      frame.contentDocument.body.innerHTML = "<p>Cover letter</p>";
      frame.contentWindow.print();
      log("printed", {});
    };
    document.body.appendChild(frame);
  });
""",
            {"CORVANE_TEST_PRINT_LOG": log},
        )
        app.page_record("printed", 40)

        record = wait_for(app, lambda: json_lines(log) and json_lines(log)[0], what="the print request")
        self.assertTrue(record["page"].startswith("webui://localhost/"), record)
        wait_for(app, lambda: os.path.exists(record["pdf"]) and pdf_pages(record["pdf"]) > 0, what="the printed file")
        self.assertEqual(pdf_pages(record["pdf"]), 1)
        app.kill()

    def test_file_chooser_uploads_the_chosen_file(self):
        upload = os.path.join(self.session.tmp, "resume.txt")
        with open(upload, "w") as f:
            f.write("Jane Doe, engineer")
        app = self.launch(
            """
  if (window.top !== window) return;
  document.addEventListener("DOMContentLoaded", function () {
    var input = document.createElement("input");
    input.type = "file";
    input.style.cssText = "position:fixed;left:0;top:0;width:400px;height:200px;z-index:99999";
    input.addEventListener("change", function () {
      var file = input.files[0];
      file.text().then(function (text) { log("chosen", {name: file.name, text: text}); });
    });
    document.body.appendChild(input);
    logWhenPainted("ready", {});
  });
""",
            {"CORVANE_TEST_UPLOAD_FILES": upload},
        )
        app.page_record("ready", 40)
        self.session.click(app.main_window(), 100, 100)
        self.assertEqual(app.page_record("chosen"),
                         {"kind": "chosen", "name": "resume.txt", "text": "Jane Doe, engineer"})
        app.kill()


if __name__ == "__main__":
    unittest.main(verbosity=2)
