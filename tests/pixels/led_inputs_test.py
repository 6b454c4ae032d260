#!/usr/bin/env python3
"""panneau-board showing what others stream to its inputs.

ddp:   a DDP sender written here from the protocol's public description
       (a 10-byte header: flags with version 1 in the top two bits and
       push in bit 0, a 4-bit sequence, the data type 0x0B, destination 1,
       a 32-bit byte offset and a 16-bit length, big-endian); a frame in
       two packets, then junk of every kind, then the stream stops.
e131:  E1.31 data packets built here from ANSI E1.31's layout (root layer
       with the ACN identifier, framing layer with the source name,
       priority, sequence and options, DMP layer with the slots): two
       sources of different priorities, a sequence that goes back, a
       terminated stream.
ola:   OLA's own E1.31 output (ola_streaming_client, ola_recorder
       --playback) on a veth pair in a network namespace of the test's,
       taken by multicast.

Each check reads the board's /api/screen.png: the zone shows the stream's
pixels along its strand, and its playlist again, where it was, once the
stream is over. Events come over the board's WebSocket, figures from
GET /api/board. Run as root for ola (exits 77 otherwise).
"""

import argparse
import base64
import json
import os
import random
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request

SPOT = 4
COLS, ROWS = 16, 8
ZONES = [{"name": "left", "x": 0, "y": 0, "width": 8, "height": 8},
         {"name": "right", "x": 8, "y": 0, "width": 8, "height": 8}]
PLAYLISTS = {"left": [{"text": "A", "entry": "print", "pause": 60000, "value": 224}],
             "right": [{"text": "C", "entry": "print", "pause": 60000, "value": 28}]}


def log(*args):
    print(*args, flush=True)


def cube(value):
    """The board's "cube" palette, worked out here: 3 bits red, 3 green, 2 blue."""
    return ((value >> 5) * 255 // 7, ((value >> 2) & 7) * 255 // 7, (value & 3) * 255 // 3)


def strand(rect, start="top-left", direction="rows", serpentine=False):
    x0, y0, w, h = rect
    right, bottom = start.endswith("right"), start.startswith("bottom")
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


def random_frame(leds, seed):
    rng = random.Random(seed)
    colours = [cube(rng.randrange(1, 256)) for _ in range(leds)]
    return colours, bytes(c for rgb in colours for c in rgb)


def screen(address):
    from PyQt6.QtGui import QImage
    png = urllib.request.urlopen(address + "/api/screen.png", timeout=5).read()
    image = QImage.fromData(png, "PNG")
    pitch = SPOT + 1
    assert image.width() == COLS * pitch + 1 and image.height() == ROWS * pitch + 1, (image.width(), image.height())
    out = {}
    for y in range(ROWS):
        for x in range(COLS):
            c = image.pixelColor(1 + x * pitch + SPOT // 2, 1 + y * pitch + SPOT // 2)
            out[(x, y)] = (c.red(), c.green(), c.blue())
    return out


def zone_of(shot, name):
    z = next(z for z in ZONES if z["name"] == name)
    return {(x, y): shot[(x, y)] for x in range(z["x"], z["x"] + z["width"]) for y in range(z["y"], z["y"] + z["height"])}


def wait_for(what, check, seconds=5.0):
    deadline = time.time() + seconds
    last = None
    while time.time() < deadline:
        last = check()
        if last is True:
            return
        time.sleep(0.05)
    raise SystemExit("%s: not within %.1f s (%s)" % (what, seconds, last))


def shows(address, spots, colours):
    def check():
        shot = screen(address)
        wrong = [(spot, shot[spot], want) for spot, want in zip(spots, colours) if shot[spot] != want]
        return True if not wrong else "%d spots differ, first %s" % (len(wrong), wrong[0])
    return check


def shows_zone(address, name, picture):
    def check():
        now = zone_of(screen(address), name)
        return True if now == picture else "%d spots differ" % sum(1 for k in now if now[k] != picture[k])
    return check


def board_json(address):
    return json.load(urllib.request.urlopen(address + "/api/board", timeout=5))


def input_figures(address, name):
    return next(i for i in board_json(address)["inputs"] if i["name"] == name)


class Live:
    """The board's WebSocket of events, as RFC 6455 frames them (unmasked
    text frames from the server; the client sends none)."""

    def __init__(self, address):
        host, port = address[len("http://"):].split(":")
        self.socket = socket.create_connection((host, int(port)), timeout=5)
        key = base64.b64encode(os.urandom(16)).decode()
        self.socket.sendall(("GET /api/live HTTP/1.1\r\nHost: %s:%s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (host, port, key)).encode())
        head = b""
        while b"\r\n\r\n" not in head:
            head += self.socket.recv(1)
        assert head.startswith(b"HTTP/1.1 101"), head
        self.buffer = b""

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.socket.recv(4096)
            if not chunk:
                raise SystemExit("the board closed its WebSocket")
            self.buffer += chunk
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def next_event(self):
        b0, b1 = self._read(2)
        length = b1 & 0x7F
        if length == 126:
            length = struct.unpack(">H", self._read(2))[0]
        elif length == 127:
            length = struct.unpack(">Q", self._read(8))[0]
        payload = self._read(length)
        return json.loads(payload) if b0 & 0x0F == 1 else None

    def wait(self, kind, seconds=5.0):
        self.socket.settimeout(seconds)
        deadline = time.time() + seconds
        while time.time() < deadline:
            event = self.next_event()
            if event and event.get("event") == kind:
                return event
        raise SystemExit("no %s event" % kind)


def free_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def start_board(program, folder, inputs):
    board = {"width": COLS, "height": ROWS, "spot": {"width": SPOT, "height": SPOT},
             "look": {"palette": "cube", "background": "black", "grid": "black", "unlit": "black", "shape": "square"},
             "zones": ZONES, "playlists": PLAYLISTS, "inputs": inputs}
    path = os.path.join(folder, "board.json")
    with open(path, "w") as f:
        json.dump(board, f)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_QUICK_BACKEND="software")
    process = subprocess.Popen([program, "--board", path, "--state", os.path.join(folder, "state.json"),
                                "--listen", "127.0.0.1:0", "--name", "streamed"],
                               stdout=subprocess.PIPE, stderr=open(os.path.join(folder, "board.log"), "w"), env=env, text=True)
    address = process.stdout.readline().strip()
    if not address.startswith("http://"):
        process.kill()
        raise SystemExit("the board did not start: " + open(os.path.join(folder, "board.log")).read())
    return process, address


def playlist_pictures(address):
    """Both zones as their playlists show them, once their texts are in."""
    def ready():
        shot = screen(address)
        lit = {name: any(v != (0, 0, 0) for v in zone_of(shot, name).values()) for name in ("left", "right")}
        return True if all(lit.values()) else lit
    wait_for("the playlists show", ready)
    shot = screen(address)
    return zone_of(shot, "left"), zone_of(shot, "right")


# ---- DDP ---------------------------------------------------------------

def ddp_packet(sequence, offset, data, push, flags_extra=0, data_type=0x0B, destination=1, length=None):
    flags = 0x40 | (0x01 if push else 0) | flags_extra
    length = len(data) if length is None else length
    return bytes([flags, sequence & 0x0F, data_type, destination]) + struct.pack(">IH", offset, length) + data


def run_ddp(program, folder):
    port = free_port()
    layout = {"start": "bottom-left", "serpentine": True}
    board, address = start_board(program, folder, [{"name": "show", "protocol": "ddp", "zone": "left", "port": port,
                                                    "layout": layout, "timeout": 0.6}])
    try:
        before, right = playlist_pictures(address)
        live = Live(address)
        sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        spots = strand((0, 0, 8, 8), "bottom-left", "rows", True)
        colours, frame = random_frame(64, 1)

        def send(frame, sequence):
            # Two packets: the second, with the push flag, at its byte offset.
            sender.sendto(ddp_packet(sequence, 0, frame[:100], False), ("127.0.0.1", port))
            sender.sendto(ddp_packet(sequence, 100, frame[100:], True), ("127.0.0.1", port))

        send(frame, 1)
        started = live.wait("stream-started")
        assert started["input"] == "show" and started["zone"] == "left", started
        wait_for("the DDP frame shows in its zone", shows(address, spots, colours))
        assert zone_of(screen(address), "right") == right, "the zone beside changed"
        log("ddp: a frame of two packets shows along the strand; the zone beside plays on")

        # Junk of every kind: counted, nothing shown changes.
        junk = [b"", b"\x40\x01", bytes(range(200)),
                ddp_packet(2, 0, b"\xff" * 30, True, length=60),          # truncated
                ddp_packet(2, 0, b"\xff" * 1441, True),                   # oversized
                bytes([0x80]) + ddp_packet(2, 0, b"\xff" * 30, True)[1:],  # version 2
                ddp_packet(2, 0, b"\xff" * 30, True, flags_extra=0x02),   # a query
                ddp_packet(2, 0, b"\xff" * 30, True, destination=7)]      # another destination
        # Paced, so that the kernel's buffer drops none of them uncounted.
        for _ in range(50):
            for j in junk:
                sender.sendto(j, ("127.0.0.1", port))
            time.sleep(0.005)
        other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        other.sendto(ddp_packet(3, 0, b"\xff" * 192, True), ("127.0.0.1", port))  # a second sender
        time.sleep(0.3)
        send(frame, 2)  # keeps the stream on
        wait_for("the junk counted", lambda: True if sum(input_figures(address, "show")["drops"].values()) >= 50 * 7 + 1
                 else input_figures(address, "show")["drops"])
        figures = input_figures(address, "show")
        drops = figures["drops"]
        assert drops["truncated"] >= 150 and drops["oversized"] == 50 and drops["version"] >= 50, drops
        assert drops["unsupported"] == 50 and drops["universe"] == 50 and drops["source"] == 1, drops
        assert figures["frames"] == 2 and figures["source"]["sender"].startswith("127.0.0.1:"), figures
        wait_for("the frame still shows", shows(address, spots, colours))
        log("ddp: junk counted by reason %s; the frame stays" % json.dumps(drops))

        # The stream stops: the zone plays its playlist again, where it was.
        stopped = live.wait("stream-stopped", 3)
        assert stopped["reason"] == "timeout", stopped
        wait_for("the playlist is back", shows_zone(address, "left", before))
        log("ddp: stopped; after the timeout the zone shows its playlist as it was")
    finally:
        board.kill()
        board.wait()


# ---- E1.31 ---------------------------------------------------------------

def e131_packet(cid, name, universe, sequence, data, priority=100, options=0):
    """An E1.31 data packet, from the standard's table of its fields."""
    slots = bytes([0]) + data
    dmp = struct.pack(">HBBHHH", 0x7000 | (10 + len(slots)), 0x02, 0xA1, 0, 1, len(slots)) + slots
    framing_body = struct.pack(">I", 0x00000002) + name.encode().ljust(64, b"\0") + bytes([priority]) \
        + struct.pack(">H", 0) + bytes([sequence & 0xFF, options]) + struct.pack(">H", universe)
    framing = struct.pack(">H", 0x7000 | (2 + len(framing_body) + len(dmp))) + framing_body + dmp
    root_body = struct.pack(">I", 0x00000004) + cid
    root = struct.pack(">H", 0x7000 | (2 + len(root_body) + len(framing))) + root_body + framing
    return struct.pack(">HH", 0x0010, 0) + b"ASC-E1.17\0\0\0" + root


class E131Source:
    def __init__(self, name, priority, port, universe):
        self.cid, self.name, self.priority = os.urandom(16), name, priority
        self.port, self.universe, self.sequence = port, universe, 0
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)

    def send(self, frame, sequence=None, options=0):
        if sequence is None:
            self.sequence = (self.sequence + 1) % 256
            sequence = self.sequence
        self.socket.sendto(e131_packet(self.cid, self.name, self.universe, sequence, frame, self.priority, options),
                           ("127.0.0.1", self.port))

    def terminate(self):
        for _ in range(3):
            self.send(b"", options=0x40)


def run_e131(program, folder):
    port = free_port()
    board, address = start_board(program, folder, [{"name": "lights", "protocol": "e131", "zone": "right", "port": port,
                                                    "universe": 3, "layout": {"direction": "columns"}, "timeout": 1}])
    try:
        left, before = playlist_pictures(address)
        live = Live(address)
        spots = strand((8, 0, 8, 8), "top-left", "columns", False)
        low = E131Source("low console", 100, port, 3)
        high = E131Source("high console", 150, port, 3)
        low_colours, low_frame = random_frame(64, 2)
        high_colours, high_frame = random_frame(64, 3)

        low.send(low_frame)
        assert live.wait("stream-started")["source"] == "low console"
        wait_for("the first source shows", shows(address, spots, low_colours))
        high.send(high_frame)
        assert live.wait("stream-started")["source"] == "high console"
        wait_for("the higher priority takes the zone", shows(address, spots, high_colours))
        for _ in range(5):
            low.send(low_frame)
        time.sleep(0.2)
        figures = input_figures(address, "lights")
        assert figures["source"]["name"] == "high console" and figures["source"]["priority"] == 150, figures
        assert figures["drops"]["source"] == 5, figures["drops"]
        wait_for("the lower priority stays out", shows(address, spots, high_colours))
        log("e131: priority 150 holds the zone over priority 100: %s" % figures["source"])

        # A sequence that goes back by less than 20 is dropped; by more, taken.
        _, stale = random_frame(64, 4)
        high.send(stale, sequence=high.sequence - 1)
        high.send(stale, sequence=high.sequence - 19)
        time.sleep(0.2)
        assert input_figures(address, "lights")["drops"]["sequence"] == 2
        wait_for("a late packet never puts an old picture back", shows(address, spots, high_colours))
        high.sequence = (high.sequence + 100) % 256
        high.send(high_frame)
        time.sleep(0.2)
        assert input_figures(address, "lights")["drops"]["sequence"] == 2
        log("e131: sequences 1 and 19 back dropped, the one far on taken")

        # The higher source ends its stream: the lower one's next frame shows.
        high.terminate()
        low.send(low_frame)
        wait_for("the lower source takes over", shows(address, spots, low_colours))
        # Another universe, and a packet of a draft's root vector: counted.
        low.socket.sendto(e131_packet(low.cid, "x", 9, 1, b"\1" * 10), ("127.0.0.1", port))
        draft = bytearray(e131_packet(low.cid, "x", 3, 1, b"\1" * 10))
        draft[21] = 3
        low.socket.sendto(bytes(draft), ("127.0.0.1", port))
        time.sleep(0.2)
        drops = input_figures(address, "lights")["drops"]
        assert drops["universe"] == 1 and drops["version"] == 1, drops
        # Terminated: the zone goes back at once, not after the timeout.
        low.terminate()
        stopped = live.wait("stream-stopped", 0.5)
        assert stopped["reason"] == "terminated" and stopped["zone"] == "right", stopped
        wait_for("the playlist is back", shows_zone(address, "right", before), 0.8)
        assert zone_of(screen(address), "left") == left
        # A stream that stops: back after the timeout.
        low.send(low_frame)
        wait_for("the stream shows", shows(address, spots, low_colours))
        assert live.wait("stream-stopped", 3)["reason"] == "timeout"
        wait_for("the playlist is back", shows_zone(address, "right", before))
        log("e131: terminated goes back at once, a stopped stream after its timeout")
    finally:
        board.kill()
        board.wait()


# ---- OLA ---------------------------------------------------------------

def run_ola(program, folder):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from led_receivers_test import olad_config, start_olad
    config = olad_config(folder, "e131", {"ip": "10.38.0.1"})
    olad = start_olad(config, folder)
    board = None
    try:
        info = subprocess.run(["ola_dev_info"], capture_output=True, text=True).stdout
        device = next(l.split()[1].rstrip(":") for l in info.splitlines() if l.startswith("Device "))
        subprocess.run(["ola_patch", "-d", device, "-p", "0", "-u", "3"], check=True, capture_output=True)
        board, address = start_board(program, folder, [{"name": "ola", "protocol": "e131", "zone": "left", "universe": 3,
                                                        "address": "10.38.0.1", "multicast": True, "timeout": 30}])
        before, _ = playlist_pictures(address)
        spots = strand((0, 0, 8, 8))
        colours, frame = random_frame(64, 5)
        # OLA sends a frame once, when it changes: one sent before the
        # board's multicast membership holds (a loaded machine) is not seen,
        # so the frame goes again until it shows, a bounded number of times.
        for attempt in range(8):
            subprocess.run(["ola_streaming_client", "-u", "3", "-d", ",".join(str(b) for b in frame)], check=True)
            try:
                wait_for("OLA's frame shows", shows(address, spots, colours), seconds=2.0)
                break
            except SystemExit:
                if attempt == 7:
                    log("ola: the input's figures: %s" % input_figures(address, "ola"))
                    raise
        figures = input_figures(address, "ola")
        log("ola: ola_streaming_client's frame on the board; source %s" % figures["source"])
        # A show of three frames a tenth of a second apart, played once.
        show = os.path.join(folder, "show")
        frames = [random_frame(64, 10 + i) for i in range(3)]
        with open(show, "w") as f:
            f.write("OLA Show\n")
            for _, data in frames:
                f.write("3 %s\n100\n" % ",".join(str(b) for b in data))
        os.chmod(folder, 0o755)
        subprocess.run(["ola_recorder", "--playback", show, "--iterations", "1"], check=True, capture_output=True, timeout=30)
        wait_for("the show's last frame shows", shows(address, spots, frames[-1][0]))
        figures = input_figures(address, "ola")
        assert figures["frames"] >= 2, figures
        log("ola: ola_recorder --playback's last frame on the board; %d frames, drops %s"
            % (figures["frames"], json.dumps({k: v for k, v in figures["drops"].items() if v})))
        with open(os.path.join(os.environ.get("PANNEAU_INPUT_PICTURE_DIR", folder), "ola-stream.png"), "wb") as f:
            f.write(urllib.request.urlopen(address + "/api/screen.png", timeout=5).read())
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


def inside(args):
    folder = tempfile.mkdtemp(prefix="panneau-inputs-")
    os.chmod(folder, 0o755)
    try:
        {"ddp": run_ddp, "e131": run_e131, "ola": run_ola}[args.mode](args.board, folder)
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
    parser.add_argument("mode", choices=("ddp", "e131", "ola"))
    parser.add_argument("--board", required=True)
    parser.add_argument("--inside", action="store_true")
    args = parser.parse_args()
    if args.inside or args.mode != "ola":
        return inside(args)
    if os.geteuid() != 0:
        if os.environ.get("CI"):
            raise SystemExit("OLA's test needs root for its network namespace")
        print("skipped: a network namespace of the test's own needs root")
        return 77
    ns = "panneau-inputs-%d" % os.getpid()
    ip = lambda *a: subprocess.run(["ip", *a], check=True)
    ip("netns", "add", ns)
    try:
        ip("-n", ns, "link", "set", "lo", "up")
        # OLA's E1.31 wants an interface other than loopback: a veth pair,
        # whose one end both take, the board OLA's multicast as it loops back.
        ip("-n", ns, "link", "add", "leds0", "type", "veth", "peer", "name", "leds1")
        ip("-n", ns, "addr", "add", "10.38.0.1/24", "dev", "leds0")
        ip("-n", ns, "addr", "add", "10.38.0.2/24", "dev", "leds1")
        ip("-n", ns, "link", "set", "leds0", "up")
        ip("-n", ns, "link", "set", "leds1", "up")
        ip("-n", ns, "route", "add", "239.0.0.0/8", "dev", "leds0")
        return subprocess.run(["ip", "netns", "exec", ns, sys.executable, os.path.abspath(__file__), args.mode,
                               "--board", args.board, "--inside"], timeout=170).returncode
    finally:
        subprocess.run(["ip", "netns", "delete", ns])


if __name__ == "__main__":
    sys.exit(main())
