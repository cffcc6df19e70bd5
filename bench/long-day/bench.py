#!/usr/bin/python3
"""A long day in one window, two builds side by side: does memory stay flat,
and what does keeping it so cost?

Runs two builds of the program at once, each in a real window of its own
(Xvfb, a private session bus, its own data folder and backend port) with the
stand-in backend: A, the program as users get it, and B, the same program
built without the web process's memory settings (CORVANE_WEB_MEMORY_SETTINGS
off). Every board's live log writes a line a second (and the all-boards log
carries them), and both windows visit ten pages in turn, one every six
seconds, on the same clock, the way a user does: the command palette (Ctrl+K,
the page's name, Enter) typed on the keyboard. The first start is a new
user's: the agreement is read to its end and accepted, the guided tour is
closed.

Each visit is checked: the page's own read must reach the backend while it is
shown (the stand-in's record of requests, through its test control); a run
that misses more than one visit in twenty stops, since its memory would not
be that of the cycle.

Before each visit the resident memory of the web process (RSS, and its
anonymous and file-backed parts) and of the whole tree (the program, its web
and network processes and the backend) is read from /proc, with the CPU time
the web process has used. After the warm-up, each figure of both windows is
printed side by side: the slope of each memory figure (least squares, MB a
minute; 1 MB = 10^6 bytes), the web process's size at the span's start and
its peak, and its CPU time over the span. Four goals are judged on A:

- the web process's RSS grows at most 0.5 MB a minute over the span;
- the tree at its end is at most 1.15 times the tree at its start (the median
  of the samples of the span's first and last half minute);
- the web process never exceeds 1.5 times its size at the span's start (the
  median of the first half minute);
- the web process's CPU time over the span is at most 1.05 times B's.

Exits 1 when a goal is missed, 2 when the cycle could not run.

    bench/long-day/run.sh [--warmup 5] [--minutes 30] [--samples FILE]

Shorter runs (say --warmup 2 --minutes 10) compare changes; the goals are
judged on the full 5 + 30 minutes. Two runs may go side by side: each window
has its own display, bus, data folder and backend port.
"""

import argparse
import csv
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import real_window  # noqa: E402  (bench/real_window.py; runs under Debian's python3)
from harness import process_name, wait_for  # noqa: E402
from Xlib import X  # noqa: E402

GOAL_WEB_SLOPE = 0.5  # MB a minute
GOAL_TREE_RATIO = 1.15
GOAL_WEB_PEAK = 1.5  # times the size at the span's start
GOAL_WEB_CPU = 1.05  # times the other build's
DWELL_S = 6.0
MAX_MISSED = 1 / 20
# How long a step of a visit may take on a loaded machine, and how long after
# a visit began its page's read may come (less than a cycle).
WAIT_S = 30.0
JUDGE_S = 45.0

# The cycle: what the palette is given, and a read only that page makes.
PAGES = [
    ("Dashboard", "/api/answer-review"),
    ("Analytics", "/api/analytics/overview"),
    ("Jobs", "/api/jobs/failed"),
    ("Pipeline", "/api/settings/inbox/status"),
    ("Open LinkedIn logs", "/api/logs/linkedin"),
    ("Your background", "/api/user-profile"),
    ("Assistant", "/api/ai-cache/stats"),
    ("Settings", "/api/settings/speed"),
    ("Storage", "/api/settings/database/info"),
    ("System logs", "/api/logs/recent"),
]

# Every board writes a line a second; the all-boards socket carries all of them.
LIVE_LOGS = {"logs": {"rate": {"*": 1, "all": 7}}}

# A point of the agreement's "I accept", beside its label (the window is 1400 x 900).
ACCEPT = (1045, 777)

# A read the dashboard makes: the shell is shown, the agreement accepted.
SHOWN_READ = PAGES[0][1]

MB = 1_000_000


class Backend:
    """The stand-in the program started, through its test control: on the
    port the program last said it is ready on (a launch whose port was taken
    meanwhile is made again on another)."""

    def __init__(self, app):
        self.app = app

    def port(self):
        ports = [int(line.rsplit(" ", 1)[1]) for line in self.app.stdout().splitlines()
                 if line.startswith("Backend ready on port ")]
        return ports[-1] if ports else None

    def call(self, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        deadline = time.monotonic() + 60
        while True:
            request = urllib.request.Request(f"http://127.0.0.1:{self.port()}/__control{path}", data=data,
                                             method="GET" if body is None else "POST",
                                             headers={"Content-Type": "application/json"})
            try:
                with urllib.request.urlopen(request, timeout=30) as answer:
                    return json.load(answer)
            except urllib.error.URLError as e:
                if time.monotonic() > deadline:
                    raise RuntimeError(f"the backend's test control does not answer at {request.full_url}: {e}")
                time.sleep(0.5)

    def reads(self):
        """(path, wall-clock ms) of the latest requests the stand-in took."""
        return [(r["path"], r["at"]) for r in self.call("/requests")["requests"]]


class Keyboard:
    """Keys typed into the window through XTEST, as a user types them, and
    what the window shows."""

    def __init__(self, session, win):
        self.env = {"DISPLAY": session.display, "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        self.win = win

    def _run(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, stdout=subprocess.DEVNULL)

    def focus(self):
        # The pointer rests on the sidebar's empty stretch; the window takes the keyboard.
        self._run("mousemove", "--window", str(self.win.id), "100", "650")
        self._run("windowfocus", "--sync", str(self.win.id))

    def keys(self, *names):
        self._run("key", "--clearmodifiers", "--delay", "60", *names)

    def type(self, text):
        self._run("type", "--clearmodifiers", "--delay", "25", text)

    def click(self, x, y):
        self._run("mousemove", "--window", str(self.win.id), str(x), str(y), "click", "1")

    def pixels(self, box):
        x, y, w, h = box
        return self.win.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data

    def turns_dark(self, point, timeout):
        """True once the pixel at `point` is dark."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            b, g, r = self.pixels((*point, 1, 1))[:3]
            if r + g + b < 300:
                return True
            time.sleep(0.1)
        return False


class Palette:
    """The command palette, seen from outside (the window is 1400 x 900): open
    while a row of its box above the field is white and its backdrop dims the
    sidebar (which is white, and darker under the tour's backdrop)."""

    ROW = (440, 118, 520, 1)
    SIDEBAR = (200, 700, 1, 1)

    def __init__(self, keyboard):
        self.keyboard = keyboard

    def is_open(self):
        row = self.keyboard.pixels(self.ROW)
        white = all(row[i] == 255 and row[i + 1] == 255 and row[i + 2] == 255 for i in range(0, len(row), 4))
        b, g, r = self.keyboard.pixels(self.SIDEBAR)[:3]
        return white and 450 < r + g + b < 650

    def go(self, name):
        """Opens the palette, types `name` and Enter takes the first entry;
        returns once the palette has closed, or False when a step did not
        come within WAIT_S (a loaded machine may take seconds over each).
        Keys reach the page in order, and the field has the focus by the
        time the palette is drawn."""
        kb = self.keyboard
        if not wait_until(lambda: not self.is_open()):
            return False
        kb.keys("ctrl+k")
        if not wait_until(self.is_open):
            return False
        kb.type(name)
        kb.keys("Return")
        return wait_until(lambda: not self.is_open())


def wait_until(predicate, timeout=WAIT_S):
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def status_kib(pid):
    """VmRSS, RssAnon and RssFile of a process, in KiB (zeros once it has gone)."""
    out = {"VmRSS": 0, "RssAnon": 0, "RssFile": 0}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key = line.split(":", 1)[0]
                if key in out:
                    out[key] = int(line.split()[1])
    except OSError:
        pass
    return out


TICKS = os.sysconf("SC_CLK_TCK")


def cpu_s(pid):
    """The CPU time a process has used (user and system), in seconds."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / TICKS


def sample(root):
    """The memory figures of the tree below `root`, in MB, and the web process's CPU time."""
    pids = real_window.tree(root)
    figures = {p: status_kib(p) for p in pids}
    web = [p for p in pids if process_name(p).startswith("WebKitWebProces")]
    net = [p for p in pids if process_name(p).startswith("WebKitNetworkPr")]
    to_mb = lambda kib: kib * 1024 / MB  # noqa: E731
    webs = [figures[p] for p in web]
    return {
        "web_rss": to_mb(sum(f["VmRSS"] for f in webs)),
        "web_anon": to_mb(sum(f["RssAnon"] for f in webs)),
        "web_file": to_mb(sum(f["RssFile"] for f in webs)),
        "network_rss": to_mb(sum(figures[p]["VmRSS"] for p in net)),
        "shell_rss": to_mb(figures[root]["VmRSS"]),
        "backend_rss": to_mb(sum(f["VmRSS"] for p, f in figures.items() if p != root and p not in web + net)),
        "tree_rss": to_mb(sum(f["VmRSS"] for f in figures.values())),
        "web_cpu_s": sum(cpu_s(p) for p in web),
        "web_pid": web[0] if web else 0,
    }


def slope(points):
    """Least-squares slope of (x, y) points."""
    n = len(points)
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    sxx = sum((x - mx) ** 2 for x, _ in points)
    return sum((x - mx) * (y - my) for x, y in points) / sxx if sxx else 0.0


def accept_agreement(app, backend, keyboard):
    """A new user's first start: the agreement read to its end and "I accept"
    pressed once it turns dark (it is grey, and out of reach, until the text
    has been read through). Until the dashboard's first read comes, the
    agreement may not have shown yet, and this goes again."""
    deadline = time.monotonic() + 180
    while SHOWN_READ not in {path for path, _ in backend.reads()}:
        if time.monotonic() > deadline:
            raise RuntimeError("the agreement could not be accepted")
        if app.proc.poll() is not None:
            raise RuntimeError(f"the program ended (code {app.proc.returncode})")
        keyboard.focus()
        # The agreement's text has the focus: End reads it through.
        keyboard.keys("End")
        if keyboard.turns_dark(ACCEPT, 5):
            keyboard.click(*ACCEPT)
        time.sleep(2.0)


def visit(palette, name):
    """Escape closes whatever is open (the tour, a menu, a palette left open);
    the palette opens the page."""
    palette.keyboard.focus()
    palette.keyboard.keys("Escape")
    palette.go(name)


class Stopped(Exception):
    """The other window's cycle failed, or the benchmark was told to stop."""


class Window:
    """One build in a window of its own, through the whole day: started, its
    agreement accepted, then the cycle on the clock both windows share."""

    def __init__(self, label, shell, args):
        self.label = label
        self.shell = os.path.abspath(shell)
        self.args = args
        self.rows, self.misses, self.visits = [], [], 0
        self.error = None

    def say(self, text):
        print(f"{self.label}: {text}", flush=True)

    def day(self, ready, stop):
        """Runs the day; `ready` is the barrier both windows pass once shown,
        `stop` ends the other's day when this one fails."""
        session = real_window.Session(f"long-day-{self.label}")
        app = None
        try:
            env = dict(e.split("=", 1) for e in self.args.env)
            app = session.launch(self.shell, [], {"CORVANE_STANDIN_TEST_CONTROL": "1", **env})
            win = app.main_window(60)
            wait_for(app, lambda: session.is_mapped(win), 60, what="the window to be mapped")
            backend = Backend(app)
            wait_for(app, backend.port, 180, what="the backend")
            keyboard = Keyboard(session, win)
            accept_agreement(app, backend, keyboard)
            backend.call("/state", LIVE_LOGS)
            try:
                ready.wait()
            except threading.BrokenBarrierError:
                raise Stopped()
            self.cycle(session, app, win, backend, Palette(keyboard), stop)
        except Stopped:
            pass
        except Exception as e:  # noqa: BLE001  (whatever ends this window's day ends the other's)
            self.error = str(e) if isinstance(e, (RuntimeError, AssertionError)) else traceback.format_exc()
            if app is not None:
                self.say("the program's last words:\n" + "\n".join(app.stderr().splitlines()[-20:]))
        finally:
            if self.error is not None:
                stop.set()
                ready.abort()
            if app is not None:
                real_window.end_tree(app.proc)
                if self.args.logs:
                    with open(os.path.join(self.args.logs, f"{self.label}.log"), "w") as f:
                        f.write(app.stderr())
            session.close()

    def cycle(self, session, app, win, backend, palette, stop):
        total_s = (self.args.warmup + self.args.minutes) * 60
        pending = []  # visits not judged yet: (wall-clock ms it began, page, read)
        start = due = time.monotonic()
        last_report = -1
        index = 1  # the dashboard shows already
        while True:
            if stop.wait(max(0.0, due - time.monotonic())):
                raise Stopped()
            t = time.monotonic() - start
            if app.proc.poll() is not None:
                raise RuntimeError(f"the program ended (code {app.proc.returncode})")
            figures = sample(app.proc.pid)
            figures["minute"] = t / 60
            figures["visits"] = self.visits
            self.rows.append(figures)

            # A visit made its page's read within JUDGE_S of its start, or missed.
            if pending:
                seen = backend.reads()
                now_ms = time.time() * 1000
                for visit_ms, name, read in list(pending):
                    if any(path == read and at >= visit_ms for path, at in seen):
                        pending.remove((visit_ms, name, read))
                    elif now_ms - visit_ms > JUDGE_S * 1000:
                        pending.remove((visit_ms, name, read))
                        self.misses.append(name)
                        self.say(f"minute {t / 60:.1f}: {name} did not read {read}")
                        if self.args.shots:
                            session.screenshot(os.path.join(self.args.shots, f"{self.label}-missed-{self.visits}-{name}.png"), win)

            if int(t // 60) != last_report:
                last_report = int(t // 60)
                self.say(f"minute {t / 60:5.1f}: web {figures['web_rss']:6.1f} MB (anon {figures['web_anon']:6.1f}, "
                         f"file {figures['web_file']:5.1f}), network {figures['network_rss']:5.1f}, "
                         f"shell {figures['shell_rss']:5.1f}, backend {figures['backend_rss']:5.1f}, "
                         f"tree {figures['tree_rss']:6.1f} MB; web CPU {figures['web_cpu_s']:6.1f} s; "
                         f"{self.visits} visits, {len(self.misses)} missed")
            if t >= total_s:
                return
            if self.visits >= 50 and len(self.misses) > MAX_MISSED * self.visits:
                raise RuntimeError(f"{len(self.misses)} of {self.visits} visits did not reach their page: "
                                   "the cycle is not running")
            name, read = PAGES[index % len(PAGES)]
            pending.append((time.time() * 1000, name, read))
            visit(palette, name)
            index += 1
            self.visits += 1
            # A visit that took longer than its dwell is followed at once.
            due = max(due + DWELL_S, time.monotonic())


def both_days(windows):
    """Runs the windows' days side by side; their cycles start together once both are shown."""
    ready = threading.Barrier(len(windows))
    stop = threading.Event()
    threads = [threading.Thread(target=w.day, args=(ready, stop), name=w.label) for w in windows]
    for t in threads:
        t.start()
    try:
        while any(t.is_alive() for t in threads):
            for t in threads:
                t.join(0.5)
    finally:
        # Told to stop (a signal): each window ends its program and its session.
        stop.set()
        ready.abort()
        for t in threads:
            t.join()


class Span:
    """One window's figures over the measured span."""

    def __init__(self, rows, lo, hi):
        self.rows = [r for r in rows if lo <= r["minute"] <= hi]
        self.first = [r for r in self.rows if r["minute"] <= lo + 0.5]
        self.last = [r for r in self.rows if r["minute"] >= hi - 0.5]

    def slope(self, key):
        return slope([(r["minute"], r[key]) for r in self.rows])

    def at_start(self, key):
        return statistics.median(r[key] for r in self.first)

    def at_end(self, key):
        return statistics.median(r[key] for r in self.last)

    def peak(self, key):
        return max(r[key] for r in self.rows)

    def cpu_s(self):
        return self.rows[-1]["web_cpu_s"] - self.rows[0]["web_cpu_s"]

    def one_web_process(self):
        return len({r["web_pid"] for r in self.rows}) == 1


def report(a, b, args):
    """Prints both windows' figures side by side and judges A's; True when every goal is met."""
    lo, hi = args.warmup, args.warmup + args.minutes
    sa, sb = Span(a.rows, lo, hi), Span(b.rows, lo, hi)
    for w in (a, b):
        print(f"{w.label}: {w.visits} visits ({w.visits / len(PAGES):.0f} cycles of {len(PAGES)} pages), "
              f"{len(w.misses)} missed")
    print(f"over minutes {lo:g}-{hi:g}{'':23}{'A (as users get it)':>22}{'B (no memory settings)':>25}")
    row = lambda what, fa, fb: print(f"  {what:<38}{fa:>22}{fb:>25}")  # noqa: E731
    for key, what in (("web_rss", "web process RSS"), ("web_anon", "web process RssAnon"),
                      ("web_file", "web process RssFile"), ("network_rss", "network process RSS"),
                      ("shell_rss", "shell RSS"), ("backend_rss", "backend RSS"), ("tree_rss", "tree RSS")):
        row(f"{what}, MB/min", f"{sa.slope(key):+.2f}", f"{sb.slope(key):+.2f}")
    row(f"web process RSS at minute {lo:g}, MB", f"{sa.at_start('web_rss'):.1f}", f"{sb.at_start('web_rss'):.1f}")
    row("web process RSS peak, MB", f"{sa.peak('web_rss'):.1f}", f"{sb.peak('web_rss'):.1f}")
    row(f"tree RSS at minute {lo:g}, MB", f"{sa.at_start('tree_rss'):.1f}", f"{sb.at_start('tree_rss'):.1f}")
    row(f"tree RSS at minute {hi:g}, MB", f"{sa.at_end('tree_rss'):.1f}", f"{sb.at_end('tree_rss'):.1f}")
    row("web process CPU, s", f"{sa.cpu_s():.1f}", f"{sb.cpu_s():.1f}")
    cpu_ratio = sa.cpu_s() / sb.cpu_s() if sb.cpu_s() > 0 else float("inf")
    print(f"web process CPU, A / B: {cpu_ratio:.3f}")
    for w, s in ((a, sa), (b, sb)):
        if not s.one_web_process():
            raise RuntimeError(f"{w.label}'s web process was replaced during the span: its figures are not one process's")
    met = real_window.judge("A's web process RSS slope", sa.slope("web_rss"), GOAL_WEB_SLOPE, " MB/min")
    met = real_window.judge(f"A's tree at minute {hi:g} / minute {lo:g}",
                            sa.at_end("tree_rss") / sa.at_start("tree_rss"), GOAL_TREE_RATIO, "x") and met
    met = real_window.judge(f"A's web process peak / minute {lo:g}", sa.peak("web_rss") / sa.at_start("web_rss"),
                            GOAL_WEB_PEAK, "x") and met
    met = real_window.judge("A's web process CPU / B's", cpu_ratio, GOAL_WEB_CPU, "x") and met
    return met


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--shell", default=real_window.SHELL, help="the program as users get it (A)")
    parser.add_argument("--compare-shell", default=real_window.SHELL_WITHOUT_MEMORY_SETTINGS,
                        help="the same program built without the web process's memory settings (B)")
    parser.add_argument("--warmup", type=float, default=5, help="minutes before the measured span")
    parser.add_argument("--minutes", type=float, default=30, help="minutes measured")
    parser.add_argument("--samples", help="CSV file for every sample of both windows (default: a temporary file)")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment variable for both programs (a WebKit setting to compare)")
    parser.add_argument("--logs", help="folder to copy each program's standard error to at the end (A.log, B.log)")
    parser.add_argument("--shots", help="folder for a picture of the window at each missed visit")
    parser.add_argument("--pages", help="a part of the cycle, to tell which pages the memory goes with: "
                        "names as the palette gives them, comma-separated (" + ", ".join(n for n, _ in PAGES) + ")")
    args = parser.parse_args()
    if args.pages:
        known = dict(PAGES)
        names = [n.strip() for n in args.pages.split(",")]
        unknown = [n for n in names if n not in known]
        if unknown:
            parser.error(f"no page {', '.join(unknown)} in the cycle")
        PAGES[:] = [(n, known[n]) for n in names]
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(2))

    a, b = Window("A", args.shell, args), Window("B", args.compare_shell, args)
    both_days([a, b])
    failed = [w for w in (a, b) if w.error is not None]
    for w in failed:
        print(f"long-day: {w.label}: {w.error}", file=sys.stderr, flush=True)
    if failed:
        sys.exit(2)

    path = args.samples or tempfile.mkstemp(prefix="corvane-long-day-", suffix=".csv")[1]
    with open(path, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=["window"] + list(a.rows[0].keys()))
        writer.writeheader()
        for w in (a, b):
            writer.writerows({"window": w.label, **r} for r in w.rows)
    print(f"samples: {path}")
    try:
        met = report(a, b, args)
    except RuntimeError as e:
        print(f"long-day: {e}", file=sys.stderr, flush=True)
        sys.exit(2)
    sys.exit(0 if met else 1)


if __name__ == "__main__":
    main()
