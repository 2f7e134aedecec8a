#!/usr/bin/env python3
"""Time from process start to the first painted main window, resident memory after start, and
the preview against a bare Qt program.

Runs the launcher offscreen on the demo .dat, several times, each in a private home folder:
the time runs from just before the process is started to the log line the main window writes
when it is first painted; the memory is the resident set (VmRSS) one second later. Then times
`qorlauncher --preview` of the demo against bare_window, a Qt program that shows and saves one
window of the same size (whole processes, median of the runs).

    benchmarks/window_startup.py [--build build] [--runs 7]

Aims: first paint under 60 ms, under 60 MiB, the preview within 2 times the bare program.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

AIM_MS = 60
AIM_MIB = 60
AIM_PREVIEW_RATIO = 2.0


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


def timed_ms(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    return (time.perf_counter() - start) * 1000


def png_size(path):
    with open(path, "rb") as png:
        header = png.read(24)
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the build folder (default: build)")
    parser.add_argument("--runs", type=int, default=7)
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
        preview_png = os.path.join(work, "preview.png")
        preview_command = [launcher, "--preview", preview_png, "--dat", dat]
        timed_ms(preview_command)
        width, height = png_size(preview_png)
        bare_command = [os.path.join(build, "benchmarks", "bare_window"),
                        os.path.join(work, "bare.png"), str(width), str(height)]
        timed_ms(bare_command)
        previews, bares = [], []
        for _ in range(args.runs):
            previews.append(timed_ms(preview_command))
            bares.append(timed_ms(bare_command))
    print(f"first painted main window: median {statistics.median(times):.0f} ms "
          f"(min {min(times):.0f}, max {max(times):.0f}; aim < {AIM_MS} ms)")
    print(f"resident memory after start: median {statistics.median(memory):.1f} MiB "
          f"(min {min(memory):.1f}, max {max(memory):.1f}; aim < {AIM_MIB} MiB)")
    ratio = statistics.median(previews) / statistics.median(bares)
    print(f"preview of the demo: median {statistics.median(previews):.0f} ms, bare Qt window "
          f"{width}x{height}: median {statistics.median(bares):.0f} ms, ratio {ratio:.2f} "
          f"(aim <= {AIM_PREVIEW_RATIO})")
    met = (statistics.median(times) < AIM_MS and statistics.median(memory) < AIM_MIB and
           ratio <= AIM_PREVIEW_RATIO)
    print("every aim met" if met else "an aim is missed")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
