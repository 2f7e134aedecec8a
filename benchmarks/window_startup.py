#!/usr/bin/env python3
"""Time from process start to the first painted main window, and resident memory after start.

Runs the launcher offscreen on the demo .dat, several times, each in a private home folder:
the time runs from just before the process is started to the log line the main window writes
when it is first painted; the memory is the resident set (VmRSS) one second later.

    benchmarks/window_startup.py [--build build] [--runs 10]

Aims: under 400 ms and under 80 MiB.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

AIM_MS = 400
AIM_MIB = 80


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def one_run(launcher, dat, folder):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=folder,
               XDG_DATA_HOME=os.path.join(folder, "data"),
               XDG_CONFIG_HOME=os.path.join(folder, "config"),
               XDG_RUNTIME_DIR=folder)
    start = time.perf_counter()
    process = subprocess.Popen([launcher, "--dat", dat], stderr=subprocess.PIPE, env=env,
                               cwd=folder)
    try:
        for raw in process.stderr:
            if b"main window painted" in raw:
                painted_ms = (time.perf_counter() - start) * 1000
                break
        else:
            raise RuntimeError("the launcher ended before painting its window")
        time.sleep(1.0)
        return painted_ms, resident_mib(process.pid)
    finally:
        process.terminate()
        process.wait(10)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the build folder (default: build)")
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.join(root, args.build) if not os.path.isabs(args.build) else args.build
    launcher = os.path.join(build, "bin", "qorlauncher")
    qorpack = os.path.join(build, "bin", "qorpack")
    with tempfile.TemporaryDirectory(prefix="window_startup-") as work:
        dat = os.path.join(work, "demo.dat")
        subprocess.run([qorpack, "dat", "build", os.path.join(root, "demo", "demo.json"), "-o",
                        dat], check=True)
        one_run(launcher, dat, tempfile.mkdtemp(dir=work))  # fonts and libraries into the cache
        times, memory = [], []
        for _ in range(args.runs):
            painted, resident = one_run(launcher, dat, tempfile.mkdtemp(dir=work))
            times.append(painted)
            memory.append(resident)
    print(f"first painted main window: median {statistics.median(times):.0f} ms "
          f"(min {min(times):.0f}, max {max(times):.0f}; aim < {AIM_MS} ms)")
    print(f"resident memory after start: median {statistics.median(memory):.1f} MiB "
          f"(min {min(memory):.1f}, max {max(memory):.1f}; aim < {AIM_MIB} MiB)")
    met = statistics.median(times) < AIM_MS and statistics.median(memory) < AIM_MIB
    print("both aims met" if met else "an aim is missed")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
