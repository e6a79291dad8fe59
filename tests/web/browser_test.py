"""The browser build in Debian's headless Chromium, driven by touch like a phone.

On a 360x640 CSS-pixel screen at device pixel ratio 2 (a 720x1280 canvas) it plays from the
consent notice through the menu to a new game, lays a card by touch, reloads the page and finds the
same table behind Continue, and opens the statistics; any error in the console fails it. On a
360x800 screen at ratio 3 (1080x2400) it takes screenshots of the menu and the table.

python3 browser_test.py --site build/web/site --leaderboard PATH/cardgame-leaderboard --out FOLDER
The leaderboard server runs on a free loopback port behind a small front that answers the page's
cross-origin requests; the page is served on another free loopback port.
"""
import argparse
import http.client
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import web_serve  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.actions import interaction  # noqa: E402
from selenium.webdriver.common.actions.action_builder import ActionBuilder  # noqa: E402
from selenium.webdriver.common.actions.pointer_input import PointerInput  # noqa: E402

OPTIONS = None  # the command line, set in main


class CorsFront(http.server.BaseHTTPRequestHandler):
    """Passes requests to the leaderboard server and lets the page's origin read the answers."""

    upstream = None  # (host, port)
    origin = "*"

    def _allow(self):
        self.send_header("Access-Control-Allow-Origin", self.origin)
        self.send_header("Access-Control-Allow-Methods", "GET, PUT, OPTIONS")
        self.send_header("Access-Control-Allow-Headers", "Content-Type")
        self.send_header("Access-Control-Max-Age", "600")

    def do_OPTIONS(self):
        self.send_response(204)
        self._allow()
        self.end_headers()

    def _forward(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else None
        connection = http.client.HTTPConnection(*self.upstream, timeout=10)
        connection.request(self.command, self.path, body=body)
        answer = connection.getresponse()
        data = answer.read()
        self.send_response(answer.status)
        self._allow()
        self.send_header("Content-Type", answer.getheader("Content-Type") or "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
        connection.close()

    do_GET = _forward
    do_PUT = _forward

    def log_message(self, format, *args):
        pass


class Leaderboard:
    """The real leaderboard server on a free port, with its records in a temporary folder."""

    def __init__(self, program):
        self.folder = tempfile.mkdtemp(prefix="cardgame-web-lb-")
        self.process = subprocess.Popen(
            [program, "--listen", "127.0.0.1:0", "--db", os.path.join(self.folder, "board.db")],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        line = self.process.stdout.readline()
        if "Listening on http://" not in line:
            self.stop()
            raise RuntimeError("the leaderboard server did not start: " + line)
        host, port = line.strip().rsplit("http://", 1)[1].split(":")
        threading.Thread(target=self.process.stdout.read, daemon=True).start()
        front = type("Front", (CorsFront,), {"upstream": (host, int(port))})
        self.front = http.server.ThreadingHTTPServer(("127.0.0.1", 0), front)
        threading.Thread(target=self.front.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.front.server_address[1]}"

    def stop(self):
        if getattr(self, "front", None):
            self.front.shutdown()
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        shutil.rmtree(self.folder, ignore_errors=True)


def chromium_path():
    for candidate in [os.environ.get("CARDGAME_CHROMIUM"), shutil.which("chromium"), shutil.which("chromium-browser"),
                      shutil.which("google-chrome")]:
        if candidate and os.path.exists(candidate):
            return candidate
    raise RuntimeError("no Chromium found: install Debian's chromium or set CARDGAME_CHROMIUM")


def chromedriver_path():
    for candidate in [os.environ.get("CARDGAME_CHROMEDRIVER"), shutil.which("chromedriver"), "/usr/bin/chromedriver"]:
        if candidate and os.path.exists(candidate):
            return candidate
    raise RuntimeError("no chromedriver found: install Debian's chromium-driver or set CARDGAME_CHROMEDRIVER")


class Phone:
    """A headless Chromium with a phone's screen and touch, on a profile of its own."""

    def __init__(self, width, height, ratio):
        self.ratio = ratio
        self.profile = tempfile.mkdtemp(prefix="cardgame-web-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = chromium_path()
        for flag in ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + self.profile]:
            options.add_argument(flag)
        # Chromium refuses to start as root inside its sandbox; other users keep it.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.add_experimental_option(
            "mobileEmulation", {"deviceMetrics": {"width": width, "height": height, "pixelRatio": float(ratio),
                                                  "touch": True}})
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(chromedriver_path()), options=options)
        self.console = []

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def collect_console(self):
        self.console.extend(self.driver.get_log("browser"))
        return self.console

    def errors(self):
        # The browser reports every answer of 400 or more as an error of its own; a new device's
        # question for its stored record is answered 404 ("no record yet") by the leaderboard's
        # protocol, which the game takes as such.
        return [e["message"] for e in self.collect_console() if e["level"] == "SEVERE"
                and not ("/rest/leaderboard/v3/playerStats?advId=" in e["message"] and "status of 404" in e["message"])]

    def open(self, url):
        self.driver.get(url)
        self.wait_ready()

    def wait_ready(self, seconds=30):
        self.wait_for(lambda: self.driver.execute_script("return window.cardgameReady === true"), seconds,
                      "the page never set cardgameReady")

    def wait_for(self, condition, seconds, what):
        end = time.time() + seconds
        while time.time() < end:
            value = condition()
            if value:
                return value
            time.sleep(0.1)
        raise AssertionError(what + "\nconsole:\n" + "\n".join(e["message"] for e in self.collect_console()[-30:]))

    def dump(self):
        return json.loads(self.driver.execute_script("return window.cardgameDump()"))

    def shown(self, name=None, text=None, dump=None):
        """The shown objects of that name or text, with a rectangle."""
        dump = dump or self.dump()
        return [o for o in dump["objects"] if o["visible"] and o["rect"] and (name is None or o["name"] == name)
                and (text is None or o["text"] == text)]

    def wait_shown(self, name=None, text=None, seconds=15):
        return self.wait_for(lambda: self.shown(name, text), seconds, f"never shown: {name or text}")[0]

    def tap_at(self, x, y, hold=0.05):
        """A finger's tap at canvas pixels."""
        actions = ActionBuilder(self.driver, mouse=PointerInput(interaction.POINTER_TOUCH, "finger"))
        actions.pointer_action.move_to_location(int(x / self.ratio), int(y / self.ratio))
        actions.pointer_action.pointer_down()
        actions.pointer_action.pause(hold)
        actions.pointer_action.pointer_up()
        actions.perform()

    def tap(self, thing):
        rect = thing["rect"]
        self.tap_at(rect["x"] + rect["width"] / 2, rect["y"] + rect["height"] / 2)

    def tap_named(self, name=None, text=None):
        self.tap(self.wait_shown(name, text))

    def tap_until(self, condition, what, name=None, text=None, tries=4):
        """Taps the object until the condition holds: a dialog that is still growing in, or a
        screen still on its way, takes no touches yet."""
        for attempt in range(tries):
            if attempt:
                print(f"  tapping {name or text} again", flush=True)
            shown = self.shown(name, text)
            if shown:
                self.tap(shown[0])
            end = time.time() + 3
            while time.time() < end:
                if condition():
                    return
                time.sleep(0.1)
        raise AssertionError(what + "\nconsole:\n" + "\n".join(e["message"] for e in self.collect_console()[-30:]))

    def screen(self):
        return self.dump()["screen"]

    def screenshot(self, path):
        self.driver.save_screenshot(path)


def cards(dump):
    """Every shown card of the table: its name (id and value) and where it lies."""
    out = {}
    for o in dump["objects"]:
        if o["visible"] and o["rect"] and o["parent"] is None and o["name"].endswith(")") and "(" in o["name"]:
            r = o["rect"]
            out[o["name"]] = (round(r["x"]), round(r["y"]), round(r["width"]), round(r["height"]))
    return out


def inside(rect, container):
    x, y = rect["x"] + rect["width"] / 2, rect["y"] + rect["height"] / 2
    return container["x"] <= x <= container["x"] + container["width"] and container["y"] <= y <= container["y"] + container["height"]


def player_pile(phone, name, dump):
    return [o for o in phone.shown(name, dump=dump) if o["path"] == "player0/" + name][0]


def settle(phone, hand_cards=5, seconds=40):
    """Waits until the table holds still (two dumps a second apart show the same cards) with that
    many cards in the player's hand: a full one when the turn has come back; gives the last dump."""
    last = None
    end = time.time() + seconds
    in_hand = []
    while time.time() < end:
        dump = phone.dump()
        # The test network's full-screen ad between turns is closed as a player would.
        close = phone.shown("adClose", dump=dump)
        if close:
            phone.tap(close[0])
            last = None
            time.sleep(0.5)
            continue
        hand = player_pile(phone, "handCards", dump)["rect"]
        in_hand = [n for n, r in cards(dump).items()
                   if inside({"x": r[0], "y": r[1], "width": r[2], "height": r[3]}, hand)]
        if last is not None and cards(dump) == cards(last) and len(in_hand) == hand_cards:
            return dump
        last = dump
        time.sleep(1)
    raise AssertionError(f"the table never settled on the player's turn: {len(in_hand)} cards in the hand, "
                         f"screen {dump['screen']}, shown: {[o['name'] for o in phone.shown(dump=dump)][-15:]}")


class BrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.leaderboard = Leaderboard(OPTIONS.leaderboard)
        config = "self.cardgameConfig = " + json.dumps({"leaderboardUrl": cls.leaderboard.url, "renderer": ""}) + ";\n"
        cls.site = web_serve.serve(OPTIONS.site, 0, config_text=config)
        cls.url = f"http://127.0.0.1:{cls.site.server_address[1]}/"
        os.makedirs(OPTIONS.out, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.site.shutdown()
        cls.leaderboard.stop()

    def test_a_phone_plays_resumes_after_a_reload_and_shows_the_statistics(self):
        phone = Phone(360, 640, 2)
        try:
            phone.open(self.url)
            size = phone.driver.execute_script("const c = document.getElementById('canvas'); return [c.width, c.height]")
            self.assertEqual(size, [720, 1280], "the canvas has the device's pixels")

            # The consent notice comes first on a fresh profile.
            phone.wait_shown(text="Accept")
            phone.tap_until(lambda: not phone.shown(text="Accept"), "the consent notice stayed", text="Accept")
            phone.tap_until(lambda: phone.screen() == 2, "no new-game screen", "newGameButton")
            phone.tap_until(lambda: phone.screen() == 1, "no game screen", "playButton")
            # The first game's tips; Skip ends them.
            phone.wait_shown("tutorialSkip")
            phone.tap_until(lambda: not phone.shown("tutorialSkip"), "the tips stayed", "tutorialSkip")

            dump = settle(phone)
            hand = player_pile(phone, "handCards", dump)["rect"]
            in_hand = {n: r for n, r in cards(dump).items()
                       if inside({"x": r[0], "y": r[1], "width": r[2], "height": r[3]}, hand)}
            # A hand card on the first help pile is always a move; a 1 starts a discard pile.
            ones = [n for n in in_hand if n.endswith("(1)")]
            card = ones[0] if ones else sorted(in_hand)[0]
            target = (phone.shown("discardPile0", dump=dump)[0] if ones else player_pile(phone, "helpPile_0", dump))
            r = in_hand[card]
            phone.tap_at(r[0] + r[2] / 2, r[1] + r[3] / 2)
            time.sleep(0.3)
            phone.tap(target)
            phone.wait_for(lambda: inside(dict(zip(("x", "y", "width", "height"), cards(phone.dump()).get(card, (0, 0, 0, 0)))),
                                          target["rect"]),
                           15, f"the card {card} did not land on {target['path']}")

            # The page's live region told it, for a screen reader.
            spoken = phone.wait_for(
                lambda: phone.driver.execute_script("return document.getElementById('announcer').textContent"), 10,
                "nothing in the live region")
            self.assertIn("You lay", spoken)
            # A 1 keeps the turn with four cards in the hand; a help pile ends it, and the hand is
            # full again when the turn comes back.
            hand_cards = 4 if ones else 5
            before = cards(settle(phone, hand_cards))
            # A reload is a kill the page cannot see coming: the last write must have reached the
            # browser's storage, as it has for a player who looks at a still table.
            phone.wait_for(lambda: phone.driver.execute_script("return window.cardgameStoring !== true"), 10,
                           "the table never reached the browser's storage")
            phone.driver.refresh()
            phone.wait_ready()
            phone.wait_shown("resumeGameButton")
            phone.tap_until(lambda: phone.screen() == 1, "Continue did not open the table", "resumeGameButton")
            after = cards(settle(phone, hand_cards))
            self.assertEqual(after, before, "the table behind Continue is the one left")

            phone.driver.back()  # the back gesture is the back key: to the menu
            phone.wait_for(lambda: phone.screen() == 0, 10, "the back gesture did not lead to the menu")
            phone.wait_shown("statisticsButton")
            phone.tap_until(lambda: phone.screen() == 3, "no statistics screen", "statisticsButton")
            phone.wait_shown(text="Game statistics")
            self.assertEqual(phone.errors(), [], "errors in the console")
        finally:
            with open(os.path.join(OPTIONS.out, "console-phone.txt"), "w") as log:
                log.write("\n".join(f"{e['level']} {e['message']}" for e in phone.collect_console()))
            phone.close()

    def test_a_tall_phone_at_three_times_takes_screenshots(self):
        phone = Phone(360, 800, 3)
        try:
            phone.open(self.url)
            size = phone.driver.execute_script("const c = document.getElementById('canvas'); return [c.width, c.height]")
            self.assertEqual(size, [1080, 2400])
            phone.wait_shown(text="Accept")
            time.sleep(0.5)
            phone.screenshot(os.path.join(OPTIONS.out, "consent-1080x2400.png"))
            phone.tap_until(lambda: not phone.shown(text="Accept"), "the consent notice stayed", text="Accept")
            time.sleep(0.5)
            phone.screenshot(os.path.join(OPTIONS.out, "menu-1080x2400.png"))
            phone.tap_until(lambda: phone.screen() == 2, "no new-game screen", "newGameButton")
            phone.tap_until(lambda: phone.screen() == 1, "no game screen", "playButton")
            phone.wait_shown("tutorialSkip")
            time.sleep(1.5)
            phone.screenshot(os.path.join(OPTIONS.out, "tips-1080x2400.png"))
            phone.tap_until(lambda: not phone.shown("tutorialSkip"), "the tips stayed", "tutorialSkip")
            settle(phone)
            phone.screenshot(os.path.join(OPTIONS.out, "table-1080x2400.png"))
            self.assertEqual(phone.errors(), [], "errors in the console")
        finally:
            with open(os.path.join(OPTIONS.out, "console-tall.txt"), "w") as log:
                log.write("\n".join(f"{e['level']} {e['message']}" for e in phone.collect_console()))
            phone.close()


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--leaderboard", required=True)
    parser.add_argument("--out", required=True)
    OPTIONS, rest = parser.parse_known_args()
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    failed = len(result.failures) + len(result.errors)
    print(f"{result.testsRun - failed} passed, {failed} failed")
    sys.exit(1 if failed or not result.wasSuccessful() else 0)


if __name__ == "__main__":
    main()
