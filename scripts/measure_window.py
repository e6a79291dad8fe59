#!/usr/bin/env python3
"""Starts the game and a bare SDL window side by side under Xvfb and prints, as medians of several
interleaved starts: the time from exec to the window being mapped (seen by an X client watching the
root window) and to the first frame (the program's own log line, read as it arrives), the resident
memory, threads and CPU used of the menu 3 s after the start (with the consent notice, and with it answered before), the CPU used over 5 s of the idle menu, and the
CPU used over 10 s while the computer player plays the human seat in a real window.

    measure_window.py GAME BARE [--runs N] [--only-game] [--display :N]
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

TICK = os.sysconf("SC_CLK_TCK")


def proc_cpu_ms(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are the 14th and 15th fields; the text after the name starts with the 3rd.
    return (int(fields[11]) + int(fields[12])) * 1000.0 / TICK


def proc_status(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


class MapWatcher:
    """Timestamps the MapNotify events of top-level windows, as xev prints them."""

    def __init__(self, display):
        env = dict(os.environ, DISPLAY=display)
        self.proc = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"], env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.maps = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            if line.startswith("MapNotify"):
                with self.lock:
                    self.maps.append(time.monotonic())

    def first_after(self, t0, timeout=10.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            with self.lock:
                later = [t for t in self.maps if t >= t0]
            if later:
                return later[0]
            time.sleep(0.002)
        return None

    def stop(self):
        self.proc.kill()


def start(argv, display, watcher):
    env = dict(os.environ, DISPLAY=display)
    env.pop("WAYLAND_DISPLAY", None)
    lines = []
    t0 = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, bufsize=1)

    def read():
        for line in proc.stderr:
            lines.append((time.monotonic(), line.rstrip("\n")))

    threading.Thread(target=read, daemon=True).start()
    return proc, t0, lines


def wait_line(lines, needle, timeout=15.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        for t, text in list(lines):
            if needle in text:
                return t
        time.sleep(0.002)
    return None


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def measure_start(argv, display, watcher):
    proc, t0, lines = start(argv, display, watcher)
    mapped = watcher.first_after(t0)
    first = wait_line(lines, "First frame drawn")
    time.sleep(max(0.0, t0 + 3.0 - time.monotonic()))
    c_start = proc_cpu_ms(proc.pid)
    row = {
        "cpu3": c_start,
        "mapped": (mapped - t0) * 1000 if mapped else float("nan"),
        "first": (first - t0) * 1000 if first else float("nan"),
        "rss": proc_status(proc.pid, "VmRSS") / 1024.0,
        "threads": proc_status(proc.pid, "Threads"),
    }
    c0 = proc_cpu_ms(proc.pid)
    time.sleep(5.0)
    row["idle"] = (proc_cpu_ms(proc.pid) - c0) / 5000.0 * 100
    stop(proc)
    return row


def measure_play(game, display, watcher, renderer):
    prefs = tempfile.mkdtemp()
    # The table alone: no first-game tips over it.
    with open(os.path.join(prefs, "prefs.json"), "w") as f:
        json.dump({"tutorial_tips_shown": {"int": 1}}, f)
    script = os.path.join(prefs, "autoplay.script")
    with open(script, "w") as f:
        f.write("wait 1.5\nkey f9\n")
    argv = [game, "--prefs-dir", prefs, "--no-ads", "--no-sound", "--size", "1280x720", "--screen", "1",
            "--script", script]
    if renderer:
        argv += ["--renderer", renderer]
    proc, t0, lines = start(argv, display, watcher)
    time.sleep(4.0)
    c0 = proc_cpu_ms(proc.pid)
    time.sleep(10.0)
    cpu = (proc_cpu_ms(proc.pid) - c0) / 10000.0 * 100
    stop(proc)
    shutil.rmtree(prefs, ignore_errors=True)
    return cpu


def median(rows, key):
    values = [r[key] for r in rows if r[key] == r[key]]
    return statistics.median(values) if values else float("nan")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("game")
    ap.add_argument("bare")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--display", default=":%d" % (90 + os.getpid() % 100))
    args = ap.parse_args()

    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    watcher = MapWatcher(args.display)
    time.sleep(0.5)
    try:
        # The menu opens with the consent notice growing in, unless it was answered before.
        answered = {"xol.user_consent_1": {"int": 1}}
        variants = [
            ("game, default renderer", "game", None, {}),
            ("game, --renderer software", "game", "software", {}),
            ("game, notice answered", "game", "software", answered),
            ("bare SDL, default renderer", "bare", None, {}),
            ("bare SDL, software", "bare", "software", {}),
        ]
        rows = {name: [] for name, _, _, _ in variants}
        for _ in range(args.runs):
            for name, kind, renderer, stored in variants:
                if kind == "game":
                    prefs = tempfile.mkdtemp()
                    with open(os.path.join(prefs, "prefs.json"), "w") as f:
                        json.dump(stored, f)
                    argv = [args.game, "--prefs-dir", prefs]
                else:
                    prefs = None
                    argv = [args.bare]
                if renderer:
                    argv += ["--renderer", renderer]
                rows[name].append(measure_start(argv, args.display, watcher))
                if prefs:
                    shutil.rmtree(prefs, ignore_errors=True)
        play = {}
        for name, kind, renderer, stored in variants:
            if kind == "game" and not stored:
                play[name] = statistics.median(measure_play(args.game, args.display, watcher, renderer)
                                               for _ in range(max(1, args.runs // 2)))
        print(f"medians of {args.runs} starts each, interleaved, under Xvfb")
        print(f"{'':28} {'mapped ms':>10} {'1st frame ms':>13} {'CPU 3 s ms':>11} {'RSS MB':>8} {'threads':>8} {'idle %':>7} {'play %':>7}")
        for name, _, _, _ in variants:
            r = rows[name]
            p = play.get(name)
            print(f"{name:28} {median(r, 'mapped'):10.1f} {median(r, 'first'):13.1f} {median(r, 'cpu3'):11.0f} {median(r, 'rss'):8.1f} "
                  f"{median(r, 'threads'):8.0f} {median(r, 'idle'):7.2f} {('%7.1f' % p) if p is not None else '      -'}")
    finally:
        watcher.stop()
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
