#!/usr/bin/env python3
"""Time from process start to the main window shown, for two builds of the program, run
alternately on one X server of their own.

    startup_bench.py --build NAME=BUILD_DIR [--build NAME=BUILD_DIR]... [--reps N] [--warm-only]

Each repetition starts every build fresh (an empty configuration folder) and warm (the folder a
fresh run of the same build left when it was closed), in turn, so machine load falls on all of
them alike. The main window counts as shown once a viewable top-level window whose name starts
with "Vantrel2 " is mapped (the splash screen is named "Vantrel2" alone). Prints each run, then
the median per build and case and, for every build after the first, its ratio to the first.
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

POLL_S = 0.02


def start_xvfb():
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_fd)
    return xvfb, ":" + number.decode().strip()


def main_window_shown(display):
    env = dict(os.environ, DISPLAY=display)
    tree = subprocess.run(["xwininfo", "-root", "-children"], env=env, capture_output=True, text=True).stdout
    for wid in re.findall(r'^\s+(0x[0-9a-f]+) "Vantrel2 ', tree, re.M):
        info = subprocess.run(["xwininfo", "-id", wid], env=env, capture_output=True, text=True).stdout
        if "Map State: IsViewable" in info:
            return True
    return False


def run_once(program, home, display, timeout, keep_open_s):
    """Seconds to the main window; closes the program with SIGTERM (it saves its settings)."""
    # A runtime folder of its own: the single-instance lock lives there, and another instance of the
    # program for the same user would otherwise make every run stop at its question.
    runtime = tempfile.mkdtemp(prefix="runtime.", dir=os.path.dirname(home))
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), DISPLAY=display,
               XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_RUNTIME_DIR=runtime)
    env.pop("QT_QPA_PLATFORM", None)
    t0 = time.monotonic()
    proc = subprocess.Popen([program], env=env, cwd=home, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shown = None
    while time.monotonic() - t0 < timeout and proc.poll() is None:
        if main_window_shown(display):
            shown = time.monotonic() - t0
            break
        time.sleep(POLL_S)
    time.sleep(keep_open_s)  # lets a fresh run finish what it keeps for the next start
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(60)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    shutil.rmtree(runtime, ignore_errors=True)
    return shown


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append", required=True,
                        help="NAME=BUILD_DIR (program in BUILD_DIR/bin) or NAME=PROGRAM")
    parser.add_argument("--reps", type=int, default=5)
    parser.add_argument("--warm-only", action="store_true",
                        help="time warm starts only (each build still makes its folder with a fresh run)")
    parser.add_argument("--timeout", type=float, default=120.0)
    parser.add_argument("--settle", type=float, default=15.0,
                        help="seconds a fresh run stays open before it is closed (background work)")
    args = parser.parse_args()

    builds = []
    for spec in args.build:
        name, _, folder = spec.partition("=")
        folder = os.path.abspath(folder)
        program = folder if os.path.isfile(folder) else os.path.join(folder, "bin", "Vantrel2")
        if not os.access(program, os.X_OK):
            sys.exit(f"no program at {program}")
        builds.append((name, program))

    work = tempfile.mkdtemp(prefix="startup-bench.")
    xvfb, display = start_xvfb()
    results = {(name, case): [] for name, _ in builds for case in ("fresh", "warm")}
    try:
        for rep in range(args.reps):
            for name, program in builds:
                fresh = os.path.join(work, f"{name}-{rep}-fresh")
                os.makedirs(fresh)
                t = run_once(program, fresh, display, args.timeout, args.settle)
                if not args.warm_only:
                    results[(name, "fresh")].append(t)
                    print(f"rep {rep} {name} fresh {t if t is None else round(t, 3)} s", flush=True)
                warm = os.path.join(work, f"{name}-{rep}-warm")
                shutil.copytree(fresh, warm, symlinks=True)
                t = run_once(program, warm, display, args.timeout, 1.0)
                results[(name, "warm")].append(t)
                print(f"rep {rep} {name} warm {t if t is None else round(t, 3)} s", flush=True)
                shutil.rmtree(fresh, ignore_errors=True)
                shutil.rmtree(warm, ignore_errors=True)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    first = builds[0][0]
    for case in ("fresh", "warm"):
        base = None
        for name, _ in builds:
            times = [t for t in results[(name, case)] if t is not None]
            if case == "fresh" and args.warm_only:
                continue
            if not times:
                print(f"{case:5} {name:10} no main window within {args.timeout} s")
                continue
            median = statistics.median(times)
            line = f"{case:5} {name:10} median {median:7.3f} s  (n={len(times)}, min {min(times):.3f}, max {max(times):.3f})"
            if name == first:
                base = median
            elif base:
                line += f"  ratio to {first} {median / base:.3f}"
            print(line)


if __name__ == "__main__":
    main()
