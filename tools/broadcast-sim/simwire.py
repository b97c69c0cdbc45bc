"""The session protocol's wire format, written from the message tables on its own.

Every message is a little-endian header (code, size of the whole message) followed by
the fields below. Character fields are code page 949 bytes padded with zero bytes; a
variable text stands last. Chat and commentary texts are not followed by a zero byte on
the wire; the game-information memo ends with a zero byte that its size counts.

Messages are plain dicts: {"code": 55015, "slot": 0, "move": 1, ...}. Missing fields
encode as zero; unknown fields are ignored. Tags are dicts with user_no, kind, level,
name1 and name2 (text).
"""

import struct

TAG_SIZE = 24
CLIENT_KIND = 2
MAX_TEXT = 2048

NAMES = {
    11080: "NextServer", 14000: "ChatBanRequest", 14005: "ChatBanNotice", 20000: "Login",
    21030: "LoginAccepted", 22030: "LobbyHeader", 23020: "RoomChat", 23050: "LobbyChat",
    23060: "NoticeChat", 24010: "LobbyView", 25010: "UserListBegin", 25020: "UserListEnd",
    25030: "UserListItems", 25035: "Ignored25035", 25045: "Statistics", 25050: "Ignored25050",
    25060: "Ignored25060", 50005: "Memo", 52030: "ReviewSnapshot", 53015: "Marks",
    53035: "ReviewStep", 54000: "MoveList", 54005: "GameInfo", 55000: "RefDiagram",
    55005: "Commentary", 55010: "GameOpen", 55015: "Move", 55020: "GameClose",
    55025: "CommentatorLine", 55030: "FileChunk", 55035: "ClockRun", 55040: "ClockSet",
    55050: "TimeRecord", 55060: "Schedule",
}

# Sizes the client accepts from the server (both ends included; None: no upper bound).
SERVER_SIZES = {
    11080: (6, 6), 14005: (6, 6), 25010: (6, 6), 25020: (6, 6), 25050: (6, 6),
    25060: (8, 8), 55020: (8, 8), 55035: (8, 8), 21030: (10, 10), 55040: (12, 12),
    55015: (18, 18), 22030: (36, 36), 53035: (38, 38), 25045: (40, 40), 50005: (60, 60),
    55010: (88, 88), 24010: (90, 90), 25030: (6, 2106), 25035: (12, 3212),
    52030: (10, 1210), 53015: (10, 1210), 54000: (10, 1210), 23020: (30, 2078),
    23050: (30, 2078), 23060: (30, 2078), 54005: (200, 2248), 55000: (36, 2084),
    55005: (36, 2084), 55025: (36, 2084), 55030: (26, 2074), 55050: (24, 1624),
    55060: (12, None),
}

# Sizes a client may send.
CLIENT_SIZES = {
    14000: (32, 32), 20000: (36, 36), 23020: (30, 2078), 23050: (30, 2078),
    23060: (30, 2078), 25045: (40, 40), 50005: (60, 60), 53015: (10, 1210),
    53035: (38, 38), 54005: (200, 2248), 55000: (36, 2084), 55005: (36, 2084),
    55025: (36, 2084), 55010: (88, 88), 55015: (18, 18), 55020: (8, 8), 55035: (8, 8),
    55040: (12, 12), 55050: (8, 8), 55060: (12, 12),
}

# Fixed parts: (field name, struct format). "tag" is a 24-byte user tag; "sN" a CP949
# field of N bytes; "xN" N bytes written as zero and not read.
_FIXED = {
    # Header-only messages still measure 6 bytes: the gate never sees fewer.
    11080: [("word4", "H")], 25010: [("word4", "H")], 25020: [("word4", "H")],
    25050: [("word4", "H")],
    14000: [("target", "tag"), ("zero", "i")],
    14005: [("seconds", "H")],
    20000: [("name_a", "s10"), ("name_b", "s10"), ("b24", "B"), ("level", "B"), ("b26", "B"),
            ("kind", "B"), ("b28", "B"), ("pad", "x3"), ("account", "i")],
    21030: [("user_no", "H"), ("order", "B"), ("b7", "B"), ("table_size", "H")],
    22030: [("raw", "r32")],
    24010: [("raw", "r86")],
    23020: [("target", "H"), ("speaker", "tag")],
    25030: [("count", "H")],
    25035: [],
    25045: [("tag", "tag"), ("now_kr", "H"), ("now_en", "H"), ("total_kr", "i"),
            ("total_en", "i")],
    25060: [("word4", "H")],
    50005: [("sender", "tag"), ("target", "tag"), ("flag", "B"), ("pad", "x3"),
            ("number", "i")],
    52030: [("slot", "H"), ("show", "H"), ("count", "H")],
    53015: [("slot", "H"), ("word6", "H"), ("count", "H")],
    53035: [("slot", "H"), ("sender", "tag"), ("first", "H"), ("move", "H"), ("x", "B"),
            ("y", "B"), ("kind", "B"), ("b37", "B")],
    54000: [("slot", "H"), ("word6", "H"), ("count", "H")],
    54005: [("slot", "H"), ("kind", "B"), ("black", "s20"), ("white", "s20"),
            ("commentator", "s20"), ("caster", "s20"), ("black_photo", "s16"),
            ("white_photo", "s16"), ("title", "s80")],
    55000: [("slot", "H"), ("sender", "tag"), ("word30", "i"), ("move", "H")],
    55010: [("caster", "tag"), ("slot", "B"), ("handicap", "B"), ("b30", "B"), ("komi", "B"),
            ("word32", "H"), ("main_time", "H"), ("black_time", "H"), ("white_time", "H"),
            ("black_periods", "B"), ("white_periods", "B"), ("b42", "B"), ("b43", "B"),
            ("byo_seconds", "B"), ("byo_count", "B"), ("pad", "x20"), ("b66", "B"),
            ("clock_running", "B"), ("status", "s20")],
    55015: [("slot", "H"), ("word6", "H"), ("move", "H"), ("x", "B"), ("y", "B"),
            ("word12", "H"), ("clock", "I")],
    55020: [("slot", "H"), ("value", "H")],
    55030: [("word4", "I"), ("chunks", "B"), ("chunk", "B"), ("name", "s16")],
    55040: [("slot", "H"), ("side", "B"), ("b7", "B"), ("seconds", "H"), ("b10", "B"),
            ("b11", "B")],
    55060: [("user_no", "H"), ("slot", "H"), ("event", "H"), ("move_count", "H")],
}
for _c in (23050, 23060):
    _FIXED[_c] = _FIXED[23020]
for _c in (55005, 55025):
    _FIXED[_c] = _FIXED[55000]
_FIXED[55035] = _FIXED[55020]

# Variable tails: "text" (CP949, no zero byte on the wire), "memo" (CP949 with a zero
# byte counted in the size), "moves" (3-byte items x, y, extra), "users" (84-byte items),
# "data" (raw bytes), "raw" (any bytes).
_TAIL = {
    23020: "text", 23050: "text", 23060: "text", 55000: "text", 55005: "text", 55025: "text",
    54005: "memo", 52030: "moves", 53015: "moves", 54000: "moves", 25030: "users",
    55030: "data", 25035: "raw",
}

# 55050 differs by direction.
_TIME_REQUEST = [("user_no", "H"), ("slot", "H")]
_TIME_REPLY = [("slot", "H"), ("count", "H"), ("start", "i"), ("lunch_after", "i"),
               ("lunch_start", "i"), ("lunch_end", "i")]


class WireError(ValueError):
    """A message that cannot be read or built."""


def cp949(text):
    if isinstance(text, bytes):
        return text
    return (text or "").encode("cp949", errors="replace")


def fixed(text, n):
    """CP949 field of n bytes: cut at whole characters, padded with zero bytes."""
    raw = cp949(text)
    if len(raw) > n:
        raw = cut_cp949(raw, n)
    return raw.ljust(n, b"\0")


def cut_cp949(raw, n):
    i = 0
    while i < len(raw):
        step = 2 if raw[i] >= 0x81 and i + 1 < len(raw) else 1
        if i + step > n:
            break
        i += step
    return raw[:i]


def unfixed(raw):
    raw = raw.split(b"\0", 1)[0]
    return raw.decode("cp949", errors="replace")


def encode_tag(tag):
    tag = tag or {}
    return struct.pack("<hBB", tag.get("user_no", 0), tag.get("kind", 0), tag.get("level", 0)) + \
        fixed(tag.get("name1", ""), 10) + fixed(tag.get("name2", ""), 10)


def decode_tag(raw):
    user_no, kind, level = struct.unpack_from("<hBB", raw, 0)
    return {"user_no": user_no, "kind": kind, "level": level,
            "name1": unfixed(raw[4:14]), "name2": unfixed(raw[14:24])}


def no_target_tag():
    return {"user_no": -1, "kind": 0, "level": 0, "name1": "", "name2": ""}


def _fields(code, from_client):
    if code == 55050:
        return _TIME_REQUEST if from_client else _TIME_REPLY
    if code not in _FIXED:
        raise WireError("unknown code %d" % code)
    return _FIXED[code]


def _fixed_size(fields):
    size = 0
    for _, fmt in fields:
        if fmt == "tag":
            size += TAG_SIZE
        elif fmt[0] in "sxr":
            size += int(fmt[1:])
        else:
            size += struct.calcsize("<" + fmt)
    return size


def encode(msg, from_client=False):
    """Bytes of a message dict (header included)."""
    code = msg["code"]
    fields = _fields(code, from_client)
    body = bytearray()
    for name, fmt in fields:
        value = msg.get(name, 0)
        if fmt == "tag":
            body += encode_tag(value if isinstance(value, dict) else None)
        elif fmt[0] == "s":
            body += fixed(value or "", int(fmt[1:]))
        elif fmt[0] == "x":
            body += b"\0" * int(fmt[1:])
        elif fmt[0] == "r":
            raw = bytes(value or b"")
            body += raw[: int(fmt[1:])].ljust(int(fmt[1:]), b"\0")
        else:
            body += struct.pack("<" + fmt, value or 0)
    tail = _TAIL.get(code)
    if code == 55050 and not from_client:
        stamps = msg.get("stamps", [])
        body[2:4] = struct.pack("<H", msg.get("count", len(stamps)))
        body += b"".join(struct.pack("<i", s) for s in stamps)
    elif tail == "text":
        body += cut_cp949(cp949(msg.get("text", "")), MAX_TEXT)
    elif tail == "memo":
        body += cut_cp949(cp949(msg.get("memo", "")), MAX_TEXT) + b"\0"
    elif tail == "moves":
        items = msg.get("items", [])
        off = 4 if code != 25030 else 0
        body[off:off + 2] = struct.pack("<H", msg.get("count", len(items)))
        for it in items:
            x, y = it[0], it[1]
            extra = it[2] if len(it) > 2 else 0
            body += bytes((x, y, extra))
    elif tail == "users":
        users = msg.get("users", [])
        body[0:2] = struct.pack("<H", msg.get("count", len(users)))
        for u in users:
            body += struct.pack("<HBBBBBB", u.get("index", 0), u.get("state", 0), 0,
                                u.get("class", 0), u.get("mark_a", 0), u.get("mark_c", 0), 0)
            body += encode_tag(u.get("tag")) + struct.pack("<H", u.get("value", 0))
            body += fixed(u.get("text", ""), 50)
    elif tail in ("data", "raw"):
        body += bytes(msg.get("data", b""))
    size = 4 + len(body)
    if size > 0xFFFF:
        raise WireError("message too long")
    return struct.pack("<HH", code, size) + bytes(body)


def decode(raw, from_client=False):
    """Dict of one whole message; raises WireError when it cannot be read."""
    if len(raw) < 4:
        raise WireError("shorter than a header")
    code, size = struct.unpack_from("<HH", raw, 0)
    if size != len(raw):
        raise WireError("size %d does not match %d bytes" % (size, len(raw)))
    fields = _fields(code, from_client)
    need = 4 + _fixed_size(fields)
    if len(raw) < need:
        raise WireError("%d bytes, fixed part needs %d" % (len(raw), need))
    msg = {"code": code, "name": NAMES.get(code, str(code)), "size": size}
    off = 4
    for name, fmt in fields:
        if fmt == "tag":
            msg[name] = decode_tag(raw[off:off + TAG_SIZE])
            off += TAG_SIZE
        elif fmt[0] == "s":
            n = int(fmt[1:])
            msg[name] = unfixed(raw[off:off + n])
            off += n
        elif fmt[0] == "x":
            off += int(fmt[1:])
        elif fmt[0] == "r":
            n = int(fmt[1:])
            msg[name] = bytes(raw[off:off + n])
            off += n
        else:
            (msg[name],) = struct.unpack_from("<" + fmt, raw, off)
            off += struct.calcsize("<" + fmt)
    rest = raw[off:]
    tail = _TAIL.get(code)
    if code == 55050 and not from_client:
        n = min(msg["count"], len(rest) // 4, 400)
        msg["stamps"] = list(struct.unpack_from("<%di" % n, rest, 0))
    elif tail == "text":
        msg["text"] = unfixed(rest[:MAX_TEXT])
    elif tail == "memo":
        msg["memo"] = unfixed(rest[:MAX_TEXT + 1])
    elif tail == "moves":
        n = min(msg["count"], len(rest) // 3, 400)
        msg["items"] = [tuple(rest[3 * i:3 * i + 3]) for i in range(n)]
    elif tail == "users":
        n = min(msg["count"], len(rest) // 84, 25)
        users = []
        for i in range(n):
            item = rest[84 * i:84 * (i + 1)]
            index, state, _, klass, mark_a, mark_c, _ = struct.unpack_from("<HBBBBBB", item, 0)
            users.append({"index": index, "state": state, "class": klass, "mark_a": mark_a,
                          "mark_c": mark_c, "tag": decode_tag(item[8:32]),
                          "value": struct.unpack_from("<H", item, 32)[0],
                          "text": unfixed(item[34:84])})
        msg["users"] = users
    elif tail in ("data", "raw"):
        msg["data"] = bytes(rest)
    return msg


def check_size(code, size, from_client):
    """Whether a message of this code and size may travel in this direction."""
    table = CLIENT_SIZES if from_client else SERVER_SIZES
    rule = table.get(code)
    if rule is None:
        return False
    low, high = rule
    return size >= low and (high is None or size <= high)


def validate_client_message(msg, raw):
    """What is wrong with a decoded message from a client beyond its size, or None."""
    code, size = msg["code"], msg["size"]
    if code == 20000:
        if (msg["b24"], msg["kind"], msg["b28"]) != (1, CLIENT_KIND, 1):
            return "login constants at offsets 24, 27, 28 are %d, %d, %d" % (
                msg["b24"], msg["kind"], msg["b28"])
    elif code in (23020, 23050, 23060):
        if code == 23050 and msg["target"] != 100:
            return "lobby chat with target %d" % msg["target"]
        if code == 23020 and msg["target"] > 4:
            return "room chat for slot %d" % msg["target"]
        if b"\0" in raw[30:]:
            return "zero byte inside the chat text"
    elif code == 53015:
        if size != 10 + 3 * msg["count"]:
            return "%d marks in %d bytes" % (msg["count"], size)
        if msg["count"] > 400:
            return "more than 400 marks"
    elif code == 54005:
        if raw[-1] != 0:
            return "game information memo without its counted zero byte"
    elif code in (55000, 55005, 55025):
        if b"\0" in raw[36:]:
            return "zero byte inside the commentary text"
    elif code == 55015:
        if msg["x"] > 19 or msg["y"] > 19 or (msg["x"] == 0) != (msg["y"] == 0):
            return "move to (%d, %d)" % (msg["x"], msg["y"])
        if msg["move"] < 1:
            return "move number 0"
    elif code == 53035:
        if msg["kind"] > 5 or msg["x"] > 19 or msg["y"] > 19:
            return "review step kind %d at (%d, %d)" % (msg["kind"], msg["x"], msg["y"])
    elif code == 55035:
        if msg["value"] > 1:
            return "clock run value %d" % msg["value"]
    elif code == 55040:
        if msg["side"] > 1:
            return "clock set for side %d" % msg["side"]
    elif code == 55060:
        if msg["event"] > 2:
            return "schedule event %d" % msg["event"]
    elif code == 55010:
        if msg["slot"] > 3:
            return "game opened on slot %d" % msg["slot"]
        if msg["caster"]["kind"] != CLIENT_KIND:
            return "caster of kind %d" % msg["caster"]["kind"]
    return None


def describe(msg):
    """One readable line for the log."""
    parts = ["%s(%d) size=%d" % (msg.get("name", msg["code"]), msg["code"], msg.get("size", 0))]
    for key, value in msg.items():
        if key in ("code", "name", "size", "pad"):
            continue
        if isinstance(value, dict):
            value = "#%d/%s/%s" % (value.get("user_no", 0), value.get("name1", ""),
                                   value.get("name2", ""))
        elif isinstance(value, (bytes, bytearray)):
            value = "<%d bytes>" % len(value)
        elif isinstance(value, list) and len(value) > 6:
            value = "%s...(%d)" % (value[:6], len(value))
        elif isinstance(value, str) and len(value) > 60:
            value = value[:60] + "..."
        parts.append("%s=%r" % (key, value))
    return " ".join(parts)


def sgf_to_wire(point):
    """Standard SGF point ("pd") to the wire's x, y (1-based; "" or "tt" is a pass: 0, 0)."""
    if len(point) != 2 or point == "tt":
        return 0, 0
    x, y = ord(point[0]) - 96, ord(point[1]) - 96
    if not (1 <= x <= 19 and 1 <= y <= 19):
        return 0, 0
    return x, y


def num2(n):
    """Two-letter number code used by diagram texts."""
    return chr(65 + n // 26) + chr(65 + n % 26)
