#!/usr/bin/env python3
"""panneau-board's LED outputs as independent receivers take them.

ddp:    a DDP display written here from the protocol's public description
        (a 10-byte header: flags with the version in the top two bits and
        push in bit 0, a 4-bit sequence, the data type, the destination,
        a 32-bit byte offset and a 16-bit length, big-endian), sharing
        nothing with the board.
artnet: OLA's Art-Net plugin, on the loopback of a network namespace of
        the test's own.
e131:   OLA's E1.31 plugin, on a veth pair in such a namespace: one output
        unicast, one multicast.

Each run checks, channel by channel, that what the receiver holds is the
board's spots (read from its /api/screen.png?look=flat, the plain board) along each output's strand.
olad refuses to run as root, so it runs as the olad user; its clients
cannot choose their RPC port, so each run has a namespace of its own, and
every OLA plugin but the one under test is switched off.
Run as root; exits 77 (skipped) for a developer who is not.
"""

import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

SPOT = 4
COLS, ROWS = 24, 8
LIT = (255, 128, 0)
OLA_PLUGINS_DIR_FILES = ("ola-artnet.conf", "ola-e131.conf")


def log(*args):
    print(*args, flush=True)


# ---- The board's side: its spots along a strand -----------------------

def strand(region, start, direction, serpentine):
    """The spots under each LED, worked out here for the test alone."""
    x0, y0, w, h = region
    right = start.endswith("right")
    bottom = start.startswith("bottom")
    rows = direction == "rows"
    lines, steps = (h, w) if rows else (w, h)
    lines_back, steps_back = (bottom, right) if rows else (right, bottom)
    spots = []
    for line in range(lines):
        l = lines - 1 - line if lines_back else line
        back = steps_back != (serpentine and line % 2 == 1)
        for step in range(steps):
            s = steps - 1 - step if back else step
            spots.append((x0 + s, y0 + l) if rows else (x0 + l, y0 + s))
    return spots


def round_half_up(value):
    return int(value + 0.5)


ORDERS = {"RGB": (0, 1, 2), "RBG": (0, 2, 1), "GRB": (1, 0, 2), "GBR": (1, 2, 0), "BRG": (2, 0, 1), "BGR": (2, 1, 0)}


def expected_bytes(screen, output):
    region = output.get("region", {})
    rect = (region.get("x", 0), region.get("y", 0), region.get("width", COLS), region.get("height", ROWS))
    layout = output.get("layout", {})
    order = ORDERS[output.get("colorOrder", "RGB")]
    out = bytearray()
    for (x, y) in strand(rect, layout.get("start", "top-left"), layout.get("direction", "rows"),
                         layout.get("serpentine", False)):
        rgb = screen[y][x]
        out += bytes(round_half_up(rgb[i] * output.get("brightness", 100) / 100) for i in order)
    return bytes(out)


def board_screen(address):
    """The board's spots as it draws them: the colour at each spot's centre."""
    from PyQt6.QtGui import QImage
    png = urllib.request.urlopen(address + "/api/screen.png?look=flat", timeout=5).read()
    image = QImage.fromData(png, "PNG")
    # Spots with a one-pixel grid line before each and after the last.
    pitch = SPOT + 1
    if image.width() != COLS * pitch + 1 or image.height() != ROWS * pitch + 1:
        raise SystemExit("screen.png is %dx%d" % (image.width(), image.height()))
    screen = []
    for row in range(ROWS):
        line = []
        for col in range(COLS):
            c = image.pixelColor(1 + col * pitch + SPOT // 2, 1 + row * pitch + SPOT // 2)
            rgb = (c.red(), c.green(), c.blue())
            if rgb not in (LIT, (0, 0, 0)):
                raise SystemExit("spot %d,%d shows %s, neither lit nor dark" % (col, row, rgb))
            line.append(rgb)
        screen.append(line)
    if not any(rgb == LIT for line in screen for rgb in line):
        return None  # between two showings of the message
    return screen


def start_board(program, folder, outputs):
    board = {
        "width": COLS, "height": ROWS, "spot": {"width": SPOT, "height": SPOT},
        "look": {"spot": "#ff8000", "background": "black", "grid": "black", "unlit": "black", "shape": "square"},
        "playlists": {"main": [{"text": "HI 42", "entry": "print", "pause": 60000}]},
        "outputs": outputs,
    }
    path = os.path.join(folder, "board.json")
    with open(path, "w") as f:
        json.dump(board, f)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_QUICK_BACKEND="software")
    process = subprocess.Popen([program, "--board", path, "--state", os.path.join(folder, "state.json"),
                                "--listen", "127.0.0.1:0", "--name", "window-sign"],
                               stdout=subprocess.PIPE, stderr=open(os.path.join(folder, "board.log"), "w"), env=env, text=True)
    address = process.stdout.readline().strip()
    if not address.startswith("http://"):
        process.kill()
        raise SystemExit("the board did not start: " + open(os.path.join(folder, "board.log")).read())
    return process, address


def put(address, body):
    request = urllib.request.Request(address + "/api/outputs", data=json.dumps(body).encode(), method="PUT",
                                     headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(request, timeout=5) as reply:
            return reply.status, json.load(reply)
    except urllib.error.HTTPError as error:
        return error.code, json.load(error)


def compare(address, outputs, received, rounds=60):
    """Polls until every output's receiver holds the board's spots."""
    last = None
    for _ in range(rounds):
        screen = board_screen(address)
        if screen is not None:
            ok = True
            for output in outputs:
                want = expected_bytes(screen, output)
                got = received(output, len(want))
                last = (output.get("name"), want, got)
                if got != want:
                    ok = False
                    break
            if ok:
                return
        time.sleep(0.25)
    name, want, got = last
    diff = [i for i in range(min(len(want), len(got or b""))) if want[i] != got[i]][:8]
    raise SystemExit("output %s: the receiver holds %s bytes, the board's spots make %d; first differing channels %s"
                     % (name, None if got is None else len(got), len(want), diff))


# ---- DDP ---------------------------------------------------------------

class DdpDisplay:
    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 0))
        self.socket.setblocking(False)
        self.pending = bytearray()
        self.shown = None
        self.frames = 0

    def port(self):
        return self.socket.getsockname()[1]

    def read(self):
        while True:
            try:
                d = self.socket.recv(2048)
            except BlockingIOError:
                return
            assert len(d) >= 10, "a DDP packet has a 10-byte header"
            assert d[0] >> 6 == 1, "version 1"
            assert d[2] == 0x0B, "RGB, 8 bits a channel"
            offset = int.from_bytes(d[4:8], "big")
            length = int.from_bytes(d[8:10], "big")
            assert length == len(d) - 10 and length <= 1440, "payload of %d bytes" % length
            assert 1 <= d[1] & 0x0F <= 15, "sequence 1 to 15"
            if len(self.pending) < offset + length:
                self.pending.extend(bytes(offset + length - len(self.pending)))
            self.pending[offset:offset + length] = d[10:]
            if d[0] & 0x01:
                self.shown = bytes(self.pending)
                self.pending = bytearray()
                self.frames += 1


def run_ddp(program, folder):
    display = DdpDisplay()
    # 192 LEDs: 576 bytes, one packet; a second output of exactly 480 LEDs
    # would need a wider board, so the split is the encoder tests' part.
    outputs = [{"name": "wled", "protocol": "ddp", "host": "127.0.0.1", "port": display.port(),
                "layout": {"start": "bottom-left", "serpentine": True}, "colorOrder": "GRB"}]
    # A controller the namespace has no route to, beside the one that works.
    gone = {"name": "gone", "protocol": "ddp", "host": "10.255.0.1", "fps": 50}
    board, address = start_board(program, folder, outputs + [gone])
    try:
        def received(output, size):
            display.read()
            return display.shown
        compare(address, outputs, received)
        log("ddp: %d frames, the last equal to the board's spots" % display.frames)
        # The unreachable one: its frames skipped, told once, the board on.
        time.sleep(1)
        figures = {f["name"]: f for f in json.load(urllib.request.urlopen(address + "/api/board", timeout=5))["outputs"]}
        assert figures["gone"]["framesSkipped"] >= 10 and figures["gone"]["framesSent"] == 0, figures["gone"]
        assert "10.255.0.1" in figures["gone"]["lastError"], figures["gone"]
        told = [l for l in open(os.path.join(folder, "board.log")) if "10.255.0.1" in l]
        assert len(told) == 1, told
        log("ddp: an unreachable controller: %d frames skipped, told once: %s"
            % (figures["gone"]["framesSkipped"], told[0].strip()))
        # A client dims the output: the strand's bytes at half.
        put(address, {"wled": {"brightness": 50, "fps": 20}})
        half = dict(outputs[0], brightness=50)
        compare(address, [half], received)
        # Hosts and ports are the board file's alone.
        status, body = put(address, {"wled": {"host": "10.1.2.3"}})
        assert status == 400 and body["field"] == "wled.host", body
        # Switched off, it sends nothing more.
        put(address, {"wled": {"enabled": False}})
        time.sleep(0.3)
        display.read()
        frames = display.frames
        time.sleep(1.5)
        display.read()
        assert display.frames == frames, "%d frames after the output was switched off" % (display.frames - frames)
        log("ddp: dimmed to half and switched off through PUT /api/outputs")
    finally:
        board.kill()
        board.wait()


# ---- OLA ---------------------------------------------------------------

def olad_config(folder, plugin, settings):
    """A config folder with only `plugin` enabled: olad writes every
    plugin's defaults on a first start, which are then switched off."""
    config = os.path.join(folder, "ola")
    os.mkdir(config)
    shutil.chown(config, "olad", "olad")
    first = subprocess.Popen(["runuser", "-u", "olad", "--", "olad", "-c", config, "--no-http",
                              "--no-register-with-dns-sd", "-l", "1"])
    try:
        deadline = time.time() + 20
        while time.time() < deadline and not os.path.exists(os.path.join(config, "ola-" + plugin + ".conf")):
            time.sleep(0.2)
        time.sleep(1)
    finally:
        first.terminate()
        first.wait(10)
    for name in os.listdir(config):
        if not name.startswith("ola-") or not name.endswith(".conf") or name in ("ola-server.conf", "ola-universe.conf", "ola-port.conf"):
            continue
        path = os.path.join(config, name)
        lines = [l for l in open(path).read().splitlines() if not l.startswith("enabled")]
        mine = name == "ola-" + plugin + ".conf"
        lines.append("enabled = " + ("true" if mine else "false"))
        if mine:
            keys = {k for k in settings}
            lines = [l for l in lines if l.split("=")[0].strip() not in keys] + ["%s = %s" % kv for kv in settings.items()]
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        shutil.chown(path, "olad", "olad")
    return config


def start_olad(config, folder):
    process = subprocess.Popen(["runuser", "-u", "olad", "--", "olad", "-c", config, "--no-http",
                                "--no-register-with-dns-sd", "-l", "2"],
                               stderr=open(os.path.join(folder, "olad.log"), "w"))
    for _ in range(100):
        if subprocess.run(["ola_dev_info"], capture_output=True).returncode == 0:
            return process
        time.sleep(0.2)
    process.terminate()
    raise SystemExit("olad did not answer: " + open(os.path.join(folder, "olad.log")).read())


def patch(universes):
    """Patches input port i of OLA's one device to OLA universe universes[i]."""
    info = ""
    for _ in range(50):
        info = subprocess.run(["ola_dev_info"], capture_output=True, text=True).stdout
        if "Device" in info:
            break
        time.sleep(0.2)
    device = None
    for line in info.splitlines():
        if line.startswith("Device "):
            device = line.split()[1].rstrip(":")
            break
    if device is None:
        raise SystemExit("OLA has no device: " + info)
    for port, universe in enumerate(universes):
        subprocess.run(["ola_patch", "-d", device, "-p", str(port), "-i", "-u", str(universe)], check=True,
                       capture_output=True)


def fetch(universe):
    from ola.ClientWrapper import ClientWrapper
    wrapper = ClientWrapper()
    result = {}

    def done(status, uni, data):
        result["data"] = bytes(data) if status.Succeeded() else None
        wrapper.Stop()
    wrapper.Client().FetchDmx(universe, done)
    wrapper.AddEvent(3000, wrapper.Stop)
    wrapper.Run()
    return result.get("data")


def received_over_universes(ola_universes):
    """An output's bytes as OLA holds them over its universes, 510 a universe."""
    def received(output, size):
        data = b""
        for u in ola_universes[output["name"]]:
            part = fetch(u)
            if part is None:
                return None
            data += part[:510]
        return data[:size]
    return received


def run_ola(program, folder, protocol):
    if protocol == "artnet":
        config = olad_config(folder, "artnet", {"use_loopback": "true", "ip": "127.0.0.1"})
        # Port-addresses 1 and 2 for the whole board, 3 for the left half.
        outputs = [{"name": "wall", "protocol": "artnet", "host": "127.0.0.1", "universe": 1, "sync": True,
                    "layout": {"start": "bottom-left", "serpentine": True}, "colorOrder": "GRB"},
                   {"name": "left", "protocol": "artnet", "host": "127.0.0.1", "universe": 3,
                    "region": {"x": 0, "y": 0, "width": 12, "height": 8},
                    "layout": {"start": "top-right", "direction": "columns"}, "colorOrder": "BRG"}]
        # OLA's Art-Net input ports take the low four bits of the OLA
        # universe as the Art-Net universe (net and sub-net 0).
        ola_universes = {"wall": [1, 2], "left": [3]}
        patched = [1, 2, 3]
    else:
        config = olad_config(folder, "e131", {"ip": "10.38.0.1"})
        outputs = [{"name": "wall", "protocol": "e131", "host": "10.38.0.1", "universe": 5, "sync": 7,
                    "layout": {"start": "bottom-left", "serpentine": True}, "colorOrder": "GRB"},
                   {"name": "right", "protocol": "e131", "multicast": True, "universe": 20,
                    "region": {"x": 12, "y": 0, "width": 12, "height": 8},
                    "layout": {"start": "top-right", "direction": "columns", "serpentine": True}}]
        ola_universes = {"wall": [5, 6], "right": [20]}
        patched = [5, 6, 20]
    olad = start_olad(config, folder)
    board = None
    try:
        patch(patched)
        board, address = start_board(program, folder, outputs)
        compare(address, outputs, received_over_universes(ola_universes))
        figures = json.load(urllib.request.urlopen(address + "/api/board", timeout=5))["outputs"]
        for f in figures:
            log("%s %s: framesSent %d, framesSkipped %d, lastError %r"
                % (protocol, f["name"], f["framesSent"], f["framesSkipped"], f["lastError"]))
            assert f["framesSent"] > 0 and f["lastError"] == "", f
        log("%s: OLA holds the board's spots in universes %s" % (protocol, ola_universes))
    finally:
        if board:
            board.kill()
            board.wait()
        olad.terminate()
        try:
            olad.wait(10)
        except subprocess.TimeoutExpired:
            olad.kill()
            olad.wait()


# ---- The namespace ---------------------------------------------------

def inside(args):
    folder = tempfile.mkdtemp(prefix="panneau-leds-")
    os.chmod(folder, 0o755)
    try:
        if args.protocol == "ddp":
            run_ddp(args.board, folder)
        else:
            run_ola(args.board, folder, args.protocol)
    except BaseException:
        for name in ("board.log", "olad.log"):
            path = os.path.join(folder, name)
            if os.path.exists(path):
                sys.stderr.write("---- %s\n%s\n" % (name, open(path).read()[-4000:]))
        raise
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("protocol", choices=("ddp", "artnet", "e131"))
    parser.add_argument("--board", required=True)
    parser.add_argument("--inside", action="store_true")
    args = parser.parse_args()
    if args.inside:
        return inside(args)
    if os.geteuid() != 0:
        if os.environ.get("CI"):
            raise SystemExit("the LED receivers' test needs root for its network namespace")
        print("skipped: a network namespace of the test's own needs root")
        return 77
    ns = "panneau-leds-%s-%d" % (args.protocol, os.getpid())
    ip = lambda *a: subprocess.run(["ip", *a], check=True)
    ip("netns", "add", ns)
    try:
        ip("-n", ns, "link", "set", "lo", "up")
        if args.protocol == "e131":
            # OLA's E1.31 wants an interface other than loopback.
            ip("-n", ns, "link", "add", "leds0", "type", "veth", "peer", "name", "leds1")
            ip("-n", ns, "addr", "add", "10.38.0.1/24", "dev", "leds0")
            ip("-n", ns, "addr", "add", "10.38.0.2/24", "dev", "leds1")
            ip("-n", ns, "link", "set", "leds0", "up")
            ip("-n", ns, "link", "set", "leds1", "up")
            ip("-n", ns, "route", "add", "239.0.0.0/8", "dev", "leds0")
        return subprocess.run(["ip", "netns", "exec", ns, sys.executable, os.path.abspath(__file__), args.protocol,
                               "--board", args.board, "--inside"], timeout=170).returncode
    finally:
        subprocess.run(["ip", "netns", "delete", ns])


if __name__ == "__main__":
    sys.exit(main())
