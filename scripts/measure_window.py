#!/usr/bin/env python3
"""Starts the game and a bare SDL window side by side under Xvfb and prints, as medians of several
interleaved starts: the time from exec to the window being mapped (seen by an X client watching the
root window) and to the first frame (the program's own log line, read as it arrives), the resident
memory, threads and CPU used of the menu 3 s after the start (with the consent notice, and with it answered before), the CPU used over 5 s of the idle menu, and the
CPU used over 10 s while the computer player plays the human seat in a real window; then the CPU
each screen uses at rest, and, where perf can count them, the instructions of the first 3 s and of
a second of play, which a loaded machine does not change as it changes times. The load average is
printed before and after, since the machine may be shared.

    measure_window.py GAME BARE [--before OLDGAME] [--runs N] [--display :N]

With --before, another build of the game (today's, say) is measured in the same interleaved runs.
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
    """CPU time of all the process's threads so far, to the nanosecond where the kernel keeps
    scheduler statistics, else in clock ticks."""
    total, found = 0, False
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    total += int(f.read().split()[0])
                    found = True
            except (OSError, ValueError, IndexError):
                pass
    except OSError:
        pass
    if found:
        return total / 1e6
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


def perf_works():
    try:
        out = subprocess.run(["perf", "stat", "-x,", "-e", "instructions:u", "true"], capture_output=True, text=True,
                             timeout=10)
    except (OSError, subprocess.TimeoutExpired):
        return False
    return out.returncode == 0 and "instructions" in out.stderr and "<not supported>" not in out.stderr


def count_instructions(pid, seconds):
    """Instructions the process runs in user space over the next seconds, or nan."""
    try:
        out = subprocess.run(["perf", "stat", "-x,", "-e", "instructions:u", "-p", str(pid), "--", "sleep", str(seconds)],
                             capture_output=True, text=True, timeout=seconds + 10)
        for line in out.stderr.splitlines():
            fields = line.split(",")
            if len(fields) > 2 and fields[2].startswith("instructions"):
                return float(fields[0])
    except (OSError, subprocess.TimeoutExpired, ValueError):
        pass
    return float("nan")


def measure_start(argv, display, watcher, count=False):
    if count:
        argv = ["perf", "stat", "-x,", "-e", "instructions:u", "-o", COUNT_FILE, "--"] + argv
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
    row["ins3"] = float("nan")
    if count:
        # perf runs the program as its child: the counts are of the whole run, the first 3 s
        # being all but the idle rest.
        try:
            with open(COUNT_FILE) as f:
                for line in f:
                    fields = line.split(",")
                    if len(fields) > 2 and fields[2].startswith("instructions"):
                        row["ins3"] = float(fields[0])
        except (OSError, ValueError):
            pass
    return row


def measure_rest(game, display, watcher, screen):
    """CPU milliseconds per second of one screen at rest, from 3 s after the start for 10 s."""
    prefs = tempfile.mkdtemp()
    with open(os.path.join(prefs, "prefs.json"), "w") as f:
        json.dump({"tutorial_tips_shown": {"int": 1}, "xol.user_consent_1": {"int": 1}}, f)
    proc, t0, lines = start([game, "--prefs-dir", prefs, "--screen", str(screen)], display, watcher)
    time.sleep(max(0.0, t0 + 3.0 - time.monotonic()))
    c0 = proc_cpu_ms(proc.pid)
    time.sleep(10.0)
    ms = (proc_cpu_ms(proc.pid) - c0) / 10.0
    stop(proc)
    shutil.rmtree(prefs, ignore_errors=True)
    return ms


def measure_play(game, display, watcher, renderer, count=False):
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
    c0, w0 = proc_cpu_ms(proc.pid), time.monotonic()
    if count:
        ins = count_instructions(proc.pid, 10) / 10
    else:
        ins = float("nan")
        time.sleep(10.0)
    cpu = (proc_cpu_ms(proc.pid) - c0) / ((time.monotonic() - w0) * 1000.0) * 100
    stop(proc)
    shutil.rmtree(prefs, ignore_errors=True)
    return cpu, ins


def median(rows, key):
    values = [r[key] for r in rows if r[key] == r[key]]
    return statistics.median(values) if values else float("nan")


SCREENS = [(0, "menu"), (1, "game"), (2, "new game"), (3, "statistics"), (4, "settings"), (5, "rules")]
COUNT_FILE = os.path.join(tempfile.gettempdir(), "measure-window-%d.count" % os.getpid())


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("game")
    ap.add_argument("bare")
    ap.add_argument("--before", help="another build of the game, measured in the same runs")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--display", default=":%d" % (90 + os.getpid() % 100))
    args = ap.parse_args()
    count = perf_works()
    games = [("game", args.game)] + ([("before", args.before)] if args.before else [])

    print(f"load average at the start: {load()} ({os.cpu_count()} cores)")
    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    watcher = MapWatcher(args.display)
    time.sleep(0.5)
    try:
        # The menu opens with the consent notice growing in, unless it was answered before.
        answered = {"xol.user_consent_1": {"int": 1}}
        variants = []
        for label, path in games:
            variants += [
                (f"{label}, default renderer", path, None, {}),
                (f"{label}, --renderer software", path, "software", {}),
                (f"{label}, notice answered", path, "software", answered),
            ]
        variants += [
            ("bare SDL, default renderer", None, None, {}),
            ("bare SDL, software", None, "software", {}),
        ]
        rows = {name: [] for name, _, _, _ in variants}
        for _ in range(args.runs):
            for name, path, renderer, stored in variants:
                if path:
                    prefs = tempfile.mkdtemp()
                    with open(os.path.join(prefs, "prefs.json"), "w") as f:
                        json.dump(stored, f)
                    argv = [path, "--prefs-dir", prefs]
                else:
                    prefs = None
                    argv = [args.bare]
                if renderer:
                    argv += ["--renderer", renderer]
                rows[name].append(measure_start(argv, args.display, watcher, count and renderer is None))
                if prefs:
                    shutil.rmtree(prefs, ignore_errors=True)
        play, play_ins = {}, {}
        for _ in range(max(1, args.runs // 2)):
            for name, path, renderer, stored in variants:
                if path and not stored:
                    cpu, ins = measure_play(path, args.display, watcher, renderer, count)
                    play.setdefault(name, []).append(cpu)
                    play_ins.setdefault(name, []).append(ins)
        rest = {}
        for _ in range(max(1, args.runs // 2)):
            for number, _ in SCREENS:
                for label, path in games:
                    rest.setdefault((label, number), []).append(measure_rest(path, args.display, watcher, number))

        def med(values):
            values = [v for v in values if v == v]
            return statistics.median(values) if values else float("nan")

        print(f"medians of {args.runs} starts each, interleaved, under Xvfb")
        print(f"{'':30} {'mapped ms':>10} {'1st frame ms':>13} {'CPU 3 s ms':>11} {'RSS MB':>8} {'threads':>8} "
              f"{'idle %':>7} {'play %':>7}")
        for name, _, _, _ in variants:
            r = rows[name]
            p = play.get(name)
            print(f"{name:30} {median(r, 'mapped'):10.1f} {median(r, 'first'):13.1f} {median(r, 'cpu3'):11.0f} "
                  f"{median(r, 'rss'):8.1f} {median(r, 'threads'):8.0f} {median(r, 'idle'):7.2f} "
                  f"{('%7.1f' % med(p)) if p else '      -'}")
        if count:
            print("instructions (user space, millions): the first 3 s of a start with the default renderer; a "
                  "second of play")
            for name, _, renderer, stored in variants:
                if renderer is None:
                    ins = play_ins.get(name)
                    print(f"{name:30} {median(rows[name], 'ins3') / 1e6:10.1f} "
                          f"{(('%10.1f' % (med(ins) / 1e6)) if ins else '         -')}")
        print(f"CPU at rest, ms per second (notice answered, no tips; medians of {max(1, args.runs // 2)})")
        print(f"{'':30} " + " ".join(f"{label:>10}" for _, label in SCREENS))
        for label, _ in games:
            print(f"{label:30} " + " ".join(f"{med(rest[(label, n)]):10.2f}" for n, _ in SCREENS))
    finally:
        watcher.stop()
        xvfb.terminate()
        xvfb.wait()
        if os.path.exists(COUNT_FILE):
            os.remove(COUNT_FILE)
        print(f"load average at the end: {load()}")


if __name__ == "__main__":
    sys.exit(main())
