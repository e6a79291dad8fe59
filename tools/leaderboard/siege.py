#!/usr/bin/env python3
"""Holds a running leaderboard server under attack from many loopback addresses while a canary
from yet another address asks for its rank, and reports what the canary got.

  siege.py --server 127.0.0.1:PORT [--idle N --idle-addresses A] [--slow-heads N --slow-addresses B]
           [--canary-requests N] [--canary-seconds S] [--pid PID]

Idle attackers open connections and send nothing; slow heads send one byte of a request head
every half second and never finish it. Both open again whatever the server closes. The canary
opens a fresh connection for every request, as a new player would, and waits at most 5 s for each.
With --pid the server's resident memory is sampled and its peak reported. Loopback addresses
127.0.x.y stand in for machines; the canary comes from 127.0.255.254.
"""
import argparse
import asyncio
import multiprocessing
import resource
import statistics
import sys
import time

RANK = b"GET /rest/leaderboard/v3/leaderboardStats?points=10&clientVersion=1&hours=48 HTTP/1.1\r\nHost: x\r\n"
CANARY = "127.0.255.254"


def address(base, i):
    # 127.0.<base + i // 250>.<1 + i % 250>: never the server's 127.0.0.1 or the canary's.
    return "127.0.%d.%d" % (base + i // 250, 2 + i % 250)


class Tally:
    def __init__(self):
        self.held = 0
        self.opened = 0
        self.refused = 0


async def attacker(host, port, source, slow, tally, stop):
    while not stop.is_set():
        try:
            reader, writer = await asyncio.wait_for(
                asyncio.open_connection(host, port, local_addr=(source, 0)), 5)
        except (OSError, asyncio.TimeoutError):
            tally.refused += 1
            await asyncio.sleep(0.2)
            continue
        tally.opened += 1
        tally.held += 1
        head = RANK + b"X-Slow: " + b"a" * 100000
        try:
            if slow:
                # A byte every half second until the server gives up on the head.
                for sent in range(len(head)):
                    if reader.at_eof() or writer.is_closing():
                        break
                    writer.write(head[sent:sent + 1])
                    await asyncio.sleep(0.5)
            else:
                await reader.read()  # until the server closes it
        except OSError:
            pass
        finally:
            tally.held -= 1
            writer.close()
        if not stop.is_set():
            await asyncio.sleep(0.05)


async def canary(host, port, count, seconds, latencies, failures):
    end = time.monotonic() + seconds
    for _ in range(count):
        if time.monotonic() > end:
            failures.append("not asked: out of time")
            break
        start = time.monotonic()
        try:
            reader, writer = await asyncio.wait_for(
                asyncio.open_connection(host, port, local_addr=(CANARY, 0)), 5)
            writer.write(RANK + b"Connection: close\r\n\r\n")
            answer = await asyncio.wait_for(reader.read(), 5)
            writer.close()
            status = answer.split(b" ", 2)[1] if answer.startswith(b"HTTP/1.1 ") else b"none"
            if status != b"200":
                failures.append(status.decode(errors="replace"))
            else:
                latencies.append((time.monotonic() - start) * 1000)
        except (OSError, asyncio.TimeoutError) as e:
            failures.append(type(e).__name__)
        await asyncio.sleep(0.05)


def canary_process(host, port, count, seconds, results):
    # Apart from the attackers' loop, so that their work does not show in the canary's times.
    latencies, failures = [], []
    asyncio.run(canary(host, port, count, seconds, latencies, failures))
    results.put((latencies, failures))


def resident_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


async def sample_memory(pid, peak, stop):
    while not stop.is_set():
        peak[0] = max(peak[0], resident_kb(pid))
        await asyncio.sleep(0.25)


async def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--server", required=True)
    p.add_argument("--idle", type=int, default=0)
    p.add_argument("--idle-addresses", type=int, default=1)
    p.add_argument("--slow-heads", type=int, default=0)
    p.add_argument("--slow-addresses", type=int, default=1)
    p.add_argument("--canary-requests", type=int, default=200)
    p.add_argument("--canary-seconds", type=float, default=60, help="the canary gives up asking after this")
    p.add_argument("--warm-up", type=float, default=5, help="seconds of attack before the canary starts")
    p.add_argument("--pid", type=int, default=0)
    o = p.parse_args()
    host, port = o.server.rsplit(":", 1)
    port = int(port)
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))

    stop = asyncio.Event()
    tally = Tally()
    tasks = []
    for i in range(o.idle):
        tasks.append(asyncio.create_task(attacker(host, port, address(0, i % o.idle_addresses), False, tally, stop)))
    for i in range(o.slow_heads):
        tasks.append(asyncio.create_task(attacker(host, port, address(100, i % o.slow_addresses), True, tally, stop)))
    peak = [0]
    if o.pid:
        tasks.append(asyncio.create_task(sample_memory(o.pid, peak, stop)))
    await asyncio.sleep(o.warm_up)
    held_at_start = tally.held
    started = time.monotonic()
    results = multiprocessing.Queue()
    child = multiprocessing.Process(target=canary_process,
                                    args=(host, port, o.canary_requests, o.canary_seconds, results))
    child.start()
    while child.is_alive() and results.empty():
        await asyncio.sleep(0.1)
    latencies, failures = results.get()
    child.join()
    took = time.monotonic() - started
    held_at_end = tally.held
    stop.set()
    for t in tasks:
        t.cancel()
    await asyncio.gather(*tasks, return_exceptions=True)

    print("attack: %d idle from %d addresses, %d slow heads from %d addresses" %
          (o.idle, o.idle_addresses, o.slow_heads, o.slow_addresses))
    print("attacker connections held: %d when the canary began, %d when it ended; %d opened, %d failed to open" %
          (held_at_start, held_at_end, tally.opened, tally.refused))
    print("canary: %d of %d answered 200 in %.1f s" % (len(latencies), o.canary_requests, took))
    if latencies:
        q = sorted(latencies)
        p99 = q[min(len(q) - 1, int(0.99 * (len(q) - 1) + 0.5))]
        print("canary ms: p50 %.1f, p99 %.1f, max %.1f" % (statistics.median(q), p99, q[-1]))
    if failures:
        kinds = {}
        for f in failures:
            kinds[f] = kinds.get(f, 0) + 1
        print("canary failures: " + ", ".join("%s x%d" % kv for kv in sorted(kinds.items())))
    if o.pid:
        print("server resident memory peak: %.1f MB" % (peak[0] / 1024))
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(asyncio.run(main()))
