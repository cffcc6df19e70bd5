"""The system page in the real window: "Open data folder" reaches the desktop's
folder handler with the data folder, the diagnostics file lands where the page
says and its folder opens, a plain backup is saved as a download and taken
back through the file chooser, and an encrypted backup is saved under the name
its answer gives."""

import json
import os
import stat
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (  # noqa: E402
    DIRECTOR_POLL, PAGE_PROBLEMS, RETURNING_USER, DirectedTest, json_lines, page_logger_script, wait_for,
)

PROGRAM = os.environ.get("CORVANE_BIN", "corvane")

PAGE_BODY = """
  if (window.top !== window) return;
  var director = %s;
""" + RETURNING_USER + """
  if (location.pathname !== "/database") { location.href = "/database"; return; }
  var here = location.pathname + location.search;
""" + PAGE_PROBLEMS + """
  new MutationObserver(function () {
    var overlay = document.querySelector(".welcome-overlay");
    if (overlay) overlay.style.display = "none";
    document.querySelectorAll(".toast__message").forEach(function (el) {
      if (!el.dataset.logged) { el.dataset.logged = "1"; log("toast", {text: el.textContent}); }
    });
    var path = document.querySelector(".diagnostics-card .mono-path");
    if (path && !path.dataset.logged) { path.dataset.logged = "1"; log("diagnostics", {path: path.textContent}); }
  }).observe(document, {childList: true, subtree: true});

  (function ready() {
    var text = document.body ? document.body.innerText : "";
    if (text.indexOf("Conversations") >= 0) logWhenPainted("ready", {}); else setTimeout(ready, 50);
  })();

  // A button of the open dialog first: the dialog's own buttons may share a page button's name.
  // A dialog's own button is waited for until the dialog is open.
  function button(name, inDialog) {
    var dialog = document.querySelector("[role=alertdialog], [role=dialog]");
    if (inDialog && !dialog) return null;
    var scope = dialog || document;
    return Array.prototype.find.call(scope.querySelectorAll("button"), function (b) {
      return !b.disabled && b.textContent.trim() === name;
    });
  }
  // A button's place on screen, once it is enabled and scrolled into view.
  function place(step, name, started, inDialog) {
    var b = button(name, inDialog);
    if (!b) {
      if (Date.now() - started < 30000) setTimeout(function () { place(step, name, started, inDialog); }, 50);
      else log("missing", {name: name});
      return;
    }
    b.scrollIntoView({block: "center"});
    requestAnimationFrame(function () {
      requestAnimationFrame(function () {
        var r = b.getBoundingClientRect();
        log("button", {step: step, x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2)});
      });
    });
  }
  // Types into a field the way a user would, so React sees the change; waits for the field to be drawn.
  function fill(id, value, started) {
    var input = document.getElementById(id);
    if (!input) {
      if (Date.now() - started < 30000) setTimeout(function () { fill(id, value, started); }, 50);
      else log("missing", {name: id});
      return;
    }
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
    input.dispatchEvent(new Event("input", {bubbles: true}));
    log("filled", {id: id});
  }
  function run(command) {
    if (command[0] === "place") place(command[1], command[2], Date.now(), command[3]);
    if (command[0] === "fill") fill(command[1], command[2], Date.now());
  }
""" + DIRECTOR_POLL


class SystemPageTest(DirectedTest):
    def setUp(self):
        super().setUp()
        s = self.session
        # A stand-in for the desktop's folder handler that records its arguments.
        self.bin_dir = os.path.join(s.tmp, "bin")
        os.makedirs(self.bin_dir)
        self.opened = os.path.join(s.tmp, "opened.txt")
        fake = os.path.join(self.bin_dir, "xdg-open")
        with open(fake, "w") as f:
            f.write('#!/bin/sh\nprintf "%s\\n" "$@" >> "' + self.opened + '"\n')
        os.chmod(fake, stat.S_IRWXU)
        self.downloads = os.path.join(s.tmp, "downloads.log")
        self.upload = os.path.join(s.tmp, "restore-me.zip")
        self.steps = 0

    def opened_folders(self):
        try:
            with open(self.opened) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def click(self, app, name, in_dialog=False):
        self.steps += 1
        self.director.send("place", self.steps, name, in_dialog)
        where = app.page_record("button", 30, step=self.steps)
        self.session.click(app.main_window(), where["x"], where["y"])

    def toast(self, app, text):
        return wait_for(app, lambda: [r for r in app.page_records("toast") if r["text"].startswith(text)],
                        30, what=f"the toast {text!r}")[0]["text"]

    def saved(self, count):
        return [r["path"] for r in json_lines(self.downloads)][:count] if len(json_lines(self.downloads)) >= count else None

    def test_folders_diagnostics_downloads_and_an_upload(self):
        s = self.session
        env = {
            "PATH": self.bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
            "CORVANE_TEST_DOWNLOAD_LOG": self.downloads,
            "CORVANE_TEST_UPLOAD_FILES": self.upload,
        }
        app = s.launch(PROGRAM, [], env, page_logger_script(PAGE_BODY % json.dumps(self.director.url)))
        app.page_record("ready", 60)

        # The data folder, as the shell resolves it.
        self.click(app, "Open data folder")
        folders = wait_for(app, self.opened_folders, what="the folder handler")
        self.assertEqual(folders, [os.path.realpath(s.data_dir)])

        # The diagnostics file is where the page says, and its folder opens.
        self.click(app, "Export diagnostics")
        self.toast(app, "Saved corvane-diagnostics-")
        path = app.page_record("diagnostics", 30)["path"]
        self.assertEqual(os.path.dirname(path), os.path.join(s.home, "Desktop"))
        with zipfile.ZipFile(path) as z:
            self.assertIn("logs/backend.log", z.namelist())
        self.click(app, "Show in folder")
        wait_for(app, lambda: len(self.opened_folders()) == 2, what="the Desktop folder to open")
        self.assertEqual(self.opened_folders()[1], os.path.realpath(os.path.join(s.home, "Desktop")))

        # A plain backup, saved by the window as a download.
        self.click(app, "Download backup")
        self.click(app, "Download plain backup")
        [backup] = wait_for(app, lambda: self.saved(1), what="the backup to be saved")
        self.assertRegex(os.path.basename(backup), r"^corvane-backup-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}\.zip$")
        with zipfile.ZipFile(backup) as z:
            self.assertIsNone(z.testzip())
            self.assertIn("manifest.json", z.namelist())
        self.toast(app, "Backup downloaded.")

        # Taken back through the file chooser.
        with open(backup, "rb") as src, open(self.upload, "wb") as dst:
            dst.write(src.read())
        self.click(app, "Choose ZIP and restore")
        self.click(app, "Choose ZIP and restore", in_dialog=True)  # the confirmation's own button
        self.assertRegex(self.toast(app, "Restored "), r"^Restored database, settings, \d+ cookie files?, 1 resume, ")

        # An encrypted backup, named by the answer's header across origins.
        self.click(app, "Export with passphrase")
        for field in ("export-passphrase", "export-confirmation"):
            self.director.send("fill", field, "window-test-passphrase")
            app.page_record("filled", 30, id=field)
        self.click(app, "Download")
        paths = wait_for(app, lambda: self.saved(2), what="the encrypted backup to be saved")
        self.assertRegex(os.path.basename(paths[1]), r"^corvane_backup_\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}Z\.cvn$")
        with open(paths[1], "rb") as f:
            self.assertEqual(f.read(8), b"CVNBAK01")
        self.toast(app, "Encrypted backup downloaded.")

        self.assertEqual(app.page_records("violation") + app.page_records("page-error") + app.page_records("missing"), [])
        s.send_close(app.main_window())
        self.assertEqual(app.wait_exit(), 0, app.stderr())


if __name__ == "__main__":
    unittest.main(verbosity=2)
