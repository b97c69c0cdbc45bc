import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import simwire  # noqa: E402


class WireTest(unittest.TestCase):
    def test_move_golden(self):
        raw = simwire.encode({"code": 55015, "slot": 3, "move": 37, "x": 16, "y": 4,
                              "clock": 0x00030E10})
        self.assertEqual(raw.hex(), "e7d6120003000000250010040000100e0300")

    def test_chat_has_no_zero_byte_on_the_wire(self):
        tag = {"user_no": 7, "kind": 2, "level": 37, "name1": "abcd", "name2": "lgxyz"}
        raw = simwire.encode({"code": 23050, "target": 100, "speaker": tag, "text": "가나"})
        self.assertEqual(len(raw), 34)
        self.assertEqual(raw[:6].hex(), "0a5a22006400")
        self.assertEqual(raw[-4:], "가나".encode("cp949"))
        back = simwire.decode(raw)
        self.assertEqual(back["text"], "가나")
        self.assertEqual(back["speaker"], tag)

    def test_game_info_counts_its_zero_byte(self):
        raw = simwire.encode({"code": 54005, "slot": 1, "kind": 2, "title": "Meijin",
                              "memo": "바둑"}, from_client=True)
        self.assertEqual(len(raw), 204)
        self.assertEqual(struct.unpack_from("<H", raw, 2)[0], 204)
        self.assertEqual(raw[199:], "바둑".encode("cp949") + b"\0")
        self.assertEqual(simwire.decode(raw, from_client=True)["memo"], "바둑")

    def test_fixed_fields_cut_whole_characters(self):
        self.assertEqual(simwire.fixed("a가나다라마", 10), b"a" + "가나다라".encode("cp949") + b"\0")
        self.assertEqual(simwire.fixed("abcdefghijkl", 10), b"abcdefghij")

    def test_login_layout(self):
        raw = simwire.encode({"code": 20000, "name_a": "lgabcdefgh", "name_b": "abcd    lg",
                              "b24": 1, "level": 37, "kind": 2, "b28": 1,
                              "account": 0x01020304}, from_client=True)
        self.assertEqual(raw.hex(), "204e2400" + b"lgabcdefgh".hex() + b"abcd    lg".hex() +
                         "012500020100000004030201")

    def test_time_record_directions(self):
        req = simwire.encode({"code": 55050, "user_no": 9, "slot": 2}, from_client=True)
        self.assertEqual(len(req), 8)
        rep = simwire.encode({"code": 55050, "slot": 2, "start": 1000, "stamps": [1030, 1100]})
        self.assertEqual(len(rep), 32)
        back = simwire.decode(rep)
        self.assertEqual(back["stamps"], [1030, 1100])
        self.assertEqual(back["count"], 2)

    def test_counts_are_bounded_by_the_bytes(self):
        raw = bytearray(simwire.encode({"code": 54000, "slot": 0, "items": [(1, 2, 0)]}))
        raw[8:10] = struct.pack("<H", 400)
        self.assertEqual(len(simwire.decode(bytes(raw))["items"]), 1)

    def test_sizes_by_direction(self):
        self.assertTrue(simwire.check_size(55015, 18, True))
        self.assertFalse(simwire.check_size(55015, 19, True))
        self.assertFalse(simwire.check_size(21030, 10, True))  # only the server sends it
        self.assertTrue(simwire.check_size(21030, 10, False))
        self.assertTrue(simwire.check_size(55060, 16383, False))
        self.assertFalse(simwire.check_size(55060, 13, True))

    def test_decode_refuses_short_and_mismatched(self):
        with self.assertRaises(simwire.WireError):
            simwire.decode(b"\x17\xd6\x12")
        with self.assertRaises(simwire.WireError):
            simwire.decode(simwire.encode({"code": 55015})[:-1])
        with self.assertRaises(simwire.WireError):
            simwire.decode(struct.pack("<HH", 55015, 6) + b"\0\0")

    def test_sgf_coordinates(self):
        self.assertEqual(simwire.sgf_to_wire("pd"), (16, 4))
        self.assertEqual(simwire.sgf_to_wire("aa"), (1, 1))
        self.assertEqual(simwire.sgf_to_wire("ss"), (19, 19))
        self.assertEqual(simwire.sgf_to_wire(""), (0, 0))
        self.assertEqual(simwire.sgf_to_wire("tt"), (0, 0))
        self.assertEqual(simwire.num2(27), "BB")


if __name__ == "__main__":
    unittest.main()
