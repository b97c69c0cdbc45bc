#!/usr/bin/env python3
"""Floods a running kestrun with lobby chat through the broadcast simulator and measures
how fast it still answers the outside world.

The client runs headless and logs in by itself; the simulator (in this process) then
sends it --megabytes of lobby chat lines of --line-bytes bytes without a blank, as fast
as the client takes them. Meanwhile, every --probe-ms, a request is put to the client's
record-request socket (an outside event its loop must take, as it takes a click) and the
time to its answer is noted; near the end a SIGTERM is sent and the time until the
process is gone is noted. Exit status 1 when an answer took longer than --goal-ms.

    tools/flood/flood_client.py --client build/release/client/kestrun
"""

import argparse
import asyncio
import os
import signal
import socket
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "broadcast-sim"))
import broadcast_sim  # noqa: E402
import simwire  # noqa: E402


def probe(path, timeout=10.0):
    """Seconds until the client answers one (refused) request on its socket."""
    start = time.monotonic()
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.settimeout(timeout)
        s.connect(path)
        s.sendall(b"flood\n")
        answer = b""
        while not answer.endswith(b"\n"):
            part = s.recv(16)
            if not part:
                break
            answer += part
    return time.monotonic() - start


async def run(args):
    if not args.verbose:
        broadcast_sim.log = lambda *parts: None  # a line per message would drown the figures
    work = tempfile.mkdtemp(prefix="kestrun-flood-")
    for d in ("config", "data", "run", "live"):
        os.makedirs(os.path.join(work, d), mode=0o700, exist_ok=True)
    sim = broadcast_sim.BroadcastSim(games_dir=args.games, pace=1.0, seed=1)
    await sim.start()
    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_DATA_HOME=os.path.join(work, "data"),
               XDG_RUNTIME_DIR=os.path.join(work, "run"),
               KESTRUN_WEB_HOST="http://127.0.0.1:%d" % sim.web_port)
    env.pop("DISPLAY", None)
    client = await asyncio.create_subprocess_exec(
        args.client, "--headless", "--auto-login", "flood1", cwd=os.path.join(work, "live"),
        env=env, stdout=asyncio.subprocess.DEVNULL,
        stderr=None if args.verbose else asyncio.subprocess.DEVNULL)
    sock_path = os.path.join(work, "run", "kestrun.sock")
    try:
        deadline = time.monotonic() + 30
        while not sim.logged_in_clients():
            if time.monotonic() > deadline or client.returncode is not None:
                raise SystemExit("flood: the client did not log in")
            await asyncio.sleep(0.1)
        target = sim.logged_in_clients()[0]
        await asyncio.sleep(1.0)  # the lobby settles

        speaker = {"user_no": 77, "kind": simwire.CLIENT_KIND, "level": 5,
                   "name1": "flooder", "name2": "lgflood"}
        line = simwire.encode({"code": 23050, "target": 100, "speaker": speaker,
                               "text": "x" * args.line_bytes})
        total = args.megabytes * 1024 * 1024
        lines = total // len(line)
        batch = line * 64
        sent = 0
        latencies = []
        stop_at = int(lines * args.sigterm_at)
        term_seconds = None

        async def prober():
            while True:
                await asyncio.sleep(args.probe_ms / 1000)
                try:
                    latencies.append(await asyncio.to_thread(probe, sock_path))
                except OSError as e:
                    if term_seconds is None:
                        print("flood: probe failed: %s" % e, file=sys.stderr)

        probes = asyncio.ensure_future(prober())
        started = time.monotonic()
        while sent < lines and client.returncode is None:
            target.writer.write(batch)
            sent += 64
            await target.writer.drain()
            if sent >= stop_at and term_seconds is None:
                probes.cancel()
                kill_time = time.monotonic()
                client.send_signal(signal.SIGTERM)
                # The flood goes on while the client stops.
                while client.returncode is None:
                    target.writer.write(batch)
                    try:
                        await asyncio.wait_for(target.writer.drain(), 0.01)
                    except (asyncio.TimeoutError, ConnectionError):
                        pass
                    try:
                        await asyncio.wait_for(client.wait(), 0.001)
                    except asyncio.TimeoutError:
                        pass
                term_seconds = time.monotonic() - kill_time
                break
        flood_seconds = time.monotonic() - started
        probes.cancel()
        mb = sent * len(line) / (1024 * 1024)
        print("flood: %.1f MB of %d-byte chat lines in %.1f s (%.1f MB/s)"
              % (mb, args.line_bytes, flood_seconds, mb / max(flood_seconds, 1e-9)))
        if latencies:
            ms = sorted(x * 1000 for x in latencies)
            print("flood: outside requests answered: %d, median %.1f ms, 95%% %.1f ms, max %.1f ms"
                  % (len(ms), statistics.median(ms), ms[int(len(ms) * 0.95) - 1 if len(ms) > 1 else 0],
                     ms[-1]))
        else:
            ms = []
            print("flood: no outside request was answered")
        if term_seconds is not None:
            print("flood: SIGTERM to exit: %.1f ms" % (term_seconds * 1000))
        worst = max(ms + [term_seconds * 1000 if term_seconds is not None else 1e9])
        return 0 if worst <= args.goal_ms and ms else 1
    finally:
        if client.returncode is None:
            client.kill()
            await client.wait()
        await sim.stop()


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--client", default=os.path.join(ROOT, "build", "release", "client", "kestrun"))
    p.add_argument("--games", default=broadcast_sim.DEFAULT_GAMES)
    p.add_argument("--megabytes", type=int, default=50)
    p.add_argument("--line-bytes", type=int, default=2048)
    p.add_argument("--probe-ms", type=int, default=200)
    p.add_argument("--sigterm-at", type=float, default=0.9, help="share of the flood sent first")
    p.add_argument("--goal-ms", type=float, default=100.0)
    p.add_argument("--verbose", action="store_true", help="show the client's stderr")
    args = p.parse_args()
    args.client = os.path.abspath(args.client)  # the client runs in a folder of its own
    sys.exit(asyncio.run(run(args)))


if __name__ == "__main__":
    main()
