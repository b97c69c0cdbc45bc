#!/usr/bin/env python3
"""A broadcast server and web host for Kestrun's tests and demo.

The session side speaks the server's half of the protocol (simwire.py): login and the
user list, chat relayed to everyone and echoed, memos, chat bans, games on slots 0 to 3
opened by casters (any client that sends 55010 with its own identity) and relayed to
viewers, move lists for late joiners, clocks, commentary, reference diagrams, marks and
review steps, photo files, move-time records, schedule events, closing games and the
move to the next server. The web side serves /live/progress.txt naming this server,
records by number and the lobby pages.

Modes: --demo broadcasts up to four records of the games folder as live games, with
viewers of its own who chat in the lobby; --control-port opens a JSON-lines control
channel (one command a line, one answer a line) for scripted tests. The first line on
stdout is a JSON object with the ports.
Every message is logged in readable form; a malformed one from a client is logged and
dropped.
"""

import argparse
import asyncio
import base64
import json
import os
import random
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simwire  # noqa: E402
from simclient import SimClient  # noqa: E402

# The historical records the repository carries: the demo's games and the records by number.
DEFAULT_GAMES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                              "..", "..", "data", "historical-games"))
CASTER_ID = "zavizozo"
MAX_FRAME = 16383
SLOTS = 4

# Placeholder photos (67 x 84 JPEG) for the players of demo games.
PHOTO_BLACK = base64.b64decode(
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDABQODxIPDRQSEBIXFRQYHjIhHhwcHj0sLiQySUBMS0dARkVQWnNi"
    "UFVtVkVGZIhlbXd7gYKBTmCNl4x9lnN+gXz/wAALCABUAEMBAREA/8QAFQABAQAAAAAAAAAAAAAAAAAAAAb/"
    "xAAUEAEAAAAAAAAAAAAAAAAAAAAA/9oACAEBAAA/AJ8AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAH/9k=")
PHOTO_WHITE = base64.b64decode(
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDABQODxIPDRQSEBIXFRQYHjIhHhwcHj0sLiQySUBMS0dARkVQWnNi"
    "UFVtVkVGZIhlbXd7gYKBTmCNl4x9lnN+gXz/wAALCABUAEMBAREA/8QAFQABAQAAAAAAAAAAAAAAAAAAAAb/"
    "xAAUEAEAAAAAAAAAAAAAAAAAAAAA/9oACAEBAAA/AKYAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAH/9k=")

DEMO_LINES = [
    "흑이 실리를 챙기는 수입니다.", "백은 두터움을 택했네요.", "이 수로 중앙이 두터워졌습니다.",
    "승부처입니다.", "침착한 응수입니다.", "귀의 접전이 시작됩니다.", "형세는 팽팽합니다.",
    "기세가 느껴지는 한 수입니다.", "정석대로 진행되고 있습니다.", "상대의 약점을 노리는 수네요.",
    "발 빠른 포석입니다.", "귀의 사활이 걸려 있습니다.", "집으로는 흑이 조금 앞서 있습니다.",
    "백이 반격에 나섭니다.", "끝내기가 정교합니다.", "여기서는 손을 빼도 될 것 같습니다.",
]
# The caster comments on every third move, so that a viewer seldom waits long for a line.
DEMO_COMMENT_EVERY = 3
# Each game's commentators review a move early in the game (the demo's own client, a
# commentator of the first game, sees that one), and again every 30 moves.
DEMO_REVIEW_FIRST, DEMO_REVIEW_EVERY = 8, 30

# The demo's own viewers: nicknames of at most 8 bytes in code page 949, rank codes (kyu
# below 32, dan from 33), and what they say in the lobby: a greeting for whoever logs in,
# and chatter about the games meanwhile.
DEMO_VIEWERS = [("바둑사랑", 3), ("수읽기", 34), ("흑돌백돌", 8), ("기원할배", 36),
                ("포석연구", 1)]
DEMO_GREETINGS = ["안녕하세요~", "어서 오세요", "반갑습니다 ㅎㅎ", "오셨어요? 지금 다들 재밌어요"]
DEMO_CHAT = [
    "오늘 대국 기대되네요", "1국 흑이 좋아 보이네요", "2국은 초반부터 치열하네요",
    "해설 잘 듣고 있습니다", "방금 수 좋네요", "ㅋㅋ 역시 슈사쿠", "형세 어떻게 보세요?",
    "아직은 백이 두터워요", "이번 수는 좀 느린 듯", "4국 중앙 싸움 재밌네요",
    "이건 명국이네요", "점심 먹고 왔습니다 ㅎㅎ", "저라면 저기 못 둡니다 ㅋㅋ",
    "백 대마 괜찮을까요?", "와 이 수는 생각도 못했네요",
]


def is_staff_id(name_a):
    """The caster ID, or "vevoder" followed by one digit or lower-case letter."""
    return name_a == CASTER_ID or (len(name_a) == 8 and name_a.startswith("vevoder") and
                                   (name_a[7].isdigit() or "a" <= name_a[7] <= "z"))


def log(*parts):
    print(time.strftime("%H:%M:%S"), *parts, file=sys.stderr, flush=True)


class Game:
    """One live game on a slot."""

    def __init__(self, open_msg, caster_client=None):
        self.open_msg = dict(open_msg)
        self.caster = open_msg.get("caster") or {}
        self.caster_client = caster_client
        self.info = None          # the last 54005
        self.moves = []           # (x, y) in order
        self.stamps = []          # seconds, one per move
        self.start_stamp = int(time.time())
        self.lunch = [0, 0, 0]    # move number, start stamp, end stamp
        self.clock = [open_msg.get("black_time", 0), open_msg.get("white_time", 0)]
        self.periods = [open_msg.get("black_periods", 0), open_msg.get("white_periods", 0)]
        self.running = bool(open_msg.get("clock_running", 1))
        self.notes = []           # (code, msg) commentary and diagrams
        self.review = None        # the commentators' shared review, while one is open

    def follow_review(self, step):
        """Keeps the shared review's line as the steps the server echoes move it: its
        first move, the moves played in it, and the move it shows."""
        kind, m = step["kind"], step["move"]
        r = self.review
        if r is None:
            if kind == 0 and step["first"] == m and step["x"] == 0:
                self.review = {"first": m, "moves": [], "at": m}
            return
        if kind in (4, 5):
            self.review = None
            return
        line_end = r["first"] + len(r["moves"])
        if kind <= 2 and m == r["at"] + 1:
            if r["at"] < r["first"]:
                # Played on below its first move: the review branches from there.
                r["first"], r["moves"] = r["at"], []
            del r["moves"][r["at"] - r["first"]:]
            r["moves"].append((step["x"], step["y"]))
            r["at"] = m
        elif kind <= 2:
            r["at"] = max(0, min(m, r["at"]))
        else:
            r["at"] = max(0, min(m, line_end))

    def review_snapshot(self, slot):
        """52030 for a commentator who joins an open review: its base and the moves shown."""
        r = self.review
        shown = r["moves"][:max(0, r["at"] - r["first"])]
        # A review stepped back below its first move shows the game's move it stands at.
        return {"code": 52030, "slot": slot, "show": min(r["first"], r["at"]),
                "items": [(x, y, 0) for x, y in shown]}

    def clock_word(self, side):
        return (self.clock[side] & 0xFFFF) | ((self.periods[side] & 0xFF) << 16)

    def is_commentator(self, client):
        """As the client decides it: its nickname is the "c" name, or its login ID the
        "d" name (the diagram commentator)."""
        name2 = self.caster.get("name2", "")
        if len(name2) < 7:
            return False
        return client.name_b == name2[:6] + "c" + name2[7:] or \
            client.name_a == name2[:6] + "d" + name2[7:]


class Peer:
    """A second client on a real connection to this server, driven from the control
    channel (a second commentator beside the client under test). It follows what it is
    sent as a client shows it: the live moves and the commentators' shared review."""

    def __init__(self, client):
        self.client = client
        self.live = {}            # slot -> [(x, y)]
        self.reviews = {}         # slot -> review as Game.follow_review keeps it
        self.task = None

    def take(self, msg):
        code, slot = msg["code"], msg.get("slot", 0)
        if code == 55010:
            self.live[slot] = []
            self.reviews[slot] = None
        elif code == 54000:
            self.live.setdefault(slot, []).extend((x, y) for x, y, _ in msg["items"])
        elif code == 55015:
            moves = self.live.setdefault(slot, [])
            del moves[msg["move"] - 1:]
            moves.append((msg["x"], msg["y"]))
        elif code == 53035:
            holder = type("Holder", (), {})()
            holder.review = self.reviews.get(slot)
            Game.follow_review(holder, msg)
            self.reviews[slot] = holder.review
        elif code == 52030:
            items = [(x, y) for x, y, _ in msg["items"]]
            self.reviews[slot] = {"first": msg["show"], "moves": items,
                                  "at": msg["show"] + len(items)}

    def board(self, slot):
        """The moves this client's board shows, in order."""
        live = self.live.get(slot, [])
        r = self.reviews.get(slot)
        if r is None:
            return list(live)
        return (live[:r["first"]] + r["moves"])[:r["at"]]

    async def run(self):
        try:
            while True:
                self.take(await self.client.receive(timeout=3600))
        except (asyncio.IncompleteReadError, asyncio.TimeoutError, ConnectionError,
                asyncio.CancelledError, simwire.WireError):
            pass


class Client:
    def __init__(self, sim, reader, writer, cid):
        self.sim, self.reader, self.writer, self.cid = sim, reader, writer, cid
        self.user_no = None
        self.tag = None
        self.name_a = ""
        self.name_b = ""
        self.level = 0

    @property
    def logged_in(self):
        return self.user_no is not None

    def send_bytes(self, raw, what):
        if self.writer.is_closing():
            return
        log("S->%s" % self.cid, what)
        self.writer.write(raw)

    def send(self, msg):
        self.send_bytes(simwire.encode(msg), simwire.describe(simwire.decode(simwire.encode(msg))))

    def is_caster_of(self, game):
        return game.caster_client is self or (
            self.name_a != "" and self.name_a == game.caster.get("name1"))


class GamesFolderError(Exception):
    """A games folder that does not exist, or a demo without a record to broadcast."""


class BroadcastSim:
    """The server; usable in-process from Python tests (start, stop, inject, expect)."""

    def __init__(self, games_dir=None, pace=2.0, demo=False, host="127.0.0.1", seed=None,
                 time_scale=30.0):
        # A wrong folder must not pass for an empty one: the demo would show no games.
        if games_dir is not None and not os.path.isdir(games_dir):
            raise GamesFolderError("no games folder at %s" % games_dir)
        self.games_dir = games_dir
        if demo and not self.record_paths():
            raise GamesFolderError("no .sgf record to broadcast in %s" % games_dir)
        self.pace = pace
        self.demo = demo
        self.host = host
        self.time_scale = time_scale
        self.random = random.Random(seed)
        self.clients = {}
        self.next_cid = 1
        self.next_user_no = 1
        self.games = [None] * SLOTS
        self.received = asyncio.Queue()   # (client id, decoded message) from clients
        self.peers = {}                   # user number -> Peer (the control's own clients)
        self.viewers = []                 # Peer of each demo viewer (task set once logged in)
        self._viewer_addresses = set()    # the demo viewers' ends of their connections
        self._newcomers = asyncio.Queue()  # tags of clients that logged in (demo greetings)
        self.echo_delay = 0.0             # seconds before a client's game message is relayed
        self.malformed = 0
        self.session_port = self.web_port = self.control_port = None
        self._servers = []
        self._tasks = []

    # ------------------------------------------------------------ lifecycle
    async def start(self, session_port=0, web_port=0, control_port=None):
        srv = await asyncio.start_server(self._serve_client, self.host, session_port)
        self.session_port = srv.sockets[0].getsockname()[1]
        web = await asyncio.start_server(self._serve_web, self.host, web_port)
        self.web_port = web.sockets[0].getsockname()[1]
        self._servers += [srv, web]
        if control_port is not None:
            ctl = await asyncio.start_server(self._serve_control, self.host, control_port)
            self.control_port = ctl.sockets[0].getsockname()[1]
            self._servers.append(ctl)
        if self.demo:
            for slot, path in enumerate(self.record_paths()[:SLOTS]):
                self._tasks.append(asyncio.ensure_future(self._demo_game(slot, path)))
            self._tasks.append(asyncio.ensure_future(self._demo_viewers()))

    async def stop(self):
        for t in self._tasks:
            t.cancel()
        for peer in list(self.peers.values()) + self.viewers:
            if peer.task:
                peer.task.cancel()
            await peer.client.close()
        for s in self._servers:
            s.close()
        tasks = [c.task for c in self.clients.values()] + self._tasks
        for c in list(self.clients.values()):
            c.writer.close()
            c.task.cancel()
        await asyncio.gather(*tasks, return_exceptions=True)
        for s in self._servers:
            await s.wait_closed()

    def ports(self):
        return {"session_port": self.session_port, "web_port": self.web_port,
                "control_port": self.control_port}

    # ------------------------------------------------------------ records
    def record_paths(self):
        if not self.games_dir or not os.path.isdir(self.games_dir):
            return []
        return sorted(os.path.join(self.games_dir, f) for f in os.listdir(self.games_dir)
                      if f.lower().endswith(".sgf"))

    # ------------------------------------------------------------ session side
    async def _serve_client(self, reader, writer):
        cid = "C%d" % self.next_cid
        self.next_cid += 1
        client = Client(self, reader, writer, cid)
        self.clients[cid] = client
        client.task = asyncio.current_task()
        log(cid, "connected")
        try:
            while True:
                head = await reader.readexactly(4)
                code = head[0] | head[1] << 8
                size = head[2] | head[3] << 8
                if size < 4 or size > MAX_FRAME:
                    # No way to find the next message: the stream is dropped.
                    self.malformed += 1
                    log(cid, "MALFORMED header code=%d size=%d; closing" % (code, size))
                    break
                raw = head + await reader.readexactly(size - 4)
                if not simwire.check_size(code, size, from_client=True):
                    self.malformed += 1
                    log(cid, "MALFORMED code=%d size=%d dropped" % (code, size))
                    continue
                try:
                    msg = simwire.decode(raw, from_client=True)
                except simwire.WireError as e:
                    self.malformed += 1
                    log(cid, "MALFORMED code=%d: %s" % (code, e))
                    continue
                fault = simwire.validate_client_message(msg, raw)
                if fault:
                    self.malformed += 1
                    log(cid, "MALFORMED %s: %s; dropped" % (simwire.describe(msg), fault))
                    continue
                log("%s->S" % cid, simwire.describe(msg))
                try:
                    self._handle(client, msg)
                except Exception as e:  # a handler fault must not end the server
                    log(cid, "ERROR handling", simwire.describe(msg), repr(e))
                await self.received.put((cid, msg))
                await writer.drain()
        except (asyncio.IncompleteReadError, ConnectionError, asyncio.CancelledError):
            pass
        finally:
            self.clients.pop(cid, None)
            for g in self.games:
                if g and g.caster_client is client:
                    g.caster_client = None
            writer.close()
            log(cid, "disconnected")

    def logged_in_clients(self):
        return [c for c in self.clients.values() if c.logged_in]

    def broadcast(self, msg):
        for c in self.logged_in_clients():
            c.send(msg)

    def _handle(self, client, msg):
        code = msg["code"]
        if code == 20000:
            self._login(client, msg)
            return
        if not client.logged_in:
            log(client.cid, "ignored before login:", msg["name"])
            return
        if code in (23020, 23050, 23060):
            self.broadcast(msg)            # everyone, the speaker included
        elif code == 50005:
            target = msg["target"]["user_no"]
            for c in self.logged_in_clients():
                if c.user_no == target or c is client:
                    c.send(msg)
        elif code == 14000:
            target = msg["target"]["user_no"]
            for c in self.logged_in_clients():
                if c.user_no == target:
                    c.send({"code": 14005, "seconds": 300})
        elif code == 25045:
            n = len(self.logged_in_clients())
            client.send({"code": 25045, "tag": client.tag, "now_kr": n, "now_en": 0,
                         "total_kr": self.next_user_no - 1, "total_en": 0})
        elif code == 55050:
            self._time_record(client, msg["slot"])
        elif code == 55060:
            self._schedule(client, msg)
        else:
            self._game_message(client, msg)

    def _login(self, client, msg):
        if client.logged_in:
            log(client.cid, "second login ignored")
            return
        client.user_no = self.next_user_no
        self.next_user_no += 1
        client.name_a, client.name_b, client.level = msg["name_a"], msg["name_b"], msg["level"]
        # Order flag 2 puts a viewer's nickname first, so that others see it and the client
        # knows its own chat lines; staff keep their login ID first, which is the name a
        # caster's client looks for in the caster tag of the games it opens.
        order = 1 if is_staff_id(client.name_a) else 2
        name1, name2 = (client.name_b, client.name_a) if order == 2 else (client.name_a,
                                                                          client.name_b)
        client.tag = {"user_no": client.user_no, "kind": simwire.CLIENT_KIND,
                      "level": client.level, "name1": name1, "name2": name2}
        client.send({"code": 21030, "user_no": client.user_no, "order": order,
                     "table_size": 1000})
        # The games first: the client takes the end of the user list as the moment to
        # see whether any game is live.
        for slot, g in enumerate(self.games):
            if g:
                self.send_game_state(client, slot, g)
        self.send_user_list(client)
        if self.demo and client.writer.get_extra_info("peername") not in self._viewer_addresses:
            self._newcomers.put_nowait(client.tag)

    def send_user_list(self, client):
        client.send({"code": 25010})
        users = [{"index": c.user_no, "state": 1, "tag": c.tag, "value": 0}
                 for c in self.logged_in_clients()]
        for i in range(0, len(users), 25):
            client.send({"code": 25030, "users": users[i:i + 25]})
        client.send({"code": 25020})

    def send_game_state(self, client, slot, g):
        """What a late joiner needs: the game, its information, photos and moves."""
        client.send(g.open_msg)
        if g.info:
            client.send(g.info)
            self._send_photos(client, g)
        # The client plays each list on the board as it stands, so a long game goes out
        # as several lists of at most 400 moves, in order.
        for i in range(0, len(g.moves), 400):
            part = g.moves[i:i + 400]
            client.send({"code": 54000, "slot": slot, "items": [(x, y, 0) for x, y in part]})
        if g.review is not None and g.is_commentator(client):
            client.send(g.review_snapshot(slot))

    def _send_photos(self, client, g):
        for name, data in ((g.info.get("black_photo"), PHOTO_BLACK),
                           (g.info.get("white_photo"), PHOTO_WHITE)):
            if not name:
                continue
            chunks = [data[i:i + 2048] for i in range(0, len(data), 2048)] or [b""]
            for i, part in enumerate(chunks):
                client.send({"code": 55030, "chunks": len(chunks), "chunk": i + 1,
                             "name": name, "data": part})

    def _game_message(self, client, msg):
        code = msg["code"]
        slot = msg.get("slot", 0)
        if not 0 <= slot < SLOTS:
            log(client.cid, "slot %d out of range; dropped" % slot)
            return
        g = self.games[slot]
        if code == 55010:
            if g is not None:
                log(client.cid, "slot %d already open" % slot)
                client.send(msg)
                return
            if msg["caster"]["user_no"] != client.user_no:
                log(client.cid, "55010 with another identity; dropped")
                return
            self.open_game(msg, client)
            return
        if g is None:
            log(client.cid, "slot %d not open; dropped" % slot)
            return
        caster = client.is_caster_of(g)
        commentator = caster or g.is_commentator(client)
        needs_caster = code in (55015, 55035, 55040, 55020, 54005, 55005)
        if (needs_caster and not caster and not (code == 55005 and commentator)) or \
                (code in (53015, 53035, 55000, 55025) and not commentator):
            log(client.cid, "%s not permitted for this client; dropped" % msg["name"])
            return
        if self.echo_delay > 0:
            # A server that answers a moment later, as a distant one does.
            asyncio.get_event_loop().call_later(self.echo_delay, self.apply_game_message, msg)
            return
        self.apply_game_message(msg)

    # ------------------------------------------------------------ game state
    def open_game(self, msg, caster_client=None):
        slot = msg["slot"]
        self.games[slot] = Game(msg, caster_client)
        self.broadcast(msg)

    def apply_game_message(self, msg):
        """Updates the slot's state and relays the message to every viewer."""
        code, slot = msg["code"], msg.get("slot", 0)
        g = self.games[slot]
        if code == 55015:
            n = msg["move"]
            if n < 1 or n > len(g.moves) + 1:
                log("move %d does not follow %d moves; dropped" % (n, len(g.moves)))
                return
            del g.moves[n - 1:]
            del g.stamps[n - 1:]
            g.moves.append((msg["x"], msg["y"]))
            g.stamps.append(int(time.time()))
            side = (n + 1) % 2
            g.clock[side] = msg["clock"] & 0xFFFF
            g.periods[side] = (msg["clock"] >> 16) & 0xFF
        elif code == 55035:
            g.running = bool(msg["value"])
        elif code == 55040:
            g.clock[1 if msg["side"] else 0] = msg["seconds"]
        elif code == 54005:
            g.info = dict(msg)
        elif code in (55000, 55005, 55025):
            g.notes.append((code, msg))
        elif code == 53035:
            g.follow_review(msg)
        if code in (53015, 53035):
            # The shared board is the commentators' own: the sender hears its echo too.
            for c in self.logged_in_clients():
                if g.is_commentator(c):
                    c.send(msg)
            return
        self.broadcast(msg)
        if code == 54005:
            for c in self.logged_in_clients():
                self._send_photos(c, g)
        if code == 55020:
            self.games[slot] = None

    def _time_record(self, client, slot):
        g = self.games[slot] if 0 <= slot < SLOTS else None
        if g is None:
            return
        stamps = g.stamps[:400]
        client.send({"code": 55050, "slot": slot, "start": g.start_stamp,
                     "lunch_after": g.lunch[0], "lunch_start": g.lunch[1],
                     "lunch_end": g.lunch[2], "stamps": [s % 4294080 for s in stamps]})

    def _schedule(self, client, msg):
        g = self.games[msg["slot"]] if 0 <= msg["slot"] < SLOTS else None
        if g is not None:
            now = int(time.time())
            if msg["event"] == 0:
                g.start_stamp = now
            elif msg["event"] == 1:
                g.lunch[0], g.lunch[1] = msg["move_count"], now
            elif msg["event"] == 2:
                g.lunch[2] = now
        client.send(msg)

    def next_server(self):
        self.broadcast({"code": 11080})

    # ------------------------------------------------------------ demo
    def load_record(self, path):
        with open(path, "rb") as f:
            raw = f.read()
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError:
            text = raw.decode("cp949", errors="replace")
        return parse_sgf(text)

    async def _demo_game(self, slot, path):
        try:
            rec = self.load_record(path)
            caster = {"user_no": 9000 + slot, "kind": simwire.CLIENT_KIND, "level": 69,
                      "name1": "democast", "name2": "demoins%dlg" % slot}
            main_time = 3600
            self.open_game({"code": 55010, "caster": caster, "slot": slot, "komi": rec["komi"],
                            "main_time": main_time, "black_time": main_time,
                            "white_time": main_time, "black_periods": 3, "white_periods": 3,
                            "byo_seconds": 60, "byo_count": 3, "clock_running": 1})
            self.apply_game_message({
                "code": 54005, "slot": slot, "kind": simwire.CLIENT_KIND,
                "black": rec["black"], "white": rec["white"], "commentator": "Demo",
                "caster": "democast", "black_photo": "b%d.jpg" % slot,
                "white_photo": "w%d.jpg" % slot, "title": rec["title"],
                "memo": "%s - %s" % (rec["black"], rec["white"])})
            g = self.games[slot]
            for n, (x, y) in enumerate(rec["moves"], start=1):
                await asyncio.sleep(self.pace * (0.5 + self.random.random()))
                if self.games[slot] is not g:
                    return
                side = (n + 1) % 2
                spent = max(1, int(self.pace * self.time_scale * self.random.random()))
                g.clock[side] = max(0, g.clock[side] - spent)
                self.apply_game_message({"code": 55015, "slot": slot, "move": n, "x": x, "y": y,
                                         "clock": g.clock_word(side)})
                review = n % DEMO_REVIEW_EVERY == DEMO_REVIEW_FIRST and x
                # The reviewed move has its comment too: the review shows it beside the board.
                if n % DEMO_COMMENT_EVERY == 1 or review:
                    line = self.random.choice(DEMO_LINES)
                    self.apply_game_message({"code": 55005, "slot": slot, "sender": caster,
                                             "move": n, "text": line})
                if review:
                    await self._demo_review(slot, g, n, x, y)
                if n % 25 == 0 and x:
                    # A reference diagram: the played point and a reply beside it.
                    rx, ry = (x % 19) + 1, y
                    code = (simwire.num2(n + 1) + simwire.num2(2) + chr(65 + x) + chr(65 + y) +
                            chr(65 + rx) + chr(65 + ry) + "\\!" + simwire.num2(0) + "\\!" +
                            "참고도입니다.")
                    self.apply_game_message({"code": 55000, "slot": slot, "sender": caster,
                                             "move": n, "text": code})
            await asyncio.sleep(self.pace * 5)
            self.apply_game_message({"code": 55020, "slot": slot, "value": 0})
        except asyncio.CancelledError:
            raise
        except Exception as e:
            log("demo game on slot %d stopped: %r" % (slot, e))

    async def _demo_review(self, slot, g, n, x, y):
        """A commentator's review of move n: two variation moves beside the last one,
        shown on the commentators' boards, then the end of the review."""
        name2 = g.caster.get("name2", "")
        helper = {"user_no": 9100 + slot, "kind": simwire.CLIENT_KIND, "level": 69,
                  "name1": name2[:6] + "c" + name2[7:], "name2": name2[:6] + "c" + name2[7:]}

        def step(move, sx, sy, kind):
            return {"code": 53035, "slot": slot, "sender": helper, "first": n, "move": move,
                    "x": sx, "y": sy, "kind": kind}
        self.apply_game_message(step(n, 0, 0, 0))
        for i, (vx, vy) in enumerate((((x % 19) + 1, y), (x, (y % 19) + 1))):
            await asyncio.sleep(self.pace * 0.5)
            if self.games[slot] is not g:
                return
            self.apply_game_message(step(n + 1 + i, vx, vy, 1))
        await asyncio.sleep(self.pace)
        if self.games[slot] is g:
            self.apply_game_message(step(n + 2, 0, 0, 5))

    async def _demo_viewers(self):
        """The demo's viewers: clients on real connections to this server, logged in as a
        viewer's client logs in, who chat in the lobby through it. Two of them greet each
        client that logs in; one or another says something every few moves meanwhile."""
        try:
            for nickname, level in DEMO_VIEWERS:
                c = SimClient()
                await c.connect(self.session_port, self.host)
                self._viewer_addresses.add(c.writer.get_extra_info("sockname"))
                viewer = Peer(c)
                self.viewers.append(viewer)
                login_id = "lg" + "".join(self.random.choice("abcdefghijklmnopqrstuvwxyz")
                                          for _ in range(8))
                await c.login(login_id, nickname_field(nickname), level)
                viewer.task = asyncio.ensure_future(viewer.run())
            chatter = list(DEMO_CHAT)
            self.random.shuffle(chatter)
            said = 0
            while True:
                try:
                    await asyncio.wait_for(self._newcomers.get(),
                                           self.pace * (1.0 + 2.0 * self.random.random()))
                except asyncio.TimeoutError:
                    self._viewer_says(self.random.choice(self.viewers),
                                      chatter[said % len(chatter)])
                    said += 1
                    continue
                greetings = self.random.sample(DEMO_GREETINGS, 2)
                for viewer, line in zip(self.random.sample(self.viewers, 2), greetings):
                    await asyncio.sleep(self.pace * (0.2 + 0.3 * self.random.random()))
                    self._viewer_says(viewer, line)
        except asyncio.CancelledError:
            raise
        except Exception as e:
            log("demo viewers stopped: %r" % e)

    def _viewer_says(self, viewer, text):
        viewer.client.send({"code": 23050, "target": 100, "speaker": viewer.client.tag,
                            "text": text})

    # ------------------------------------------------------------ web host
    async def _serve_web(self, reader, writer):
        try:
            request = await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), 10)
            line = request.split(b"\r\n", 1)[0].decode("latin-1")
            parts = line.split()
            path = parts[1] if len(parts) >= 2 else "/"
            status, ctype, body = self.web_response(path)
            log("WEB", line, "->", status)
            head = ("HTTP/1.1 %s\r\nContent-Type: %s\r\nContent-Length: %d\r\n"
                    "Connection: close\r\n\r\n" % (status, ctype, len(body)))
            writer.write(head.encode("latin-1") + body)
            await writer.drain()
        except (asyncio.IncompleteReadError, asyncio.LimitOverrunError, asyncio.TimeoutError,
                ConnectionError):
            pass
        finally:
            writer.close()

    def progress_text(self):
        return "1\r\n36\r\n1\r\n%s\r\n%d\r\n" % (self.host, self.session_port)

    def web_response(self, path):
        path = path.split("?", 1)[0]
        if path == "/live/progress.txt":
            return "200 OK", "text/plain", self.progress_text().encode("ascii")
        prefix = "/halvorn/plexor/gibo/"
        if path.startswith(prefix) and path.endswith(".sgf"):
            number = path[len(prefix):-4]
            paths = self.record_paths()
            if number.isdigit() and 1 <= int(number) <= len(paths):
                with open(paths[int(number) - 1], "rb") as f:
                    return "200 OK", "application/x-go-sgf", f.read()
            return "404 Not Found", "text/plain", b"no such record\r\n"
        pages = {
            "/2008_amateur/ebody.htm": "Kestrun live broadcast",
            "/2008_amateur/ebanner.htm": "Kestrun banner",
            "/live/vesk/banner.php": "Kestrun banner",
        }
        if path in pages:
            games = "".join("<li>%d: %s</li>" % (i + 1, (g.info or {}).get("title", "")
                                                  if g else "-")
                            for i, g in enumerate(self.games))
            html = ("<html><head><meta charset=\"utf-8\"><title>%s</title></head><body>"
                    "<h1>%s</h1><ul>%s</ul></body></html>" % (pages[path], pages[path], games))
            return "200 OK", "text/html; charset=utf-8", html.encode("utf-8")
        return "404 Not Found", "text/plain", b"not found\r\n"

    # ------------------------------------------------------------ control channel
    async def _serve_control(self, reader, writer):
        while True:
            line = await reader.readline()
            if not line:
                break
            try:
                answer = await self.control(json.loads(line))
            except Exception as e:
                answer = {"ok": False, "error": repr(e)}
            writer.write((json.dumps(answer, ensure_ascii=False, default=_json_default) +
                          "\n").encode("utf-8"))
            await writer.drain()
            if answer.get("quit"):
                asyncio.get_event_loop().call_soon(_request_exit)
        writer.close()

    async def control(self, cmd):
        """One scripted step. Commands: send, send_raw, expect, clients, games, next_server,
        quit."""
        op = cmd.get("cmd")
        if op == "send":
            msg = _from_json(cmd["msg"])
            targets = self._targets(cmd.get("to", "all"))
            if cmd.get("to", "all") == "all" and msg["code"] in (
                    55010, 55015, 55035, 55040, 55020, 54005, 55000, 55005, 55025, 53015,
                    53035, 52030):
                if msg["code"] == 55010:
                    self.open_game(msg)
                elif self.games[msg.get("slot", 0)] is not None or msg["code"] == 52030:
                    if msg["code"] == 52030:
                        self.broadcast(msg)
                    else:
                        self.apply_game_message(msg)
                else:
                    return {"ok": False, "error": "slot not open"}
            else:
                for c in targets:
                    c.send(msg)
            return {"ok": True, "sent": len(targets)}
        if op == "send_raw":
            raw = bytes.fromhex(cmd["hex"])
            targets = self._targets(cmd.get("to", "all"))
            for c in targets:
                c.send_bytes(raw, "raw %d bytes" % len(raw))
            return {"ok": True, "sent": len(targets)}
        if op == "expect":
            deadline = time.monotonic() + float(cmd.get("timeout", 5))
            while True:
                left = deadline - time.monotonic()
                if left <= 0:
                    return {"ok": False, "error": "timeout"}
                try:
                    cid, msg = await asyncio.wait_for(self.received.get(), left)
                except asyncio.TimeoutError:
                    return {"ok": False, "error": "timeout"}
                if "code" not in cmd or cmd["code"] == msg["code"]:
                    return {"ok": True, "from": cid, "msg": msg}
        if op == "connect":
            c = SimClient()
            await c.connect(self.session_port, self.host)
            await c.login(cmd.get("name_a", ""), cmd.get("name_b", ""), cmd.get("level", 5))
            peer = Peer(c)
            peer.task = asyncio.ensure_future(peer.run())
            self.peers[c.user_no] = peer
            return {"ok": True, "user_no": c.user_no}
        if op in ("peer_send", "peer_board"):
            peer = self.peers.get(cmd.get("user_no"))
            if peer is None:
                return {"ok": False, "error": "no such peer"}
            if op == "peer_board":
                slot = cmd.get("slot", 0)
                return {"ok": True, "moves": peer.board(slot), "review": peer.reviews.get(slot)}
            msg = _from_json(cmd["msg"])
            if msg["code"] in (53035, 55000, 55005, 55025) and "sender" not in msg:
                msg["sender"] = peer.client.tag
            if msg["code"] in (23020, 23050, 23060) and "speaker" not in msg:
                msg["speaker"] = peer.client.tag
            peer.client.send(msg)
            await peer.client.writer.drain()
            return {"ok": True}
        if op == "echo_delay":
            self.echo_delay = max(0.0, float(cmd.get("seconds", 0)))
            return {"ok": True}
        if op == "clients":
            return {"ok": True, "clients": [
                {"id": c.cid, "user_no": c.user_no, "name_a": c.name_a, "name_b": c.name_b}
                for c in self.clients.values()]}
        if op == "games":
            return {"ok": True, "games": [
                None if g is None else {"moves": len(g.moves), "caster": g.caster,
                                        "clock": g.clock, "running": g.running,
                                        "review": g.review, "info": g.info,
                                        "notes": len(g.notes), "last": g.moves[-1:],
                                        "open": g.open_msg}
                for g in self.games]}
        if op == "drop":
            # The server goes away: what was sent is flushed, then the connection closes.
            targets = self._targets(cmd.get("to", "all"))
            for c in targets:
                c.writer.close()
            return {"ok": True, "dropped": len(targets)}
        if op == "next_server":
            self.next_server()
            return {"ok": True}
        if op == "quit":
            return {"ok": True, "quit": True}
        return {"ok": False, "error": "unknown command %r" % op}

    def _targets(self, to):
        if to == "all":
            return self.logged_in_clients()
        if isinstance(to, int):
            return [c for c in self.logged_in_clients() if c.user_no == to]
        return [c for c in self.clients.values() if c.cid == to]


def _json_default(value):
    if isinstance(value, (bytes, bytearray)):
        return value.hex()
    return str(value)


def _from_json(msg):
    msg = dict(msg)
    if isinstance(msg.get("data"), str):
        msg["data"] = bytes.fromhex(msg["data"])
    return msg


_exit_event = None


def _request_exit():
    if _exit_event is not None:
        _exit_event.set()


def nickname_field(nickname):
    """The login's nickname field as the client's login dialog makes it: the nickname
    padded with blanks to 8 bytes of code page 949, then "lg"."""
    return nickname + " " * max(0, 8 - len(simwire.cp949(nickname))) + "lg"


def parse_sgf(text):
    """Main line of a standard SGF record: players, title, komi and moves on the wire's
    coordinates."""
    import re
    def prop(name):
        m = re.search(r"(?<![A-Z])" + name + r"\[((?:[^\]\\]|\\.)*)\]", text)
        return m.group(1) if m else ""
    moves = [simwire.sgf_to_wire(p) for _, p in re.findall(r";\s*([BW])\[([a-t]{0,2})\]", text)]
    try:
        komi = int(float(prop("KM") or "6.5"))
    except ValueError:
        komi = 6
    black, white = prop("PB"), prop("PW")
    event = prop("EV") or prop("GN")
    rnd = prop("RO")
    if event:
        title = "%s %s" % (event, rnd) if rnd else event
    else:
        title = " - ".join(p for p in (black, white) if p) or "Game"
    return {"black": black, "white": white, "title": title,
            "komi": max(0, min(255, komi)), "moves": moves}


async def _main(args):
    global _exit_event
    _exit_event = asyncio.Event()
    sim = BroadcastSim(games_dir=args.games, pace=args.pace, demo=args.demo, host=args.host,
                       seed=args.seed)
    control = args.control_port if args.control_port is not None else (0 if args.script else None)
    await sim.start(args.session_port, args.web_port, control)
    print(json.dumps(sim.ports()), flush=True)
    waiters = [asyncio.ensure_future(_exit_event.wait())]
    if args.duration:
        waiters.append(asyncio.ensure_future(asyncio.sleep(args.duration)))
    await asyncio.wait(waiters, return_when=asyncio.FIRST_COMPLETED)
    await sim.stop()


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--session-port", type=int, default=0)
    p.add_argument("--web-port", type=int, default=0)
    p.add_argument("--control-port", type=int, default=None,
                   help="JSON-lines control channel (0: any free port)")
    p.add_argument("--script", action="store_true", help="scripted mode: open the control port")
    p.add_argument("--demo", action="store_true", help="broadcast records as live games")
    p.add_argument("--games", default=DEFAULT_GAMES,
                   help="folder of SGF records (default: the repository's data/historical-games)")
    p.add_argument("--pace", type=float, default=2.0, help="mean seconds between demo moves")
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--duration", type=float, default=0, help="stop after this many seconds")
    args = p.parse_args(argv)
    try:
        asyncio.run(_main(args))
    except GamesFolderError as e:
        print("broadcast-sim: %s" % e, file=sys.stderr)
        sys.exit(2)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
