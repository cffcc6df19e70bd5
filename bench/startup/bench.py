#!/usr/bin/python3
"""Cold start to the first paint of the boot splash, measured from outside.

Runs the built shell and a minimal GTK 3 + WebKitGTK program that shows the
same built interface (bench/floor.c, the floor on this machine) alternately
under one Xvfb display with a private session bus, and times from process
start until the splash shows in the window's pixels (its wordmark and ring:
neither the page's background nor the black of a window the X server has
mapped before anything was drawn in it). Prints medians, the ratio and the
shell's peak RSS.

The floor serves the page's files through a scheme of its own, as the shell
does. A page loaded inline from a string has no address to fetch its
stylesheet and script from: both fail at once, the load ends early and the
web view paints the splash some 100 to 150 ms sooner than any program that
shows the whole interface can (the web view holds the first paint of a page
with this little content until its load has finished).

Goal: the shell's median at most 1.10 times the floor's. Exits 1 when missed.

    bench/startup/run.sh [--runs 20]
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
sys.path.insert(0, os.path.dirname(HERE))
import real_window  # noqa: E402  (bench/real_window.py; runs under Debian's python3)

GOAL_RATIO = 1.10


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
        while time.monotonic() - start < 60:
            if real_window.painted(session, title):
                elapsed = time.monotonic() - start
                rss = peak_rss_kib(proc.pid)
                return elapsed, rss
            time.sleep(0.002)
        raise RuntimeError(f"{argv[0]} never painted")
    finally:
        real_window.end_tree(proc)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--shell", default=real_window.SHELL)
    parser.add_argument("--dist", default=os.path.join(real_window.ROOT, "dist"))
    args = parser.parse_args()
    args.shell = os.path.abspath(args.shell)
    args.dist = os.path.abspath(args.dist)

    tmp = tempfile.mkdtemp(prefix="corvane-bench-")
    floor = real_window.build_floor(real_window.FLOOR, tmp)
    session = real_window.Session("bench")
    try:
        shell_times, floor_times, rss = [], [], []
        # The session's first program starts its accessibility bus and fills
        # the caches: one run of each, not counted, goes first.
        one_run(session, [args.shell], "Corvane", {"SHELL_SKIP_SIDECAR": "1"})
        one_run(session, [floor, args.dist], "Floor", {})
        for _ in range(args.runs):
            t, r = one_run(session, [args.shell], "Corvane", {"SHELL_SKIP_SIDECAR": "1"})
            shell_times.append(t)
            rss.append(r)
            t, _ = one_run(session, [floor, args.dist], "Floor", {})
            floor_times.append(t)
        s, f = statistics.median(shell_times), statistics.median(floor_times)
        print(f"shell first paint: median {s * 1000:.0f} ms over {args.runs} runs")
        print(f"floor first paint: median {f * 1000:.0f} ms over {args.runs} runs")
        print(f"shell peak RSS (UI process): {max(rss) / 1024:.1f} MiB")
        met = real_window.judge("shell / floor first paint", s / f, GOAL_RATIO, "x")
    finally:
        session.close()
    sys.exit(0 if met else 1)


if __name__ == "__main__":
    main()
