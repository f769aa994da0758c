#!/usr/bin/env python3
"""Time and processor use from process start to the main window shown and settled, for two builds
of the program, run alternately on one X server of their own.

    startup_bench.py --build NAME=BUILD_DIR [--build NAME=BUILD_DIR]... [--reps N] [--warm-only]
                     [--radio ADDRESS:PORT [--simradio PROGRAM]]

Each repetition starts every build fresh (an empty configuration folder) and warm (the folder a
fresh run of the same build left when it was closed), in turn, so machine load falls on all of
them alike. With --radio, a simulated radio serves that address and each repetition adds an "on"
start: the warm folder set to that radio with the radio switched on at start.

The main window counts as shown once a viewable top-level window whose name starts with
"Vantrel2 " is mapped (the splash screen is named "Vantrel2" alone). It counts as settled at its
first frame through OpenGL (a buffer swap; the panorama and the waterfall drawn), and, in the "on"
start, at the first waterfall row uploaded. Both are counted by bench/runtime/gl-counts.c,
preloaded. CPU is the process's utime + stime (all threads, /proc) at each of those moments.
Prints each run, then the median per build and case and, for every build after the first, its
ratio to the first.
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
HERE = os.path.dirname(os.path.abspath(__file__))
TICK = os.sysconf("SC_CLK_TCK")
CASES = ("fresh", "warm", "on")
FIGURES = ("shown s", "shown cpu", "settled s", "settled cpu")


def build_gl_counts(work):
    lib = os.path.join(work, "gl-counts.so")
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", lib, os.path.join(HERE, "..", "runtime", "gl-counts.c"),
                    "-ldl"], check=True)
    return lib


def cpu_seconds(pid):
    """utime + stime of every thread of the process so far, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / TICK


def gl_counts(path):
    """Frames and waterfall rows shown so far (gl-counts.c's first and third counters)."""
    try:
        with open(path, "rb") as f:
            data = f.read(24)
    except OSError:
        return 0, 0
    if len(data) < 24:
        return 0, 0
    return int.from_bytes(data[0:8], "little"), int.from_bytes(data[16:24], "little")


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


def run_once(program, home, display, timeout, keep_open_s, gl_lib, wait_row=False):
    """Seconds and CPU seconds to the main window shown and settled (a dict of FIGURES, None
    where the moment never came); closes the program with SIGTERM (it saves its settings)."""
    # A runtime folder of its own: the single-instance lock lives there, and another instance of the
    # program for the same user would otherwise make every run stop at its question.
    runtime = tempfile.mkdtemp(prefix="runtime.", dir=os.path.dirname(home))
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), DISPLAY=display,
               XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_RUNTIME_DIR=runtime, VTR_GL_COUNTS=os.path.join(runtime, "gl-counts"),
               LD_PRELOAD=" ".join(filter(None, [os.environ.get("LD_PRELOAD"), gl_lib])))
    env.pop("QT_QPA_PLATFORM", None)
    t0 = time.monotonic()
    proc = subprocess.Popen([program], env=env, cwd=home, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    result = dict.fromkeys(FIGURES)
    while time.monotonic() - t0 < timeout and proc.poll() is None:
        if result["shown s"] is None and main_window_shown(display):
            result["shown cpu"] = cpu_seconds(proc.pid)
            result["shown s"] = time.monotonic() - t0
        if result["shown s"] is not None:
            frames, rows = gl_counts(env["VTR_GL_COUNTS"])
            if frames > 0 and (rows > 0 or not wait_row):
                result["settled cpu"] = cpu_seconds(proc.pid)
                result["settled s"] = time.monotonic() - t0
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
    return result


def switch_on_at_start(home, address, port):
    """Sets the configuration a closed run left (its options.ini.back, which the program reads when
    options.ini is missing) to the given radio, switched on at start."""
    for root, _, files in os.walk(os.path.join(home, ".config")):
        if "options.ini.back" not in files:
            continue
        with open(os.path.join(root, "options.ini.back")) as f:
            lines = f.read().split("\n")
        wanted = {"Marlet2\\ip_addr": address, "Marlet2\\port": port, "Options\\Panorama\\AutostartDevice": "true"}
        for i, line in enumerate(lines):
            key = line.split("=", 1)[0]
            if key in wanted:
                lines[i] = f"{key}={wanted.pop(key)}"
        if wanted:
            raise RuntimeError(f"{root}/options.ini.back: no {', '.join(wanted)}")
        with open(os.path.join(root, "options.ini"), "w") as f:
            f.write("\n".join(lines))
        for stale in ("options.ini.back", "options.ini.back.md5"):
            os.remove(os.path.join(root, stale))
        return
    raise RuntimeError(f"no options.ini.back under {home}")


def show(value):
    return "-" if value is None else f"{value:.3f}"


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
    parser.add_argument("--radio", metavar="ADDRESS:PORT",
                        help="add a start with the radio switched on, against a simulated radio served there")
    parser.add_argument("--simradio", help="the vtr-simradio to serve (default: beside the first build's bin/)")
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
    gl_lib = build_gl_counts(work)
    sim = None
    if args.radio:
        address, _, port = args.radio.rpartition(":")
        simradio = args.simradio or os.path.join(os.path.dirname(os.path.dirname(builds[0][1])), "tools", "vtr-simradio")
        sim = subprocess.Popen([simradio, "--address", address, "--port", port, "--carrier", "7074000,-80",
                                "--noise", "-100"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        if sim.poll() is not None:
            sys.exit(f"the simulated radio did not start ({args.radio} taken?)")
    xvfb, display = start_xvfb()
    cases = [c for c in CASES if (c != "fresh" or not args.warm_only) and (c != "on" or args.radio)]
    results = {(name, case): [] for name, _ in builds for case in cases}

    def record(rep, name, case, result):
        if case in cases:
            results[(name, case)].append(result)
            print(f"rep {rep} {name} {case}  " + "  ".join(f"{k} {show(result[k])}" for k in FIGURES), flush=True)

    try:
        for rep in range(args.reps):
            for name, program in builds:
                fresh = os.path.join(work, f"{name}-{rep}-fresh")
                os.makedirs(fresh)
                record(rep, name, "fresh", run_once(program, fresh, display, args.timeout, args.settle, gl_lib))
                warm = os.path.join(work, f"{name}-{rep}-warm")
                shutil.copytree(fresh, warm, symlinks=True)
                record(rep, name, "warm", run_once(program, warm, display, args.timeout, 1.0, gl_lib))
                if args.radio:
                    on = os.path.join(work, f"{name}-{rep}-on")
                    shutil.copytree(fresh, on, symlinks=True)
                    switch_on_at_start(on, address, port)
                    record(rep, name, "on", run_once(program, on, display, args.timeout, 1.0, gl_lib, wait_row=True))
                    shutil.rmtree(on, ignore_errors=True)
                shutil.rmtree(fresh, ignore_errors=True)
                shutil.rmtree(warm, ignore_errors=True)
    finally:
        xvfb.terminate()
        xvfb.wait()
        if sim:
            sim.terminate()
            sim.wait()
        shutil.rmtree(work, ignore_errors=True)

    first = builds[0][0]
    for case in cases:
        for figure in FIGURES:
            base = None
            for name, _ in builds:
                values = [r[figure] for r in results[(name, case)] if r[figure] is not None]
                if not values:
                    print(f"{case:5} {figure:11} {name:10} never within {args.timeout} s")
                    continue
                median = statistics.median(values)
                line = (f"{case:5} {figure:11} {name:10} median {median:7.3f}  (n={len(values)}, "
                        f"min {min(values):.3f}, max {max(values):.3f})")
                if name == first:
                    base = median
                elif base:
                    line += f"  ratio to {first} {median / base:.3f}"
                print(line)


if __name__ == "__main__":
    main()
