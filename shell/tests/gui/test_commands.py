"""The shell's commands through the real command bridge, from the page."""

import json
import os
import re
import stat
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Session, page_logger_script, wait_until  # noqa: E402

PROGRAM = os.environ.get("CORVANE_BIN", "corvane")
UUID4 = re.compile(r"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")

# Runs each case once the backend is ready and logs what the bridge answered.
PAGE_SCRIPT = page_logger_script(
    """
  var ipc = window.__CORVANE_IPC__;
  function run(name, cmd, args) {
    return ipc.invoke(cmd, args).then(
      function (value) { log("result", {name: name, ok: true, value: value === undefined ? null : value}); },
      function (error) { log("result", {name: name, ok: false, value: error}); });
  }
  var started = false;
  function go(readyPort) {
    if (started || location.protocol !== "webui:") return;
    started = true;
    var cases = window.__CASES__;
    var chain = Promise.resolve();
    cases.forEach(function (c) { chain = chain.then(function () { return run(c[0], c[1], c[2]); }); });
    chain.then(function () { log("done", {readyPort: readyPort}); });
  }
  ipc.listen("backend-ready", function (port) { go(port); });
  ipc.listen("backend-failed", function () { go(null); });
  // The backend may have been ready before the page listened: the port,
  // asked for once the listeners are in place, then says so.
  ipc.invoke("get_backend_port").then(function (port) { if (port) go(port); });
"""
)


def cases_script(cases):
    return "window.__CASES__ = " + json.dumps(cases) + ";\n"


def backend_pids(data_dir):
    """Processes whose working directory is the session's data folder."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{entry}/cwd") == data_dir:
                pids.append(int(entry))
        except OSError:
            pass
    return pids


class CommandsTest(unittest.TestCase):
    def setUp(self):
        self.session = Session(self.id())
        # A stand-in for the desktop's folder handler that records its arguments.
        self.bin_dir = os.path.join(self.session.tmp, "bin")
        os.makedirs(self.bin_dir)
        self.opened = os.path.join(self.session.tmp, "opened.txt")
        fake = os.path.join(self.bin_dir, "xdg-open")
        with open(fake, "w") as f:
            f.write('#!/bin/sh\nprintf "%s\\n" "$@" >> "' + self.opened + '"\n')
        os.chmod(fake, stat.S_IRWXU)
        self.folder = os.path.join(self.session.tmp, "a folder; $(touch pwned)")
        os.makedirs(self.folder)
        self.file = os.path.join(self.session.tmp, "plain.txt")
        open(self.file, "w").close()

    def tearDown(self):
        self.session.close()

    def launch(self, cases):
        env = {"PATH": self.bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin")}
        return self.session.launch(PROGRAM, [], env, cases_script(cases) + PAGE_SCRIPT)

    def results(self, app):
        wait_until(lambda: app.page_records("done"), timeout=60, what="the cases to run")
        return {r["name"]: (r["ok"], r["value"]) for r in app.page_records("result")}, app.page_records("done")[0]

    def test_commands_answer_through_the_bridge(self):
        s = self.session
        missing = os.path.join(s.tmp, "nope")
        cases = [
            ["port", "get_backend_port", {}],
            ["key", "get_api_key", {}],
            ["device", "get_device_id", {}],
            ["device again", "get_device_id", {"ignored": 1}],
            ["diagnostics", "get_backend_failure_diagnostics", {}],
            ["open folder", "open_folder", {"path": self.folder}],
            ["open missing", "open_folder", {"path": missing}],
            ["open file", "open_folder", {"path": self.file}],
            ["open no path", "open_folder", {}],
            ["open numeric path", "open_folder", {"path": 42}],
            ["wrong case", "Get_Backend_Port", {}],
            ["trailing blank", "get_backend_port ", {}],
            ["purge unconfirmed", "purge_local_data", {"confirmed": False}],
            ["purge untyped", "purge_local_data", {"confirmed": "yes"}],
        ]
        app = self.launch(cases)
        results, done = self.results(app)

        ready_port = done["readyPort"]
        self.assertIsInstance(ready_port, int)
        self.assertEqual(results["port"], (True, ready_port))
        with open(os.path.join(s.data_dir, ".api_key")) as f:
            self.assertEqual(results["key"], (True, json.load(f)["api_key"]))

        ok, device = results["device"]
        self.assertTrue(ok)
        self.assertRegex(device, UUID4)
        self.assertEqual(results["device again"], (True, device))
        with open(os.path.join(s.data_dir, ".device_id")) as f:
            self.assertEqual(f.read().strip(), device)

        ok, diag = results["diagnostics"]
        self.assertTrue(ok)
        self.assertEqual(
            list(diag), ["log_status", "log_tail", "log_path", "log_dir", "data_dir", "app_version", "os"]
        )
        self.assertEqual(diag["log_status"], "present")
        self.assertEqual(diag["app_version"], "0.1.101")
        self.assertEqual(diag["os"], "linux x86_64")
        self.assertEqual(diag["data_dir"], s.data_dir)

        # The folder reaches the handler as one argument, untouched by any shell.
        self.assertEqual(results["open folder"], (True, None))
        wait_until(lambda: os.path.exists(self.opened), what="the folder handler")
        with open(self.opened) as f:
            self.assertEqual(f.read(), os.path.realpath(self.folder) + "\n")
        self.assertFalse(os.path.exists(os.path.join(s.tmp, "pwned")))

        ok, text = results["open missing"]
        self.assertFalse(ok)
        self.assertTrue(text.startswith(f"invalid path {missing}: "), text)
        self.assertEqual(results["open file"], (False, f"not a directory: {os.path.realpath(self.file)}"))

        for name, arg in [("open no path", "path"), ("open numeric path", "path"), ("purge untyped", "confirmed")]:
            ok, text = results[name]
            self.assertFalse(ok, name)
            self.assertIn(f"`{arg}`", text)
        for name, cmd in [("wrong case", "Get_Backend_Port"), ("trailing blank", "get_backend_port ")]:
            self.assertEqual(results[name], (False, f"Command {cmd} not found"))
        ok, text = results["purge unconfirmed"]
        self.assertFalse(ok)
        self.assertTrue(os.path.isdir(s.data_dir))
        # Only the one valid open_folder reached the handler.
        with open(self.opened) as f:
            self.assertEqual(len(f.read().splitlines()), 1)

    def test_retry_starts_another_backend_that_ends_with_the_shell(self):
        # On its own: the retried backend writes a new key file.
        s = self.session
        app = self.launch([["retry", "retry_backend_spawn", {}]])
        results, _ = self.results(app)
        self.assertEqual(results["retry"], (True, None))
        wait_until(lambda: len(backend_pids(s.data_dir)) >= 2, what="the retried backend")
        self.assertIsNone(app.proc.poll())
        app.kill()
        wait_until(lambda: not backend_pids(s.data_dir), timeout=5, what="no backend to survive the shell")

    def test_exit_app_ends_the_program_and_its_backend(self):
        s = self.session
        app = self.launch([["exit", "exit_app", {}]])
        self.assertEqual(app.wait_exit(60), 0, app.stderr())
        wait_until(lambda: not backend_pids(s.data_dir), timeout=5, what="no backend to survive")

    def test_restart_app_relaunches_with_the_window_shown(self):
        s = self.session
        # Started at sign-in: the window stays hidden until the relaunch shows it.
        env = {"PATH": self.bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin")}
        app = s.launch(PROGRAM, ["--autostart"], env, cases_script([["restart", "restart_app", {}]]) + PAGE_SCRIPT)
        self.assertEqual(app.wait_exit(60), 0, app.stderr())
        self.assertEqual(app.page_records("result"), [])  # never settles

        def relaunched_window():
            for win in s.find_windows("Corvane"):
                pid = win.get_full_property(s.x.intern_atom("_NET_WM_PID"), 0)
                if s.is_mapped(win) and pid and pid.value[0] != app.proc.pid:
                    return pid.value[0]
            return None

        new_pid = wait_until(relaunched_window, timeout=30, what="the relaunched window")
        os.kill(new_pid, 9)
        wait_until(lambda: not backend_pids(s.data_dir), timeout=5, what="no backend to survive")


if __name__ == "__main__":
    unittest.main(verbosity=2)
