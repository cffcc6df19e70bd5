#!/usr/bin/python3
"""Cold start to the first paint of the boot splash, measured from outside.

Runs the built shell and a minimal GTK 3 + WebKitGTK program that loads the
same page inline (the floor on this machine) alternately under one Xvfb
display with a private session bus, and times from process start until the
splash's wordmark shows in the window's pixels. Prints medians, the ratio
and the shell's peak RSS.

    bench/startup/bench.py [--runs 10] [--shell build/corvane]
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "shell", "tests", "gui"))
from harness import Session  # noqa: E402
from Xlib import X  # noqa: E402

BACKGROUND = (0xFA, 0xF7, 0xF0)


def build_floor(out_dir):
    exe = os.path.join(out_dir, "floor")
    flags = subprocess.check_output(["pkg-config", "--cflags", "--libs", "gtk+-3.0", "webkit2gtk-4.1"]).decode().split()
    subprocess.check_call(["cc", "-O2", "-o", exe, os.path.join(HERE, "floor.c")] + flags)
    return exe


def painted(session, title):
    """True once the window centre holds a pixel far from the background."""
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
            if abs(r - BACKGROUND[0]) + abs(g - BACKGROUND[1]) + abs(b - BACKGROUND[2]) > 90:
                return True
    return False


def peak_rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            m = re.search(r"VmHWM:\s+(\d+) kB", f.read())
            return int(m.group(1)) if m else 0
    except OSError:
        return 0


def one_run(session, argv, title, env):
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=session.env(**env), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - start < 30:
            if painted(session, title):
                elapsed = time.monotonic() - start
                rss = peak_rss_kib(proc.pid)
                return elapsed, rss
            time.sleep(0.002)
        raise RuntimeError(f"{argv[0]} never painted")
    finally:
        proc.kill()
        proc.wait()
        time.sleep(0.3)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--shell", default=os.path.join(ROOT, "build", "corvane"))
    parser.add_argument("--page", default=os.path.join(ROOT, "dist", "index.html"))
    args = parser.parse_args()
    args.shell = os.path.abspath(args.shell)
    args.page = os.path.abspath(args.page)

    tmp = tempfile.mkdtemp(prefix="corvane-bench-")
    floor = build_floor(tmp)
    session = Session("bench")
    try:
        shell_times, floor_times, rss = [], [], []
        for _ in range(args.runs):
            t, r = one_run(session, [args.shell], "Corvane", {"SHELL_SKIP_SIDECAR": "1"})
            shell_times.append(t)
            rss.append(r)
            t, _ = one_run(session, [floor, args.page], "Floor", {})
            floor_times.append(t)
        s, f = statistics.median(shell_times), statistics.median(floor_times)
        print(f"shell first paint: median {s * 1000:.0f} ms over {args.runs} runs")
        print(f"floor first paint: median {f * 1000:.0f} ms over {args.runs} runs")
        print(f"ratio: {s / f:.2f} (goal <= 1.25)")
        print(f"shell peak RSS (UI process): {max(rss) / 1024:.1f} MiB")
    finally:
        session.close()


if __name__ == "__main__":
    main()
