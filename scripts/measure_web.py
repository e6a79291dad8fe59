"""Figures of the browser build beside the desktop build:
python3 measure_web.py --site build/web/site [--desktop build/web-host/bin/cardgame] [--runs 5]

- the transfer size of the page's files, raw and gzipped;
- from navigation to the first frame in headless Chromium (360x640 at ratio 2), fresh profile each
  run, median; the desktop program's own "First frame drawn" time under Xvfb beside it;
- a busy round's frames on a 720x1280 canvas while the computer plays the player's seat too (F9),
  with WebGL, the default: median, 95th percentile and the slowest, in ms;
- the tab's memory at the table: the wasm memory and the JS heap in use.
"""
import argparse
import gzip
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "tests", "web"))
import web_serve  # noqa: E402
import browser_test  # noqa: E402

from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402


def sizes(site):
    rows, raw_total, gz_total = [], 0, 0
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        if not os.path.isfile(path):
            continue
        data = open(path, "rb").read()
        gz = len(gzip.compress(data, 9))
        rows.append((name, len(data), gz))
        raw_total += len(data)
        gz_total += gz
    return rows, raw_total, gz_total


def start_game(phone):
    phone.wait_shown(text="Accept")
    phone.tap_until(lambda: not phone.shown(text="Accept"), "consent", text="Accept")
    phone.tap_until(lambda: phone.screen() == 2, "new game", "newGameButton")
    phone.tap_until(lambda: phone.screen() == 1, "table", "playButton")
    phone.wait_shown("tutorialSkip")
    phone.tap_until(lambda: not phone.shown("tutorialSkip"), "tips", "tutorialSkip")


def busy_frames(url_for, renderer, seconds):
    phone = browser_test.Phone(360, 640, 2)
    try:
        phone.open(url_for(renderer))
        start_game(phone)
        browser_test.settle(phone)
        # The computer plays the player's seat as well: a round that never waits for a touch.
        ActionChains(phone.driver).send_keys(Keys.F9).perform()
        time.sleep(2)
        phone.driver.execute_script("return window.cardgameFrameTimes()")
        end = time.time() + seconds
        times = []
        while time.time() < end:
            time.sleep(1)
            # The interstitial between turns is closed as a player would.
            close = phone.shown("adClose")
            if close:
                phone.tap(close[0])
            times += phone.driver.execute_script("return window.cardgameFrameTimes()")
        memory = phone.driver.execute_script(
            "return {wasm: Module.HEAP8.buffer.byteLength}")
        heap = phone.driver.execute_cdp_cmd("Runtime.getHeapUsage", {})
        log = "\n".join(e["message"] for e in phone.collect_console())
        used = re.search(r"Renderer (\w+)", log)
        return times, memory["wasm"], heap["usedSize"], used.group(1) if used else "?"
    finally:
        phone.close()


def first_frames(url, runs):
    out = []
    for _ in range(runs):
        phone = browser_test.Phone(360, 640, 2)
        try:
            phone.open(url)
            out.append(phone.driver.execute_script("return window.cardgameReadyAt"))
        finally:
            phone.close()
    return out


def desktop_first_frames(program, runs):
    if not program or not shutil.which("xvfb-run"):
        return []
    out = []
    for _ in range(runs):
        prefs = tempfile.mkdtemp()
        try:
            process = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1280x1400x24", program, "--prefs-dir", prefs,
                                        "--size", "720x1280", "--no-sound"], stdout=subprocess.PIPE,
                                       stderr=subprocess.STDOUT, text=True)
            end = time.time() + 20
            for line in process.stdout:
                found = re.search(r"First frame drawn (\d+) ms after the start", line)
                if found:
                    out.append(float(found.group(1)))
                    break
                if time.time() > end:
                    break
            process.terminate()
            process.wait(10)
        finally:
            shutil.rmtree(prefs, ignore_errors=True)
    return out


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))] if values else float("nan")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--desktop", default="")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=15)
    options = parser.parse_args()

    rows, raw_total, gz_total = sizes(options.site)
    print("Transfer size (bytes, raw and gzip -9):")
    for name, raw, gz in rows:
        print(f"  {name:24} {raw:>10,} {gz:>10,}")
    print(f"  {'all':24} {raw_total:>10,} {gz_total:>10,}  ({gz_total / 1e6:.2f} MB gzipped)")

    servers = {}

    def url_for(renderer):
        if renderer not in servers:
            config = "self.cardgameConfig = " + json.dumps({"leaderboardUrl": "", "renderer": renderer}) + ";\n"
            servers[renderer] = web_serve.serve(options.site, 0, config_text=config)
        return f"http://127.0.0.1:{servers[renderer].server_address[1]}/"

    web = first_frames(url_for(""), options.runs)
    print(f"Navigation to the first frame, headless Chromium, 360x640 at 2: median {statistics.median(web):.0f} ms "
          f"(runs: {', '.join(f'{v:.0f}' for v in web)})")
    desk = desktop_first_frames(options.desktop, options.runs)
    if desk:
        print(f"Desktop start to the first frame, Xvfb, 720x1280: median {statistics.median(desk):.0f} ms "
              f"(runs: {', '.join(f'{v:.0f}' for v in desk)})")
    # SDL's software renderer in a browser draws at the page's pixels, not the device's (its window
    # surface has no pixel ratio): blurred on a phone, so WebGL is the default and the one measured.
    for renderer in [""]:
        times, wasm, heap, used = busy_frames(url_for, renderer, options.seconds)
        label = renderer or "default"
        print(f"Busy round on 720x1280, renderer {label} ({used}): {len(times)} frames drawn, median "
              f"{statistics.median(times) if times else float('nan'):.2f} ms, 95th percentile {percentile(times, 95):.2f} ms, "
              f"slowest {max(times) if times else float('nan'):.2f} ms; memory at the table: wasm {wasm / 2**20:.1f} MB, "
              f"JS heap {heap / 2**20:.1f} MB, together {(wasm + heap) / 2**20:.1f} MB")
    for server in servers.values():
        server.shutdown()


if __name__ == "__main__":
    main()
