#!/usr/bin/python3
"""Memory of the whole process tree with the interface shown.

Runs the built shell (no backend) and a minimal GTK 3 + WebKitGTK program
that shows the same built interface (bench/floor.c) alternately under
one Xvfb display with a private session bus, each alone. Once a window has
painted, the memory of the program and every process below it (the web
view's web and network processes) is sampled until it settles. Prints
medians and the ratio.

The figure judged is the tree's resident set (RSS: every page a process has
in memory, counted in full whoever else maps it). The proportional set size
(PSS) divides a shared page among all the processes that map it, so the
libraries' pages count for less whenever another program elsewhere on the
machine maps the same libraries (another WebKitGTK program, a test run): the
shell's PSS once fell from 222 to 160 MiB that way with nothing changed in
it, and the ratio swung from 0.77 to 1.39. RSS does not depend on what else
runs, and both trees are made alike (the program, its web process and its
network process), so what they share counts the same on both sides. PSS and
the private memory (USS) are printed beside it.

Goal: the shell's tree RSS at most 1.1 times the floor's. Exits 1 when missed.

    bench/memory/run.sh [--runs 5]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import real_window  # noqa: E402  (bench/real_window.py; runs under Debian's python3)

GOAL_RATIO = 1.1


def tree_memory_kib(pid):
    """RSS, PSS and USS (private pages) of the tree below `pid`, in KiB."""
    total = {"rss": 0, "pss": 0, "uss": 0}
    for p in real_window.tree(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                fields = dict((line.split(":")[0], int(line.split()[1])) for line in f if line.split()[-1] == "kB")
        except OSError:
            continue
        total["rss"] += fields.get("Rss", 0)
        total["pss"] += fields.get("Pss", 0)
        total["uss"] += fields.get("Private_Clean", 0) + fields.get("Private_Dirty", 0)
    return total


def settled_memory(pid, limit=30.0):
    """The tree's memory once four samples half a second apart have an RSS within 1 %."""
    samples = []
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        samples.append(tree_memory_kib(pid))
        last = [s["rss"] for s in samples[-4:]]
        if len(last) == 4 and max(last) - min(last) <= 0.01 * max(last):
            break
        time.sleep(0.5)
    return {k: statistics.mean(s[k] for s in samples[-4:]) for k in samples[-1]}


def one_run(session, argv, title, env):
    proc = subprocess.Popen(argv, env=session.env(**env), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        start = time.monotonic()
        while not real_window.painted(session, title):
            if time.monotonic() - start > 60:
                raise RuntimeError(f"{argv[0]} never painted")
            time.sleep(0.05)
        return settled_memory(proc.pid), len(real_window.tree(proc.pid))
    finally:
        real_window.end_tree(proc)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--shell", default=real_window.SHELL)
    parser.add_argument("--dist", default=os.path.join(real_window.ROOT, "dist"))
    args = parser.parse_args()

    tmp = tempfile.mkdtemp(prefix="corvane-bench-")
    floor = real_window.build_floor(real_window.FLOOR, tmp)
    session = real_window.Session("bench")
    try:
        shell, base = [], []
        for _ in range(args.runs):
            mem, n = one_run(session, [os.path.abspath(args.shell)], "Corvane", {"SHELL_SKIP_SIDECAR": "1"})
            shell.append(mem)
            mem, m = one_run(session, [floor, os.path.abspath(args.dist)], "Floor", {})
            base.append(mem)

        def median(runs, key):
            return statistics.median(r[key] for r in runs) / 1024

        for name, runs, count in (("shell", shell, n), ("floor", base, m)):
            print(f"{name} tree ({count} processes), median of {args.runs} runs: RSS {median(runs, 'rss'):.1f} MiB, "
                  f"PSS {median(runs, 'pss'):.1f} MiB, USS {median(runs, 'uss'):.1f} MiB")
        met = real_window.judge("shell / floor tree RSS", median(shell, "rss") / median(base, "rss"), GOAL_RATIO, "x")
    finally:
        session.close()
    sys.exit(0 if met else 1)


if __name__ == "__main__":
    main()
