"""What the real-window benchmarks (startup, memory) share.

They drive the built program and a bare GTK 3 + WebKitGTK program (the floor)
under one Xvfb display with a private session bus (the real-window tests'
harness), and need Debian's python3-gi and python3-xlib: importing this module
under another interpreter starts the benchmark again under /usr/bin/python3,
or says what is missing.
"""

import os
import signal
import subprocess
import sys
import time

DEBIAN_PYTHON = "/usr/bin/python3"


def _need_debian_python():
    try:
        import gi  # noqa: F401
        import Xlib  # noqa: F401
    except ImportError as e:
        if os.path.realpath(sys.executable) != os.path.realpath(DEBIAN_PYTHON) and os.path.exists(DEBIAN_PYTHON):
            os.execv(DEBIAN_PYTHON, [DEBIAN_PYTHON] + sys.argv)
        sys.exit(f"{sys.argv[0]}: {e.name} is missing: run it with {DEBIAN_PYTHON} (Debian's python3-gi, python3-xlib)")


_need_debian_python()

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "shell", "tests", "gui"))
from harness import Session, alive, descendants_of  # noqa: E402,F401
from Xlib import X  # noqa: E402

# The benchmarks' own optimised build of the program (bench/build.sh).
SHELL = os.path.join(ROOT, "build-bench", "corvane")
# The same program built without the web process's memory settings, to compare with.
SHELL_WITHOUT_MEMORY_SETTINGS = os.path.join(ROOT, "build-bench-no-memory-settings", "corvane")

# The bare program both benchmarks compare with.
FLOOR = os.path.join(ROOT, "bench", "floor.c")

# The splash's background (index.html), and what a window shows before
# anything has been drawn in it: black where the X server has mapped it, white
# where the web view has not painted the page yet.
BACKGROUND = (0xFA, 0xF7, 0xF0)
NOT_DRAWN = (BACKGROUND, (0, 0, 0), (0xFF, 0xFF, 0xFF))


def tree(pid):
    """`pid` and every process below it."""
    return [pid] + descendants_of(pid)


def end_tree(proc, limit=30.0):
    """Kills the program and every process below it, and returns once all have
    gone: a web view's web and network processes outlive the program by a
    moment, and would still be working while the next run starts."""
    pids = tree(proc.pid)
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    proc.wait()
    deadline = time.monotonic() + limit
    while any(alive(pid) for pid in pids):
        if time.monotonic() > deadline:
            raise RuntimeError(f"processes of {proc.args[0]} still running after {limit:.0f} s")
        time.sleep(0.01)


def build_floor(source, out_dir):
    """Compiles a floor program (C, GTK 3 + WebKitGTK 4.1) into out_dir."""
    exe = os.path.join(out_dir, os.path.splitext(os.path.basename(source))[0])
    flags = subprocess.check_output(["pkg-config", "--cflags", "--libs", "gtk+-3.0", "webkit2gtk-4.1"]).decode().split()
    subprocess.check_call(["cc", "-O2", "-o", exe, source] + flags)
    return exe


def painted(session, title):
    """True once the centre of the window shows the splash: a pixel far from
    the background and from what a window shows before it is drawn."""
    for win in session.find_windows(title):
        if not session.is_mapped(win):
            continue
        try:
            w, h = session.geometry(win)
            img = win.get_image(w // 2 - 100, h // 2 - 60, 200, 120, X.ZPixmap, 0xFFFFFFFF)
        except Exception:
            continue
        data = img.data
        for i in range(0, len(data) - 3, 4 * 7):
            b, g, r = data[i], data[i + 1], data[i + 2]
            if all(abs(r - c[0]) + abs(g - c[1]) + abs(b - c[2]) > 90 for c in NOT_DRAWN):
                return True
    return False


def judge(what, value, goal, unit=""):
    """Prints the figure beside its goal (at most `goal`); True when met."""
    met = value <= goal
    print(f"goal: {what} {value:.2f}{unit} <= {goal:.2f}{unit}: {'met' if met else 'MISSED'}", flush=True)
    return met
