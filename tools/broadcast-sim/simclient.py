"""A small asyncio client of the session protocol for scripted tests of the simulator."""

import asyncio
import struct

import simwire


class SimClient:
    def __init__(self):
        self.reader = self.writer = None
        self.user_no = None
        self.tag = None
        # Messages that came during login before the user list (the live games): receive
        # hands them out first, in order.
        self.backlog = []

    async def connect(self, port, host="127.0.0.1"):
        self.reader, self.writer = await asyncio.open_connection(host, port)

    async def close(self):
        if self.writer:
            self.writer.close()
            try:
                await self.writer.wait_closed()
            except ConnectionError:
                pass

    def send(self, msg):
        self.writer.write(simwire.encode(msg, from_client=True))

    def send_raw(self, raw):
        self.writer.write(raw)

    async def receive(self, timeout=5.0):
        if self.backlog:
            return self.backlog.pop(0)
        return await self._read(timeout)

    async def _read(self, timeout):
        head = await asyncio.wait_for(self.reader.readexactly(4), timeout)
        code, size = struct.unpack("<HH", head)
        raw = head + await asyncio.wait_for(self.reader.readexactly(size - 4), timeout)
        if not simwire.check_size(code, size, from_client=False):
            raise simwire.WireError("server sent code %d of size %d" % (code, size))
        return simwire.decode(raw, from_client=False)

    async def expect(self, code, timeout=5.0, skip=()):
        """The next message of this code; messages of codes in skip are passed over."""
        while True:
            msg = await self.receive(timeout)
            if msg["code"] == code:
                return msg
            if skip != "any" and msg["code"] not in skip:
                raise AssertionError("expected %d, got %s" % (code, simwire.describe(msg)))

    async def login(self, name_a, name_b, level=5):
        self.send({"code": 20000, "name_a": name_a, "name_b": name_b, "b24": 1, "level": level,
                   "kind": simwire.CLIENT_KIND, "b28": 1})
        accepted = await self.expect(21030)
        self.user_no = accepted["user_no"]
        name1, name2 = (name_b, name_a) if accepted["order"] == 2 else (name_a, name_b)
        self.tag = {"user_no": self.user_no, "kind": simwire.CLIENT_KIND, "level": level,
                    "name1": name1, "name2": name2}
        while True:
            msg = await self._read(5.0)
            if msg["code"] == 25010:
                break
            self.backlog.append(msg)
        users = []
        while True:
            msg = await self._read(5.0)
            if msg["code"] == 25020:
                break
            assert msg["code"] == 25030, simwire.describe(msg)
            users += msg["users"]
        return accepted, users
