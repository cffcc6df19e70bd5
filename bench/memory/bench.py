#!/usr/bin/python3
"""Memory of the whole process tree with the interface shown.

Runs the built shell (no backend) and a minimal GTK 3 + WebKitGTK program
that shows the same built interface (bench/memory/floor.c) alternately under
one Xvfb display with a private session bus. Once a window has painted, the
proportional set size (PSS) of the program and every process below it (the
web view's web and network processes) is sampled until it settles. Prints
medians and the ratio.

    bench/memory/bench.py [--runs 5] [--shell build/corvane] [--dist dist]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "shell", "tests", "gui"))
sys.path.insert(0, os.path.join(ROOT, "bench", "startup"))
from harness import Session  # noqa: E402
from bench import painted  # noqa: E402  (bench/startup/bench.py)


def build_floor(out_dir):
    exe = os.path.join(out_dir, "floor")
    flags = subprocess.check_output(["pkg-config", "--cflags", "--libs", "gtk+-3.0", "webkit2gtk-4.1"]).decode().split()
    subprocess.check_call(["cc", "-O2", "-o", exe, os.path.join(HERE, "floor.c")] + flags)
    return exe


def tree(pid):
    """`pid` and every process below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            continue
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def pss_kib(pid):
    total = 0
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
                        break
        except OSError:
            continue
    return total


def settled_pss(pid, limit=30.0):
    """PSS once four samples half a second apart lie within 1 %."""
    samples = []
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        samples.append(pss_kib(pid))
        last = samples[-4:]
        if len(last) == 4 and max(last) - min(last) <= 0.01 * max(last):
            return statistics.mean(last)
        time.sleep(0.5)
    return samples[-1]


def one_run(session, argv, title, env):
    proc = subprocess.Popen(argv, env=session.env(**env), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        start = time.monotonic()
        while not painted(session, title):
            if time.monotonic() - start > 60:
                raise RuntimeError(f"{argv[0]} never painted")
            time.sleep(0.05)
        return settled_pss(proc.pid), len(tree(proc.pid))
    finally:
        proc.kill()
        proc.wait()
        time.sleep(0.5)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--shell", default=os.path.join(ROOT, "build", "corvane"))
    parser.add_argument("--dist", default=os.path.join(ROOT, "dist"))
    args = parser.parse_args()

    tmp = tempfile.mkdtemp(prefix="corvane-bench-")
    floor = build_floor(tmp)
    session = Session("bench")
    try:
        shell, base = [], []
        for _ in range(args.runs):
            kib, n = one_run(session, [os.path.abspath(args.shell)], "Corvane", {"SHELL_SKIP_SIDECAR": "1"})
            shell.append(kib)
            kib, m = one_run(session, [floor, os.path.abspath(args.dist)], "Floor", {})
            base.append(kib)
        s, f = statistics.median(shell), statistics.median(base)
        print(f"shell tree PSS: median {s / 1024:.1f} MiB over {args.runs} runs ({n} processes)")
        print(f"floor tree PSS: median {f / 1024:.1f} MiB over {args.runs} runs ({m} processes)")
        print(f"ratio: {s / f:.2f} (goal <= 1.2)")
    finally:
        session.close()


if __name__ == "__main__":
    main()
