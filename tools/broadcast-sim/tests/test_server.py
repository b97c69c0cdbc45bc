import asyncio
import contextlib
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import broadcast_sim  # noqa: E402
import simwire  # noqa: E402
from simclient import SimClient  # noqa: E402

GAMES = broadcast_sim.DEFAULT_GAMES


class ServerTest(unittest.IsolatedAsyncioTestCase):
    async def asyncSetUp(self):
        self.sim = broadcast_sim.BroadcastSim(games_dir=GAMES, pace=0.01, seed=1)
        await self.sim.start()
        self.clients = []

    async def asyncTearDown(self):
        for c in self.clients:
            await c.close()
        await self.sim.stop()

    async def settled(self, probe, want, timeout=5.0):
        """What probe() gives once it gives want, or by the timeout: the peer takes what
        the server relays in its own time, which a loaded machine stretches."""
        loop = asyncio.get_running_loop()
        deadline = loop.time() + timeout
        while True:
            got = await probe()
            if got == want or loop.time() >= deadline:
                return got
            await asyncio.sleep(0.02)

    async def client(self, name_a, name_b):
        c = SimClient()
        await c.connect(self.sim.session_port)
        self.clients.append(c)
        await c.login(name_a, name_b)
        return c

    async def test_login_and_user_list(self):
        a = await self.client("lgaaaaaaaa", "alpha   lg")
        self.assertEqual(a.user_no, 1)
        b = SimClient()
        await b.connect(self.sim.session_port)
        self.clients.append(b)
        accepted, users = await b.login("lgbbbbbbbb", "beta    lg")
        self.assertEqual(accepted["order"], 2)
        self.assertEqual(sorted(u["tag"]["name1"] for u in users), ["alpha   lg", "beta    lg"])

    async def test_chat_is_relayed_and_echoed(self):
        a = await self.client("lgaaaaaaaa", "alpha   lg")
        b = await self.client("lgbbbbbbbb", "beta    lg")
        a.send({"code": 23050, "target": 100, "speaker": a.tag, "text": "안녕하세요"})
        for c in (a, b):
            msg = await c.expect(23050)
            self.assertEqual(msg["text"], "안녕하세요")
            self.assertEqual(msg["speaker"]["user_no"], a.user_no)

    async def test_memo_and_ban_reach_their_target(self):
        a = await self.client("lgaaaaaaaa", "alpha   lg")
        b = await self.client("lgbbbbbbbb", "beta    lg")
        a.send({"code": 50005, "sender": a.tag, "target": b.tag, "flag": 0, "number": 20101})
        self.assertEqual((await b.expect(50005))["number"], 20101)
        self.assertEqual((await a.expect(50005))["number"], 20101)
        a.send({"code": 14000, "target": b.tag})
        self.assertEqual((await b.expect(14005))["seconds"], 300)

    async def test_caster_opens_game_and_late_joiner_gets_the_moves(self):
        caster = await self.client("zavizozo", "caster  lg")
        caster.send({"code": 55010, "caster": caster.tag, "slot": 1, "komi": 6,
                     "main_time": 600, "black_time": 600, "white_time": 600,
                     "black_periods": 3, "white_periods": 3, "byo_seconds": 30, "byo_count": 3,
                     "clock_running": 1})
        opened = await caster.expect(55010)
        self.assertEqual(opened["slot"], 1)
        for n, (x, y) in enumerate([(16, 4), (4, 16), (17, 16)], start=1):
            caster.send({"code": 55015, "slot": 1, "move": n, "x": x, "y": y, "clock": 590})
            self.assertEqual((await caster.expect(55015))["move"], n)
        # A correction replaces move 3.
        caster.send({"code": 55015, "slot": 1, "move": 3, "x": 3, "y": 3, "clock": 580})
        await caster.expect(55015)
        caster.send({"code": 55035, "slot": 1, "value": 0})
        self.assertEqual((await caster.expect(55035))["value"], 0)

        late = SimClient()
        await late.connect(self.sim.session_port)
        self.clients.append(late)
        await late.login("lglatelate", "late    lg")
        self.assertEqual((await late.expect(55010))["slot"], 1)
        moves = await late.expect(54000)
        self.assertEqual(moves["items"], [(16, 4, 0), (4, 16, 0), (3, 3, 0)])

    async def test_live_games_come_before_the_end_of_the_user_list(self):
        caster = await self.client("zavizozo", "caster  lg")
        caster.send({"code": 55010, "caster": caster.tag, "slot": 2, "clock_running": 1})
        await caster.expect(55010)
        late = SimClient()
        await late.connect(self.sim.session_port)
        self.clients.append(late)
        await late.login("lglatelate", "late    lg")
        # Everything of the game arrived before the user list began.
        self.assertEqual([m["code"] for m in late.backlog][:1], [55010])

    async def test_viewer_cannot_move(self):
        caster = await self.client("zavizozo", "caster  lg")
        viewer = await self.client("lgvvvvvvvv", "viewer  lg")
        caster.send({"code": 55010, "caster": caster.tag, "slot": 0, "clock_running": 1})
        await viewer.expect(55010)
        viewer.send({"code": 55015, "slot": 0, "move": 1, "x": 4, "y": 4, "clock": 1})
        viewer.send({"code": 23050, "target": 100, "speaker": viewer.tag, "text": "after"})
        # The move is dropped: the next thing the viewer sees is its own chat line.
        self.assertEqual((await viewer.receive())["code"], 23050)

    async def test_commentators_relay_marks_and_review_steps(self):
        caster = await self.client("zavizozo", "castinga")
        self.assertEqual(caster.tag["name1"], "zavizozo")  # staff keep their ID first
        # The commentator names derive from the caster's second name: its seventh
        # character becomes "c" (a nickname) or "d" (a login ID, the diagram commentator).
        commentator = await self.client("castinda", "note    lg")
        second = await self.client("lgcccccccc", "castinca")
        viewer = await self.client("lgvvvvvvvv", "viewer  lg")
        caster.send({"code": 55010, "caster": caster.tag, "slot": 0, "clock_running": 1})
        for c in (commentator, second, viewer):
            await c.expect(55010, skip="any")
        viewer.send({"code": 53015, "slot": 0, "items": [(1, 1, 100)]})      # not permitted
        commentator.send({"code": 53015, "slot": 0, "items": [(3, 4, 101)]})
        # The shared board is the commentators': the sender hears its echo, viewers nothing.
        for c in (commentator, second):
            self.assertEqual((await c.expect(53015))["items"], [(3, 4, 101)])
        commentator.send({"code": 53035, "slot": 0, "sender": commentator.tag, "first": 0,
                          "move": 0, "kind": 0})
        for c in (commentator, second):
            self.assertEqual((await c.expect(53035))["kind"], 0)
        commentator.send({"code": 55025, "slot": 0, "sender": commentator.tag, "text": "해설"})
        self.assertEqual((await viewer.expect(55025))["text"], "해설")  # nothing before it
        await self.sim.control({"cmd": "send", "msg": {"code": 52030, "slot": 0, "show": 5,
                                                       "items": [(4, 4, 0)]}})
        self.assertEqual((await viewer.expect(52030))["show"], 5)
        caster.send({"code": 55020, "slot": 0, "value": 0})
        await viewer.expect(55020)
        self.assertIsNone(self.sim.games[0])

    async def test_a_commentator_joining_a_review_gets_its_snapshot(self):
        caster = await self.client("zavizozo", "castinga")
        commentator = await self.client("lgcccccccc", "castinca")
        caster.send({"code": 55010, "caster": caster.tag, "slot": 1, "clock_running": 1})
        await commentator.expect(55010, skip="any")
        for n, (x, y) in enumerate(((4, 4), (16, 16), (4, 16)), start=1):
            caster.send({"code": 55015, "slot": 1, "move": n, "x": x, "y": y, "clock": 60})
            await commentator.expect(55015, skip="any")

        def step(move, x, y, kind):
            return {"code": 53035, "slot": 1, "sender": commentator.tag, "first": 2,
                    "move": move, "x": x, "y": y, "kind": kind}
        commentator.send(step(2, 0, 0, 0))
        commentator.send(step(3, 10, 10, 1))
        commentator.send(step(4, 11, 10, 1))
        commentator.send(step(3, 0, 0, 2))  # one taken back
        for _ in range(4):
            await commentator.expect(53035)
        late = await self.client("lgdddddddd", "castinca")
        snapshot = await late.expect(52030, skip="any")
        self.assertEqual(snapshot["show"], 2)
        self.assertEqual(snapshot["items"], [(10, 10, 0)])
        commentator.send(step(3, 0, 0, 5))
        await late.expect(53035)
        self.assertIsNone(self.sim.games[1].review)
        viewer = await self.client("lgvvvvvvvv", "viewer  lg")
        with self.assertRaises(asyncio.TimeoutError):
            await viewer.expect(52030, timeout=0.3, skip="any")

    async def test_a_peer_of_the_control_channel_reviews_and_follows(self):
        caster = await self.client("zavizozo", "castinga")
        caster.send({"code": 55010, "caster": caster.tag, "slot": 0, "clock_running": 1})
        for n, (x, y) in enumerate(((4, 4), (16, 16), (4, 16)), start=1):
            caster.send({"code": 55015, "slot": 0, "move": n, "x": x, "y": y, "clock": 60})
            await caster.expect(55015, skip="any")
        peer = (await self.sim.control({"cmd": "connect", "name_a": "lgpeer0001",
                                        "name_b": "castinca"}))["user_no"]

        async def moves():
            return (await self.sim.control({"cmd": "peer_board", "user_no": peer}))["moves"]

        async def board(want=None, part=slice(None)):
            async def seen():
                return (await moves())[part]
            return await self.settled(seen, want)

        self.assertEqual(await board([(4, 4), (16, 16), (4, 16)]), [(4, 4), (16, 16), (4, 16)])

        async def step(move, x, y, kind):
            answer = await self.sim.control({"cmd": "peer_send", "user_no": peer, "msg": {
                "code": 53035, "slot": 0, "first": 3, "move": move, "x": x, "y": y,
                "kind": kind}})
            self.assertTrue(answer["ok"])

        await step(3, 0, 0, 0)      # its own tag goes with the step: the server relays it
        await step(4, 10, 10, 1)
        self.assertEqual(await board([(10, 10)], slice(3, None)), [(10, 10)])
        await step(1, 0, 0, 3)      # below the review's start
        self.assertEqual(await board([(4, 4)]), [(4, 4)])
        await step(4, 0, 0, 5)
        self.assertEqual(await board(live := [(4, 4), (16, 16), (4, 16)]), live)
        self.assertIsNone(self.sim.games[0].review)
        self.assertFalse((await self.sim.control({"cmd": "peer_board", "user_no": 99}))["ok"])

    async def test_a_review_played_on_below_its_first_move_branches_there(self):
        caster = await self.client("zavizozo", "castinga")
        caster.send({"code": 55010, "caster": caster.tag, "slot": 0, "clock_running": 1})
        live = [(4, 4), (16, 16), (4, 16)]
        for n, (x, y) in enumerate(live, start=1):
            caster.send({"code": 55015, "slot": 0, "move": n, "x": x, "y": y, "clock": 60})
            await caster.expect(55015, skip="any")
        peer = (await self.sim.control({"cmd": "connect", "name_a": "lgpeer0001",
                                        "name_b": "castinca"}))["user_no"]
        opened = [(3, 0, 0, 0), (4, 10, 10, 1)]
        back_below = [(3, 0, 0, 2), (2, 0, 0, 2), (3, 11, 11, 1)]
        # (steps after the review opened at 3, what a joining commentator is sent, the board)
        cases = [
            (back_below[:2], (2, []), live[:2]),
            (back_below, (2, [(11, 11)]), live[:2] + [(11, 11)]),
            ([(1, 0, 0, 3), (2, 11, 11, 1)], (1, [(11, 11)]), live[:1] + [(11, 11)]),
            (back_below + [(4, 12, 12, 1), (2, 0, 0, 3), (4, 0, 0, 3)],
             (2, [(11, 11), (12, 12)]), live[:2] + [(11, 11), (12, 12)]),
        ]
        for i, (steps, (show, items), board) in enumerate(cases):
            with self.subTest(case=i):
                for move, x, y, kind in opened + steps:
                    await self.sim.control({"cmd": "peer_send", "user_no": peer, "msg": {
                        "code": 53035, "slot": 0, "first": 3, "move": move, "x": x, "y": y,
                        "kind": kind}})
                async def seen():
                    return (await self.sim.control({"cmd": "peer_board", "user_no": peer}))["moves"]
                self.assertEqual(await self.settled(seen, board), board)
                joiner = await self.client("lgjoin%04d" % i, "castinca")
                snapshot = await joiner.expect(52030, skip="any")
                self.assertEqual((snapshot["show"], snapshot["items"]),
                                 (show, [(x, y, 0) for x, y in items]))
                await self.sim.control({"cmd": "peer_send", "user_no": peer, "msg": {
                    "code": 53035, "slot": 0, "first": 3, "move": 3, "kind": 5}})

                async def review():
                    return self.sim.games[0].review
                self.assertIsNone(await self.settled(review, None))

    async def test_echoes_can_come_late(self):
        caster = await self.client("zavizozo", "castinga")
        caster.send({"code": 55010, "caster": caster.tag, "slot": 0, "clock_running": 1})
        await caster.expect(55010, skip="any")
        await self.sim.control({"cmd": "echo_delay", "seconds": 0.4})
        caster.send({"code": 55015, "slot": 0, "move": 1, "x": 4, "y": 4, "clock": 60})
        with self.assertRaises(asyncio.TimeoutError):
            await caster.expect(55015, timeout=0.2)
        self.assertEqual((await caster.expect(55015, timeout=1))["move"], 1)

    async def test_time_record_and_schedule(self):
        caster = await self.client("zavizozo", "caster  lg")
        caster.send({"code": 55010, "caster": caster.tag, "slot": 2})
        await caster.expect(55010)
        caster.send({"code": 55015, "slot": 2, "move": 1, "x": 4, "y": 4, "clock": 100})
        await caster.expect(55015)
        caster.send({"code": 55060, "user_no": caster.user_no, "slot": 2, "event": 1,
                     "move_count": 1})
        self.assertEqual((await caster.expect(55060))["event"], 1)
        caster.send({"code": 55050, "user_no": caster.user_no, "slot": 2})
        rec = await caster.expect(55050)
        self.assertEqual(rec["count"], 1)
        self.assertEqual(len(rec["stamps"]), 1)
        self.assertEqual(rec["lunch_after"], 1)

    async def test_malformed_messages_are_dropped_and_the_session_goes_on(self):
        a = await self.client("lgaaaaaaaa", "alpha   lg")
        a.send_raw(struct.pack("<HH", 55015, 19) + bytes(15))   # wrong size
        a.send_raw(struct.pack("<HH", 21030, 10) + bytes(6))    # a server-only code
        a.send({"code": 23050, "target": 100, "speaker": a.tag, "text": ""})  # empty is fine
        a.send({"code": 23050, "target": 100, "speaker": a.tag, "text": "still here"})
        msgs = [await a.receive(), await a.receive()]
        self.assertEqual([m["code"] for m in msgs], [23050, 23050])
        self.assertEqual(msgs[1]["text"], "still here")
        self.assertEqual(self.sim.malformed, 2)

    async def test_messages_that_break_the_tables_are_dropped(self):
        a = await self.client("zavizozo", "alpha   lg")
        a.send({"code": 55010, "caster": a.tag, "slot": 0, "clock_running": 1})
        await a.expect(55010)
        bad = [
            {"code": 23050, "target": 3, "speaker": a.tag, "text": "lobby chat to a slot"},
            {"code": 23020, "target": 7, "speaker": a.tag, "text": "no such room"},
            {"code": 55015, "slot": 0, "move": 1, "x": 20, "y": 4},
            {"code": 55015, "slot": 0, "move": 1, "x": 0, "y": 4},
            {"code": 55035, "slot": 0, "value": 2},
            {"code": 55040, "slot": 0, "side": 2},
            {"code": 55060, "user_no": a.user_no, "slot": 0, "event": 3},
        ]
        for msg in bad:
            a.send(msg)
        raw = bytearray(simwire.encode({"code": 54005, "slot": 0, "kind": 2, "memo": "m"},
                                       from_client=True))
        raw[-1] = ord("x")  # the counted zero byte is missing
        a.send_raw(bytes(raw))
        raw = bytearray(simwire.encode({"code": 23050, "target": 100, "speaker": a.tag,
                                        "text": "abc"}, from_client=True))
        raw[31] = 0
        a.send_raw(bytes(raw))
        a.send({"code": 55015, "slot": 0, "move": 1, "x": 4, "y": 4, "clock": 9})
        self.assertEqual((await a.receive())["code"], 55015)
        self.assertEqual(self.sim.malformed, len(bad) + 2)

    async def test_long_game_reaches_a_late_joiner_in_lists_of_400(self):
        caster = await self.client("zavizozo", "caster  lg")
        caster.send({"code": 55010, "caster": caster.tag, "slot": 0})
        await caster.expect(55010)
        points = [(1 + i % 19, 1 + (i // 19) % 19) for i in range(450)]
        for n, (x, y) in enumerate(points, start=1):
            caster.send({"code": 55015, "slot": 0, "move": n, "x": x, "y": y, "clock": 9})
        for n in range(1, 451):
            await caster.expect(55015)
        late = await self.client("lglatelate", "late    lg")
        await late.expect(55010)
        first = await late.expect(54000)
        second = await late.expect(54000)
        self.assertEqual(len(first["items"]), 400)
        self.assertEqual([it[:2] for it in first["items"] + second["items"]], points)

    async def test_unframeable_header_closes_only_that_client(self):
        a = await self.client("lgaaaaaaaa", "alpha   lg")
        b = await self.client("lgbbbbbbbb", "beta    lg")
        a.send_raw(struct.pack("<HH", 23050, 2))
        with self.assertRaises((asyncio.IncompleteReadError, ConnectionError)):
            await a.receive(timeout=2)
        b.send({"code": 23050, "target": 100, "speaker": b.tag, "text": "ok"})
        self.assertEqual((await b.expect(23050))["text"], "ok")

    async def test_control_channel_scripted_steps(self):
        a = await self.client("lgaaaaaaaa", "alpha   lg")
        answer = await self.sim.control({"cmd": "send", "msg": {
            "code": 55010, "slot": 3, "caster": {"user_no": 99, "kind": 2, "name1": "zavizozo",
                                                 "name2": "castinga"}, "clock_running": 1}})
        self.assertTrue(answer["ok"])
        await a.expect(55010)
        await self.sim.control({"cmd": "send", "msg": {"code": 55015, "slot": 3, "move": 1,
                                                       "x": 16, "y": 4, "clock": 1000}})
        self.assertEqual((await a.expect(55015))["x"], 16)
        a.send({"code": 23020, "target": 3, "speaker": a.tag, "text": "hi"})
        got = await self.sim.control({"cmd": "expect", "code": 23020, "timeout": 5})
        self.assertTrue(got["ok"])
        self.assertEqual(got["msg"]["text"], "hi")
        self.assertFalse((await self.sim.control({"cmd": "expect", "timeout": 0.1}))["ok"])
        await self.sim.control({"cmd": "next_server"})
        await a.expect(11080, skip=(23020,))

    async def test_drop_closes_a_connection_after_what_was_sent(self):
        a = await self.client("lgaaaaaaaa", "alpha   lg")
        b = await self.client("lgbbbbbbbb", "beta    lg")
        await self.sim.control({"cmd": "send", "to": a.user_no, "msg": {
            "code": 23050, "target": 100, "speaker": b.tag, "text": "last"}})
        answer = await self.sim.control({"cmd": "drop", "to": a.user_no})
        self.assertEqual(answer["dropped"], 1)
        self.assertEqual((await a.expect(23050))["text"], "last")
        with self.assertRaises((asyncio.IncompleteReadError, ConnectionError)):
            await a.receive(timeout=2)
        b.send({"code": 23050, "target": 100, "speaker": b.tag, "text": "ok"})
        self.assertEqual((await b.expect(23050))["text"], "ok")

    async def test_web_host(self):
        loop = asyncio.get_running_loop()

        def fetch(path):
            url = "http://127.0.0.1:%d%s" % (self.sim.web_port, path)
            try:
                with urllib.request.urlopen(url, timeout=5) as r:
                    return r.status, r.read()
            except urllib.error.HTTPError as e:
                return e.code, b""

        status, body = await loop.run_in_executor(None, fetch, "/live/progress.txt")
        self.assertEqual(status, 200)
        lines = body.decode().split("\r\n")
        self.assertEqual(lines[:5], ["1", "36", "1", "127.0.0.1", str(self.sim.session_port)])
        status, body = await loop.run_in_executor(None, fetch, "/halvorn/plexor/gibo/1.sgf")
        self.assertEqual(status, 200)
        self.assertTrue(body.startswith(b"(;"))
        for path in ("/halvorn/plexor/gibo/0.sgf", "/halvorn/plexor/gibo/99.sgf",
                     "/halvorn/plexor/gibo/..%2f.sgf", "/nothing"):
            self.assertEqual((await loop.run_in_executor(None, fetch, path))[0], 404, path)
        for path in ("/2008_amateur/ebody.htm", "/2008_amateur/ebanner.htm",
                     "/live/vesk/banner.php?popup=1"):
            self.assertEqual((await loop.run_in_executor(None, fetch, path))[0], 200, path)


@contextlib.asynccontextmanager
async def demo_viewer(pace, seed, name_a, name_b):
    """A demo simulator and a client logged in to it."""
    sim = broadcast_sim.BroadcastSim(games_dir=GAMES, pace=pace, demo=True, seed=seed)
    await sim.start()
    viewer = SimClient()
    try:
        await viewer.connect(sim.session_port)
        await viewer.login(name_a, name_b)
        yield sim, viewer
    finally:
        await viewer.close()
        await sim.stop()


class DemoTest(unittest.IsolatedAsyncioTestCase):
    async def test_demo_broadcasts_records_with_clocks_and_commentary(self):
        async with demo_viewer(0.002, 3, "lgdemodemo", "demo    lg") as (sim, viewer):
            seen = {}
            slots_moves = {}
            # The repository's four records: four live games.
            while len(seen.get(55005, [])) < 2 or 55000 not in seen or len(slots_moves) < 4:
                msg = await viewer.receive(timeout=10)
                seen.setdefault(msg["code"], []).append(msg)
                if msg["code"] == 55015:
                    slots_moves.setdefault(msg["slot"], []).append(msg)
            self.assertIn(54005, seen)
            self.assertIn(55030, seen)
            first = slots_moves[min(slots_moves)][0]
            self.assertTrue(1 <= first["x"] <= 19 and 1 <= first["y"] <= 19)
            self.assertLess(first["clock"] & 0xFFFF, 3600)
            self.assertIn("\\!", seen[55000][0]["text"])

    async def test_demo_viewers_chat_in_the_lobby_through_the_server(self):
        async with demo_viewer(0.01, 5, "lgwatcher1",
                               broadcast_sim.nickname_field("관전자")) as (sim, viewer):
            lines = []
            while len(lines) < 6:
                msg = await viewer.receive(timeout=10)
                if msg["code"] == 23050:
                    lines.append(msg)
            speakers = {m["speaker"]["user_no"] for m in lines}
            self.assertGreaterEqual(len(speakers), 2, "one viewer talking to himself")
            self.assertNotIn(viewer.user_no, speakers)
            # Two of them greet the newcomer.
            greeters = {m["speaker"]["user_no"] for m in lines
                        if m["text"] in broadcast_sim.DEMO_GREETINGS}
            self.assertEqual(len(greeters), 2, [m["text"] for m in lines])
            logged_in = {c.user_no: c for c in sim.logged_in_clients()}
            for m in lines:
                self.assertEqual(m["target"], 100)
                text = m["text"]
                self.assertTrue(any("\uac00" <= ch <= "\ud7a3" for ch in text), text)
                self.assertLessEqual(len(simwire.cp949(text)), 60, text)
                # Relayed as a server relays: the speaker is a client logged in on its own
                # connection, and the line carries that client's own tag.
                speaker = logged_in.get(m["speaker"]["user_no"])
                self.assertIsNotNone(speaker, m)
                self.assertEqual(m["speaker"], speaker.tag)
                self.assertEqual(m["speaker"]["kind"], simwire.CLIENT_KIND)
                self.assertIn(speaker.writer.get_extra_info("peername"), sim._viewer_addresses)
            # What the server received from the viewers' connections: lobby chat, sent as a
            # client sends it.
            sent = []
            while not sim.received.empty():
                cid, msg = sim.received.get_nowait()
                if msg["code"] == 23050:
                    sent.append(msg["speaker"]["user_no"])
            self.assertTrue(speakers <= set(sent))
            self.assertEqual(sim.malformed, 0)

    def test_a_nickname_field_is_padded_to_eight_bytes_as_the_client_does(self):
        for nickname, field in (("바둑사랑", "바둑사랑lg"), ("수읽기", "수읽기  lg"),
                                ("demo", "demo    lg")):
            self.assertEqual(broadcast_sim.nickname_field(nickname), field)
            self.assertEqual(len(simwire.cp949(field)), 10)
        for nickname, _ in broadcast_sim.DEMO_VIEWERS:
            self.assertLessEqual(len(simwire.cp949(nickname)), 8, nickname)

    def test_sgf_main_line(self):
        rec = broadcast_sim.parse_sgf("(;GM[1]PB[Otake]PW[Ishida]EV[Meijin]KM[5];B[pd];W[];B[tt])")
        self.assertEqual(rec["moves"], [(16, 4), (0, 0), (0, 0)])
        self.assertEqual(rec["komi"], 5)
        self.assertEqual(rec["title"], "Meijin")

    def test_titles_come_from_event_and_round_or_the_players(self):
        for text, title in (("(;EV[1st Meijin Title]RO[1]PB[Otake]PW[Ishida])",
                             "1st Meijin Title 1"),
                            ("(;GN[Castle Game]PB[Hayashi]PW[Shusaku])", "Castle Game"),
                            ("(;PB[Yasuda Shusaku]PW[Inoue Gennan])",
                             "Yasuda Shusaku - Inoue Gennan"),
                            ("(;B[pd])", "Game")):
            self.assertEqual(broadcast_sim.parse_sgf(text)["title"], title, text)


    def test_cp949_record_is_read(self):
        path = os.path.join(GAMES, "1861-castle-game-cp949.sgf")
        rec = broadcast_sim.BroadcastSim().load_record(path)
        self.assertEqual(len(rec["moves"]), 142)
        self.assertNotIn("\ufffd", rec["black"])


class CommandLineTest(unittest.TestCase):
    def test_prints_ports_first_and_answers_the_control_channel(self):
        script = os.path.join(HERE, "..", "broadcast_sim.py")
        proc = subprocess.Popen([sys.executable, script, "--script", "--games", GAMES,
                                 "--duration", "20"], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
        try:
            ports = json.loads(proc.stdout.readline())
            self.assertGreater(ports["session_port"], 0)
            self.assertGreater(ports["control_port"], 0)
            import socket
            with socket.create_connection(("127.0.0.1", ports["control_port"]), timeout=5) as s, \
                    s.makefile("rw") as f:
                f.write('{"cmd": "clients"}\n')
                f.flush()
                self.assertEqual(json.loads(f.readline()), {"ok": True, "clients": []})
                f.write("not json\n")
                f.flush()
                self.assertFalse(json.loads(f.readline())["ok"])
                f.write('{"cmd": "quit"}\n')
                f.flush()
                self.assertTrue(json.loads(f.readline())["quit"])
            self.assertEqual(proc.wait(timeout=10), 0)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            proc.stdout.close()

    def test_a_missing_games_folder_is_an_error_that_names_it(self):
        script = os.path.join(HERE, "..", "broadcast_sim.py")
        with tempfile.TemporaryDirectory() as empty:
            missing = os.path.join(empty, "no-such-folder")
            # A missing folder, and a demo with nothing to broadcast.
            for args, named in ((["--games", missing], missing),
                                (["--demo", "--games", empty], empty)):
                proc = subprocess.run([sys.executable, script, *args, "--duration", "5"],
                                      capture_output=True, text=True, timeout=30)
                self.assertEqual(proc.returncode, 2, args)
                self.assertEqual(proc.stdout, "", "ports printed as if it served")
                self.assertIn(named, proc.stderr)
            with self.assertRaises(broadcast_sim.GamesFolderError):
                broadcast_sim.BroadcastSim(games_dir=missing)


if __name__ == "__main__":
    unittest.main()
