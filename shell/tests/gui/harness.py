"""Drives the built program in a real window from outside.

Each Session has its own X server (Xvfb), its own D-Bus session bus, a fresh
home and data folder, and a tray host of its own (a StatusNotifierWatcher),
so tests see exactly what a desktop would.
"""

import http.server
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402
from Xlib import X, display, protocol  # noqa: E402

ARTIFACTS = os.environ.get(
    "CORVANE_TEST_ARTIFACTS",
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "test-artifacts", "gui"),
)

# PATH as the scripts set it (scripts/node-env.sh), however the tests were started:
# the stand-in the program starts runs on the project's Node.js.
os.environ["PATH"] = subprocess.run(
    ["sh", "-c", '. scripts/node-env.sh && printf %s "$PATH"'],
    cwd=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."),
    env={**os.environ, "PATH": os.environ.get("PATH", "/usr/bin:/bin")},
    capture_output=True,
    text=True,
    check=True,
).stdout

NOTIFICATION_SERVER = os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "desktop", "plugins", "testdata", "notification_server.py"
)

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
</node>
"""


# Nothing may leave the machine: outgoing HTTP(S) that is not loopback (the
# update check, the web fonts) goes to a closed port and fails at once.
OFFLINE = {
    "https_proxy": "http://127.0.0.1:9",
    "HTTPS_PROXY": "http://127.0.0.1:9",
    "http_proxy": "http://127.0.0.1:9",
    "all_proxy": "http://127.0.0.1:9",
    "no_proxy": "127.0.0.1,localhost",
    "NO_PROXY": "127.0.0.1,localhost",
}


def alive(pid):
    """True while the process exists and is not a zombie."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def descendants_of(pid):
    """Process ids below `pid` in the process tree."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
    found, frontier = [], {pid}
    while frontier:
        frontier = {child for child, parent in parents.items() if parent in frontier}
        found.extend(frontier)
    return found


def process_name(pid):
    """The process's short name ("WebKitWebProces" for a web process), or "" once it has gone."""
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return ""


# A wait ends as soon as its state is reached; its time limit only ends a test
# that would never pass. The limits are written for a quiet machine: on a busy
# one of two cores a window, a page or a process takes several times as long.
SLACK = float(os.environ.get("CORVANE_GUI_SLACK", "4"))


def wait_until(predicate, timeout=20.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout * SLACK
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError(f"timed out after {timeout}s waiting for {what}")


class TrayHost:
    """A StatusNotifierWatcher on the private bus that records items."""

    def __init__(self, address):
        self.items = []  # (sender, service)
        self._lock = threading.Lock()
        self._ready = threading.Event()
        self._context = GLib.MainContext.new()
        self._loop = GLib.MainLoop.new(self._context, False)
        self._address = address
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()
        self._ready.wait(10)

    def _run(self):
        self._context.push_thread_default()
        self.bus = Gio.DBusConnection.new_for_address_sync(
            self._address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None,
            None,
        )
        node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
        self.bus.register_object(
            "/StatusNotifierWatcher", node.interfaces[0], self._on_call, self._on_get, None
        )
        Gio.bus_own_name_on_connection(
            self.bus, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE, None, None
        )
        self._ready.set()
        self._loop.run()

    def _on_call(self, conn, sender, path, iface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            with self._lock:
                self.items.append((sender, params.unpack()[0]))
        invocation.return_value(None)

    def _on_get(self, conn, sender, path, iface, prop):
        if prop == "RegisteredStatusNotifierItems":
            with self._lock:
                return GLib.Variant("as", [s for _, s in self.items])
        if prop == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        if prop == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    def stop(self):
        self._loop.quit()


class Session:
    """An X display, a session bus, a tray host and temporary folders."""

    def __init__(self, name):
        self.name = name
        self.tmp = tempfile.mkdtemp(prefix="corvane-gui-")
        self.home = os.path.join(self.tmp, "home")
        self.data_dir = os.path.join(self.tmp, "data")
        os.makedirs(self.home)
        self.procs = []
        self._start_x()
        self._start_bus()
        self.tray = TrayHost(self.bus_address)
        self.bus = Gio.DBusConnection.new_for_address_sync(
            self.bus_address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None,
            None,
        )
        self.x = display.Display(self.display)

    def _start_x(self):
        r, w = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
            pass_fds=(w,),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        self.procs.append(xvfb)
        self.display = ":" + number.decode().strip()

    def _start_bus(self):
        bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
        )
        self.procs.append(bus)
        self.bus_address = bus.stdout.readline().decode().strip()

    def env(self, **extra):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "DISPLAY": self.display,
            "DBUS_SESSION_BUS_ADDRESS": self.bus_address,
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": self.tmp,
            "CORVANE_DATA_DIR": self.data_dir,
            "LANG": "C.UTF-8",
            "NO_AT_BRIDGE": "1",
            "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
            # Its backend on a port the system picks: programs under test side by side
            # (and other test runs on the machine) never share one.
            "CORVANE_TEST_BACKEND_PORT": "0",
        }
        env.update(OFFLINE)
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if key in os.environ:
                env[key] = os.environ[key]
        for key, value in extra.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    def launch(self, program, args=(), env=None, page_script=None):
        """Starts the program; returns an App."""
        return App(self, program, list(args), env or {}, page_script)

    # X helpers

    def find_windows(self, title):
        found = []

        def walk(win):
            try:
                name = win.get_full_property(self.x.intern_atom("_NET_WM_NAME"), 0)
                wm_name = name.value.decode() if name else win.get_wm_name()
            except Exception:
                wm_name = None
            if wm_name == title:
                found.append(win)
            try:
                for child in win.query_tree().children:
                    walk(child)
            except Exception:
                pass

        walk(self.x.screen().root)
        return found

    def is_mapped(self, win):
        try:
            return win.get_attributes().map_state == X.IsViewable
        except Exception:
            return False

    def geometry(self, win):
        g = win.get_geometry()
        return g.width, g.height

    def min_size(self, win):
        hints = win.get_wm_normal_hints()
        return hints.min_width, hints.min_height

    def send_close(self, win):
        """What a window manager does for the close button: WM_DELETE_WINDOW."""
        wm_protocols = self.x.intern_atom("WM_PROTOCOLS")
        wm_delete = self.x.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(
            window=win, client_type=wm_protocols, data=(32, [wm_delete, X.CurrentTime, 0, 0, 0])
        )
        win.send_event(event)
        self.x.flush()

    def screenshot(self, filename, win=None):
        """Saves a picture of `win` (or the whole screen) as a test artifact."""
        os.makedirs(ARTIFACTS, exist_ok=True)
        path = os.path.join(ARTIFACTS, filename)
        target = hex(win.id) if win is not None else "root"
        subprocess.run(
            ["import", "-display", self.display, "-window", target, path],
            check=False,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        return path

    def click(self, win, x, y):
        """A real pointer click (XTEST) at (x, y) inside `win`: the page sees
        a user gesture. Waits for the window to be shown first."""
        wait_until(lambda: self.is_mapped(win), 20, what="the window to be mapped before a click")
        subprocess.run(
            ["xdotool", "mousemove", "--window", str(win.id), str(int(x)), str(int(y)), "click", "1"],
            env={"DISPLAY": self.display, "PATH": os.environ.get("PATH", "/usr/bin:/bin")},
            check=True,
        )

    # The clipboard, through a GTK program on the session's display.

    _CLIPBOARD = (
        "import sys, gi\n"
        "gi.require_version('Gtk', '3.0'); gi.require_version('Gdk', '3.0')\n"
        "from gi.repository import Gtk, Gdk\n"
        "board = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)\n"
        "if sys.argv[1] == 'get':\n"
        "    sys.stdout.write(board.wait_for_text() or '')\n"
        "else:\n"
        "    board.set_text(sys.argv[2], -1); board.store()\n"
        "    board.connect('owner-change', lambda *a: Gtk.main_quit())\n"
        "    print('ready', flush=True); Gtk.main()\n"
    )

    def clipboard_text(self):
        """What a paste would insert now."""
        out = subprocess.run(
            ["/usr/bin/python3", "-c", self._CLIPBOARD, "get"],
            env=self.env(), capture_output=True, timeout=30, check=True,
        )
        return out.stdout.decode()

    def own_clipboard(self, text):
        """Puts `text` on the clipboard, held by a helper until another
        program takes the clipboard or the session ends."""
        proc = subprocess.Popen(
            ["/usr/bin/python3", "-c", self._CLIPBOARD, "set", text],
            env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
        )
        self.procs.append(proc)
        assert proc.stdout.readline().strip() == b"ready"

    # D-Bus helpers

    def call(self, name, path, iface, method, params=None, reply_type=None, timeout_ms=10000):
        return self.bus.call_sync(
            name, path, iface, method, params,
            GLib.VariantType.new(reply_type) if reply_type else None,
            Gio.DBusCallFlags.NONE, timeout_ms, None,
        )

    def notification_service(self):
        """Starts a notification service on the session bus; returns the file
        of JSON lines it appends each notification it is sent to."""
        log = os.path.join(self.tmp, "notifications.jsonl")
        server = subprocess.Popen(["/usr/bin/python3", NOTIFICATION_SERVER, log], env=self.env(),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(server)

        def serving():
            reply = self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                              GLib.Variant("(s)", ("org.freedesktop.Notifications",)), "(b)")
            return reply.unpack()[0]

        wait_until(serving, what="the notification service")
        return log

    def get_property(self, name, path, iface, prop):
        reply = self.call(
            name, path, "org.freedesktop.DBus.Properties", "Get",
            GLib.Variant("(ss)", (iface, prop)), "(v)",
        )
        return reply.unpack()[0]

    def close(self):
        self.tray.stop()
        try:
            self.x.close()
        except Exception:
            pass
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
        shutil.rmtree(self.tmp, ignore_errors=True)


class App:
    """One launch of the program with its output captured."""

    def __init__(self, session, program, args, env, page_script):
        self.session = session
        self.page_log = os.path.join(session.tmp, f"page-{time.monotonic_ns()}.log")
        extra = {"CORVANE_TEST_PAGE_LOG": self.page_log}
        if page_script is not None:
            script_path = os.path.join(session.tmp, f"inject-{time.monotonic_ns()}.js")
            with open(script_path, "w") as f:
                f.write(page_script)
            extra["CORVANE_TEST_INJECT_SCRIPT"] = script_path
        extra.update(env)
        self.stdout_path = os.path.join(session.tmp, f"stdout-{time.monotonic_ns()}.txt")
        self.stderr_path = os.path.join(session.tmp, f"stderr-{time.monotonic_ns()}.txt")
        self._out = open(self.stdout_path, "wb")
        self._err = open(self.stderr_path, "wb")
        self.proc = subprocess.Popen(
            [program] + args,
            env=session.env(**extra),
            stdout=self._out,
            stderr=self._err,
            stdin=subprocess.DEVNULL,
            cwd=session.tmp,
        )
        session.procs.append(self.proc)

    def stdout(self):
        with open(self.stdout_path, "rb") as f:
            return f.read().decode(errors="replace")

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def page_lines(self):
        try:
            with open(self.page_log) as f:
                return [line.rstrip("\n") for line in f]
        except FileNotFoundError:
            return []

    def page_records(self, kind):
        """JSON records the page script logged with {"kind": kind, ...}."""
        out = []
        for line in self.page_lines():
            try:
                record = json.loads(line)
            except ValueError:
                continue
            if isinstance(record, dict) and record.get("kind") == kind:
                out.append(record)
        return out

    def wait_exit(self, timeout=40):
        try:
            return self.proc.wait(timeout * SLACK)
        finally:
            self._out.flush()
            self._err.flush()

    def kill(self, sig=signal.SIGKILL):
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
            self.proc.wait(10)

    def main_window(self, timeout=20):
        wins = wait_until(lambda: self.session.find_windows("Corvane"), timeout, what="the window")
        return wins[0]

    def page_record(self, kind, timeout=30, **match):
        """The first record of `kind` whose fields equal `match`, waited for."""
        def find():
            for record in self.page_records(kind):
                if all(record.get(k) == v for k, v in match.items()):
                    return record
            return None
        return wait_for(self, find, timeout, what=f"the page's {kind} record {match}")

    def state(self, what, predicate, timeout=30):
        """The latest "state" record once it satisfies `predicate`; a failure names the last one seen."""
        def check():
            states = self.page_records("state")
            return states[-1] if states and predicate(states[-1]) else None

        try:
            return wait_for(self, check, timeout, what=what)
        except AssertionError as failure:
            states = self.page_records("state")
            raise AssertionError(f"{failure}; last state: {states[-1] if states else None}") from None

    def tray_item(self, timeout=20):
        return wait_until(lambda: list(self.session.tray.items), timeout, what="the tray item")[-1]


class LoopbackServer:
    """A small HTTP server on 127.0.0.1 (on `port`, else a free one) whose GET
    answers come from `answer`: a function of the request path returning
    (content type, body bytes), or None for 404. `requests` lists the paths asked for."""

    def __init__(self, answer, path="/", port=0):
        requests = self.requests = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                requests.append(self.path)
                answered = answer(self.path)
                if answered is None:
                    self.send_response(404)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                content_type, body = answered
                self.send_response(200)
                self.send_header("Content-Type", content_type)
                self.send_header("Access-Control-Allow-Origin", "*")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}{path}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Director(LoopbackServer):
    """Hands the page its next steps: the page polls it over loopback HTTP
    (DIRECTOR_POLL in the page script) and runs each command once."""

    def __init__(self):
        self.commands = []
        self.lock = threading.Lock()

        def answer(path):
            start = int(path.rsplit("=", 1)[-1]) if "=" in path else 0
            with self.lock:
                return "application/json", json.dumps(self.commands[start:]).encode()

        super().__init__(answer, "/next")

    def send(self, *command):
        with self.lock:
            self.commands.append(list(command))


class DirectedTest(unittest.TestCase):
    """A test with a session and a director for its pages."""

    def setUp(self):
        self.session = Session(self.id())
        self.addCleanup(self.session.close)
        self.director = Director()
        self.addCleanup(self.director.close)


# Page script part: polls the director at `director` and hands each command to
# `run(command)`, which the script defines. Progress survives a reload.
DIRECTOR_POLL = """
  var done = Number(sessionStorage.getItem("t.done") || "0");
  function poll() {
    fetch(director + "?from=" + done).then(function (r) { return r.json(); }).then(function (list) {
      list.forEach(function (c) {
        done++;
        sessionStorage.setItem("t.done", String(done));
        run(c);
      });
    }).catch(function () {}).then(function () { setTimeout(poll, 100); });
  }
  poll();
"""


# Page script part: logs the page's policy violations ("violation") and
# uncaught errors ("page-error"), naming the page by `here`, which the script defines.
PAGE_PROBLEMS = """
  document.addEventListener("securitypolicyviolation", function (e) {
    log("violation", {page: here, directive: e.effectiveDirective, blocked: e.blockedURI,
                      source: e.sourceFile + ":" + e.lineNumber});
  });
  window.addEventListener("error", function (e) {
    log("page-error", {page: here, message: String(e.message), source: e.filename + ":" + e.lineno});
  });
  window.addEventListener("unhandledrejection", function (e) {
    var reason = e.reason && e.reason.stack ? e.reason.stack : String(e.reason);
    log("page-error", {page: here, message: "unhandled rejection: " + reason});
  });
"""


def _agreement_version():
    """The agreement version the interface asks users to accept, read from its own source."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                          "..", "..", "..", "src", "features", "agreement", "agreementText.ts")
    with open(source) as f:
        found = re.search(r"""^export const AGREEMENT_VERSION = ['"]([^'"]+)['"];""", f.read(), re.M)
    if not found:
        raise RuntimeError(f"no line `export const AGREEMENT_VERSION = '...';` in {os.path.normpath(source)}")
    return found.group(1)


AGREEMENT_VERSION = _agreement_version()

# Page script part: the agreement counts as accepted.
ACCEPTED_AGREEMENT = 'localStorage.setItem("eula.acceptedVersion", %s);\n' % json.dumps(AGREEMENT_VERSION)

# Page script part: a returning user, who accepted the agreement and saw the
# guided tour (which would take the window elsewhere).
RETURNING_USER = ACCEPTED_AGREEMENT + 'localStorage.setItem("corvane.tutorial.dismissed.v1", "true");\n'


def json_lines(path):
    """The records of a file of JSON lines; none while it does not exist."""
    try:
        with open(path) as f:
            return [json.loads(line) for line in f]
    except FileNotFoundError:
        return []


def pdf_pages(path):
    """How many pages a PDF file has."""
    with open(path, "rb") as f:
        return len(re.findall(rb"/Type\s*/Page[^s]", f.read()))


def wait_for(app, predicate, timeout=30, what="condition", interval=0.05):
    """wait_until that gives up at once when the program has ended."""
    def check():
        value = predicate()
        if value:
            return value
        if app.proc.poll() is not None:
            raise AssertionError(
                f"the program ended (code {app.proc.returncode}) while waiting for {what}"
                f"\nstderr: {app.stderr()[-2000:]}")
        return None

    return wait_until(check, timeout, interval, what=what)


def page_logger_script(body):
    """A script for every page: `log(kind, data)` writes a record to the test log;
    `logWhenPainted(kind, data)` does so after the page has painted."""
    return (
        "(function(){\n"
        "  function log(kind, data) {\n"
        "    var rec = Object.assign({kind: kind}, data || {});\n"
        "    window.webkit.messageHandlers.corvaneTestLog.postMessage(JSON.stringify(rec));\n"
        "  }\n"
        "  // Logs once the page has painted what it just added and the start-up splash\n"
        "  // no longer covers it, so a click lands on it.\n"
        "  function logWhenPainted(kind, data) {\n"
        "    function covered() {\n"
        "      var splash = document.getElementById('boot-splash');\n"
        "      return splash !== null && splash.getAttribute('data-hidden') !== 'true';\n"
        "    }\n"
        "    function look() {\n"
        "      if (covered()) { requestAnimationFrame(look); return; }\n"
        "      requestAnimationFrame(function () { requestAnimationFrame(function () { log(kind, data); }); });\n"
        "    }\n"
        "    look();\n"
        "  }\n"
        + body
        + "\n})();\n"
    )
