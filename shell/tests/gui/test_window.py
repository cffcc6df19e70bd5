"""The window, the tray, second launches and quitting, in a real X session."""

import glob
import os
import signal
import socket
import stat
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (  # noqa: E402
    Session, descendants_of, json_lines, page_logger_script, process_name, wait_for, wait_until,
)
from gi.repository import GLib  # noqa: E402

PROGRAM = os.environ.get("CORVANE_BIN", "corvane")

# Records page loads and the shell's quitting event as the page sees it.
PAGE_SCRIPT = page_logger_script(
    """
  window.__CORVANE_IPC__.listen("app-quitting", function (payload) {
    log("event", {name: "app-quitting", payload: payload});
  });
  document.addEventListener("DOMContentLoaded", function () {
    log("loaded", {url: location.href});
    // Two frames later the page has been painted.
    requestAnimationFrame(function () { requestAnimationFrame(function () { log("painted", {}); }); });
  });
"""
)

ITEM_IFACE = "org.kde.StatusNotifierItem"
MENU_IFACE = "com.canonical.dbusmenu"


def process_environment(pid):
    with open(f"/proc/{pid}/environ", "rb") as f:
        return f.read().decode(errors="replace").split("\0")


def menu_items(session, sender):
    layout = session.call(
        sender, "/MenuBar", MENU_IFACE, "GetLayout",
        GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))",
    ).unpack()
    _revision, (_root_id, _props, children) = layout
    return [(child[0], child[1].get("label")) for child in children]


def click_menu(session, sender, item_id):
    session.call(
        sender, "/MenuBar", MENU_IFACE, "Event",
        GLib.Variant("(isvu)", (item_id, "clicked", GLib.Variant("i", 0), 0)),
    )


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.session = Session(self.id())
        self.env = {"SHELL_SKIP_SIDECAR": "1"}

    def tearDown(self):
        self.session.close()

    def launch(self, *args, env=None):
        merged = dict(self.env)
        merged.update(env or {})
        return self.session.launch(PROGRAM, args, merged, PAGE_SCRIPT)

    def test_window_tray_and_close(self):
        s = self.session
        app = self.launch()
        win = app.main_window()
        wait_until(lambda: s.is_mapped(win), what="the window to be mapped")
        self.assertEqual(s.geometry(win), (1400, 900))
        self.assertEqual(s.min_size(win), (1100, 700))
        wait_until(lambda: app.page_records("loaded"), what="the page to load")
        self.assertTrue(app.page_records("loaded")[0]["url"].startswith("webui://localhost/"))

        sender, _service = app.tray_item()
        tooltip = s.get_property(sender, "/StatusNotifierItem", ITEM_IFACE, "ToolTip")
        self.assertEqual(tooltip[2], "Corvane — job application automator")
        self.assertEqual(s.get_property(sender, "/StatusNotifierItem", ITEM_IFACE, "Id"), "main")
        self.assertFalse(s.get_property(sender, "/StatusNotifierItem", ITEM_IFACE, "ItemIsMenu"))
        pixmaps = s.get_property(sender, "/StatusNotifierItem", ITEM_IFACE, "IconPixmap")
        self.assertEqual((pixmaps[0][0], pixmaps[0][1], len(pixmaps[0][2])), (32, 32, 4096))
        self.assertEqual([label for _, label in menu_items(s, sender)], ["Show Corvane", "Quit"])

        wait_until(lambda: app.page_records("painted"), what="the page to paint")
        s.screenshot("main-window.png", win)

        # The web process collects its whole script heap each time: what a
        # page leaves behind goes at the next collection.
        web = [p for p in descendants_of(app.proc.pid) if process_name(p).startswith("WebKitWebProces")]
        self.assertTrue(web)
        for pid in web:
            self.assertIn("JSC_useGenerationalGC=false", process_environment(pid))

        s.send_close(win)
        self.assertEqual(app.wait_exit(), 0, app.stderr())
        events = app.page_records("event")
        self.assertEqual([(e["name"], e["payload"]) for e in events], [("app-quitting", None)])

    def test_autostart_stays_in_tray_until_activated(self):
        s = self.session
        app = self.launch("--autostart")
        sender, _ = app.tray_item()
        self.assertIn("[autostart] started at sign-in; staying in the tray\n", app.stdout())
        wins = s.find_windows("Corvane")
        self.assertTrue(all(not s.is_mapped(w) for w in wins))

        # A second launch at sign-in changes nothing and ends with 0.
        second = self.launch("--autostart")
        self.assertEqual(second.wait_exit(20), 0, second.stderr())
        # The hand-over was answered after its callback ran; a call the main
        # loop answers next, and an X round trip, bring any window change
        # it made to the display before the window is looked at.
        menu_items(s, sender)
        s.x.sync()
        self.assertTrue(all(not s.is_mapped(w) for w in s.find_windows("Corvane")))

        # A left click on the icon brings the window up.
        s.call(sender, "/StatusNotifierItem", ITEM_IFACE, "Activate", GLib.Variant("(ii)", (0, 0)))
        win = app.main_window()
        wait_until(lambda: s.is_mapped(win), what="the window to be shown")

        # Quit from the tray menu.
        wait_until(lambda: app.page_records("loaded"), what="the page to load")
        quit_id = [i for i, label in menu_items(s, sender) if label == "Quit"][0]
        click_menu(s, sender, quit_id)
        self.assertEqual(app.wait_exit(), 0, app.stderr())
        self.assertEqual([e["name"] for e in app.page_records("event")], ["app-quitting"])

    def test_quit_from_the_tray_while_a_dialog_is_open(self):
        s = self.session
        cases = [
            ("message", 'window.__CORVANE_IPC__.invoke("plugin:dialog|message", '
                        '{message: "Leave the page?", title: "Question for the test"})', "Question for the test"),
            ("print", 'var f = document.createElement("iframe"); f.src = "/print/cover-letter.html";'
                      'f.onload = function () { f.contentDocument.body.textContent = "letter"; f.contentWindow.print(); }; document.body.appendChild(f)', "Print"),
        ]
        for name, action, title in cases:
            with self.subTest(dialog=name):
                script = page_logger_script(
                    """
  if (window.top !== window) return;
  window.__CORVANE_IPC__.listen("app-quitting", function () { log("event", {name: "app-quitting"}); });
  document.addEventListener("DOMContentLoaded", function () { %s; });
""" % action)
                merged = dict(self.env)
                app = s.launch(PROGRAM, [], merged, script)
                sender, _ = app.tray_item()
                wait_for(app, lambda: any(s.is_mapped(w) for w in s.find_windows(title)), what="the dialog")
                quit_id = [i for i, label in menu_items(s, sender) if label == "Quit"][0]
                click_menu(s, sender, quit_id)
                self.assertEqual(app.wait_exit(), 0, app.stderr())
                self.assertEqual([e["name"] for e in app.page_records("event")], ["app-quitting"])
                s.tray.items.clear()

    def test_a_client_that_says_nothing_holds_nothing_up(self):
        s = self.session
        app = self.launch("--autostart")
        app.tray_item()
        # The lock lives in the session's private runtime folder.
        sockets = glob.glob(os.path.join(s.tmp, "*.sock"))
        self.assertEqual(len(sockets), 1, sockets)
        folder = os.stat(s.tmp)
        self.assertEqual((stat.S_IMODE(folder.st_mode), folder.st_uid), (0o700, os.getuid()))

        # A same-user client connects and then trickles bytes without ever
        # finishing its message.
        stop = threading.Event()
        client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        client.connect(sockets[0])

        def trickle():
            while not stop.wait(0.5):
                try:
                    client.send(b" ")
                except OSError:
                    return

        threading.Thread(target=trickle, daemon=True).start()
        self.addCleanup(client.close)
        self.addCleanup(stop.set)

        second = self.launch()
        self.assertEqual(second.wait_exit(20), 0, second.stderr())
        win = app.main_window()
        wait_until(lambda: s.is_mapped(win), what="the window to be shown")
        app.kill()

    def test_second_launch_shows_the_window(self):
        s = self.session
        app = self.launch("--autostart")
        app.tray_item()
        second = self.launch()
        self.assertEqual(second.wait_exit(20), 0, second.stderr())
        win = app.main_window()
        wait_until(lambda: s.is_mapped(win), what="the window to be shown")
        self.assertIsNone(app.proc.poll())
        app.kill()

    def test_a_launch_gives_up_on_an_instance_that_does_not_answer(self):
        s = self.session
        shown = s.notification_service()
        app = self.launch("--autostart")
        app.tray_item()
        [path] = glob.glob(os.path.join(s.tmp, "*.sock"))
        # The running copy hangs: the system still takes connections for it
        # until its backlog is full, and nothing answers them.
        os.kill(app.proc.pid, signal.SIGSTOP)
        self.addCleanup(lambda: app.proc.poll() is None and os.kill(app.proc.pid, signal.SIGCONT))
        notice = {
            "app": "Corvane",
            "summary": "Corvane did not start",
            "body": "Corvane is already running but does not answer. End it (in the system monitor, for instance), "
                    "then start Corvane again.",
        }
        for launches, backlog_full in enumerate((False, True), start=1):
            with self.subTest(backlog_full=backlog_full):
                queued = []
                while backlog_full:
                    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    client.setblocking(False)
                    self.addCleanup(client.close)
                    try:
                        client.connect(path)
                    except BlockingIOError:
                        break
                    queued.append(client)
                self.assertEqual(bool(queued), backlog_full)

                second = self.launch()
                # A limit for a busy machine; without a deadline the launch waits for ever.
                self.assertEqual(second.wait_exit(180), 1, second.stderr())
                self.assertIn("single instance: the running instance does not answer", second.stderr())
                self.assertNotIn("panicked", second.stderr())
                # Said where a desktop user sees it, not only on standard error.
                wait_until(lambda: len(json_lines(shown)) >= launches, what="the notification")
                self.assertEqual(json_lines(shown), [notice] * launches)
        os.kill(app.proc.pid, signal.SIGCONT)
        app.kill()

    def test_show_window_override_and_marker_rules(self):
        s = self.session
        cases = [
            (["--autostart"], {"CORVANE_SHOW_WINDOW": ""}, True),
            (["--AUTOSTART"], {}, True),
            (["--autostart=1"], {}, True),
            ([" --autostart"], {}, True),
        ]
        for args, env, shown in cases:
            with self.subTest(args=args, env=env):
                app = self.launch(*args, env=env)
                app.tray_item()
                win = app.main_window()
                wait_until(lambda: s.is_mapped(win) == shown, what="the window state")
                self.assertNotIn("[autostart]", app.stdout())
                app.kill()
                s.tray.items.clear()
                wait_until(lambda: not any(s.is_mapped(w) for w in s.find_windows("Corvane")),
                           what="the window to go")


if __name__ == "__main__":
    unittest.main(verbosity=2)
