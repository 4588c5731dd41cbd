#!/usr/bin/env python3
"""Start-up benchmark: wall time from process start to the main window's
first paint (offscreen), and peak memory, for the program and for a bare Qt
window holding the same standard widgets (one per control of the design), alternating runs in one session.
Both run on the one CPU this runner is on (so neither gains from the other
CPU, nor pays for a wake-up across CPUs), taking turns which goes first.
Last line: ratio wall=W memory=M (program / bare, medians)."""
import os
import statistics
import subprocess
import sys
import time

build = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 31
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
cpu = min(os.sched_getaffinity(0))
os.sched_setaffinity(0, {cpu})  # the programs started from here inherit it


def run(cmd):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    line = proc.stdout.readline()
    wall = time.perf_counter() - start
    proc.wait(timeout=30)
    fields = dict(item.split("=") for item in line.split()[1:])
    return wall, int(fields["maxrss_kb"]), fields.get("widgets", "")


program = [os.path.join(build, "startup_quillmark")]
_, _, widgets = run(program)  # warm-up; also creates the demo game
bare = [os.path.join(build, "startup_bare"), widgets]
count = len(widgets.split(",")) if widgets else 0
run(bare)
walls = {"quillmark": [], "bare": []}
mems = {"quillmark": [], "bare": []}
for i in range(runs):
    order = (("quillmark", program), ("bare", bare))
    for name, cmd in order if i % 2 == 0 else reversed(order):
        wall, mem, _ = run(cmd)
        walls[name].append(wall)
        mems[name].append(mem)
for name in ("quillmark", "bare"):
    print(f"{name:10s} wall median {statistics.median(walls[name]) * 1000:7.1f} ms   "
          f"peak memory median {statistics.median(mems[name]) / 1024:6.1f} MiB   ({count} controls, CPU {cpu})")
wall_ratio = statistics.median(walls["quillmark"]) / statistics.median(walls["bare"])
mem_ratio = statistics.median(mems["quillmark"]) / statistics.median(mems["bare"])
print(f"ratio wall={wall_ratio:.2f} memory={mem_ratio:.2f}")
