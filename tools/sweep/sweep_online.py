#!/usr/bin/env python3
"""Plays seeded online bot matches (two eleven-sim processes each, against an eleven-server of
its own) and prints, per match, whether both phones agreed, and the traffic.

  tools/sweep/sweep_online.py [--sim PATH] [--server PATH] [--seeds 1-20] [--half-seconds 20]
                              [--speed 2] [--bad-network] [--delay-ms 75] [--jitter-ms 10]
                              [--loss 0.02]

--bad-network puts a UDP relay (written here, on loopback) between both clients and the
service: each way it delays datagrams by delay +- jitter and drops the given share of them.
Agreement: the same final score, the same goal list, and every spell of possession of a
third of a second or more seen by both phones within a second. Exit status 1 when a match
disagrees or fails.
"""
import argparse
import json
import os
import random
import select
import socket
import subprocess
import sys
import tempfile
import threading
import time
import heapq


def seeds_of(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out.extend(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    return out


class Relay(threading.Thread):
    """Loopback UDP relay: one upstream socket per client address."""

    def __init__(self, service_port, delay, jitter, loss, seed):
        super().__init__(daemon=True)
        self.service = ("127.0.0.1", service_port)
        self.delay, self.jitter, self.loss = delay, jitter, loss
        self.rng = random.Random(seed)
        self.listen = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.listen.bind(("127.0.0.1", 0))
        self.port = self.listen.getsockname()[1]
        self.flows = {}  # client address -> upstream socket
        self.back = {}  # upstream socket -> client address
        self.queue = []
        self.count = 0
        self.stop = False

    def schedule(self, sock, to, data):
        if self.rng.random() < self.loss:
            return
        due = time.monotonic() + (self.delay + self.rng.uniform(-self.jitter, self.jitter)) / 1000.0
        self.count += 1
        heapq.heappush(self.queue, (due, self.count, sock, to, data))

    def run(self):
        while not self.stop:
            socks = [self.listen] + list(self.back)
            ready, _, _ = select.select(socks, [], [], 0.001)
            for s in ready:
                data, addr = s.recvfrom(65536)
                if s is self.listen:
                    up = self.flows.get(addr)
                    if up is None:
                        up = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                        up.bind(("127.0.0.1", 0))
                        self.flows[addr] = up
                        self.back[up] = addr
                    self.schedule(up, self.service, data)
                else:
                    self.schedule(self.listen, self.back[s], data)
            now = time.monotonic()
            while self.queue and self.queue[0][0] <= now:
                _, _, sock, to, data = heapq.heappop(self.queue)
                sock.sendto(data, to)


def spells_agree(a, b, window=1.0):
    sa, sb = a["owner_samples"], b["owner_samples"]
    if not sa or not sb:
        return False
    first = max(sa[0][0], sb[0][0]) + window
    last = min(sa[-1][0], sb[-1][0]) - window
    i = 0
    while i < len(sa):
        j = i
        while j + 1 < len(sa) and sa[j + 1][1] == sa[i][1]:
            j += 1
        start, end, who = sa[i][0], sa[j][0], sa[i][1]
        i = j + 1
        if end - start < 0.33 or start < first or end > last:
            continue
        if not any(start - window <= t <= end + window and w == who for t, w in sb):
            return False
    return True


def start_server(path, folder):
    log = open(os.path.join(folder, "server.log"), "w+")
    proc = subprocess.Popen([path, "--port", "0"], stdout=log, stderr=subprocess.STDOUT)
    for _ in range(200):
        log.seek(0)
        text = log.read()
        if "port(s) " in text:
            return proc, int(text.split("port(s) ")[1].split("..")[0])
        time.sleep(0.02)
    proc.kill()
    raise RuntimeError("eleven-server did not start")


def play(args, seed, folder):
    server, port = start_server(args.server, folder)
    relay = None
    try:
        if args.bad_network:
            relay = Relay(port, args.delay_ms, args.jitter_ms, args.loss, seed)
            relay.start()
            port = relay.port
        common = ["online", "--server", f"127.0.0.1:{port}", "--json", "--user", "bot",
                  "--half-seconds", str(args.half_seconds), "--speed", str(args.speed), "--match-timeout", "600"]
        procs = []
        for k, nation in enumerate(("Brazil", "Japan")):
            out = open(os.path.join(folder, f"{seed}-{k}.json"), "w")
            err = open(os.path.join(folder, f"{seed}-{k}.log"), "w")
            procs.append((subprocess.Popen([args.sim] + common + ["--seed", str(seed * 2 + k), "--nation", nation],
                                           stdout=out, stderr=err), out.name))
            # The second starts once the first has its room (two looking at the same moment
            # would each make one).
            for _ in range(500):
                if k or "OnJoinedRoom" in open(err.name).read():
                    break
                time.sleep(0.02)
        reports = []
        for p, name in procs:
            p.wait(timeout=900)
            try:
                reports.append(json.load(open(name)))
            except ValueError:
                reports.append({"error": "no report"})
        return reports
    finally:
        if relay:
            relay.stop = True
        server.kill()
        server.wait()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sim", default="build/bin/eleven-sim")
    ap.add_argument("--server", default="build/bin/eleven-server")
    ap.add_argument("--seeds", default="1-20")
    ap.add_argument("--half-seconds", type=float, default=20)
    ap.add_argument("--speed", type=float, default=2)
    ap.add_argument("--bad-network", action="store_true")
    ap.add_argument("--delay-ms", type=float, default=75)
    ap.add_argument("--jitter-ms", type=float, default=10)
    ap.add_argument("--loss", type=float, default=0.02)
    args = ap.parse_args()
    folder = tempfile.mkdtemp(prefix="eleven-sweep-online-")
    agreed = 0
    seeds = seeds_of(args.seeds)
    kinds = {}
    print(f"{'seed':>4} {'score':>7} {'goals':>5} {'agree':>5} {'B/s sent':>9} {'delay ms':>8}  error")
    for seed in seeds:
        a, b = play(args, seed, folder)
        ok = (a.get("played") and b.get("played") and "error" not in a and "error" not in b and
              a["score_player"] == b["score_player"] and a["score_visiting"] == b["score_visiting"] and
              a["goals"] == b["goals"] and spells_agree(a, b) and spells_agree(b, a))
        agreed += bool(ok)
        net = a.get("network", {})
        for name, t in net.get("calls", {}).items():
            k = kinds.setdefault(name, [0, 0])
            k[0] += t["calls"]
            k[1] += t["bytes"]
        score = f"{a.get('score_player', '-')}-{a.get('score_visiting', '-')}"
        print(f"{seed:>4} {score:>7} {len(a.get('goals', [])):>5} {'yes' if ok else 'NO':>5} "
              f"{net.get('bytes_sent_per_second', 0):>9.0f} {1000 * net.get('display_delay_mean', 0):>8.0f}  "
              f"{a.get('error', '') or b.get('error', '')}")
    print(f"\nagreement: {agreed} of {len(seeds)} matches"
          + (f" (bad network: {args.delay_ms} ms +- {args.jitter_ms} each way, {args.loss:.0%} loss)"
             if args.bad_network else ""))
    print("calls per kind (first phone, all matches): " +
          ", ".join(f"{n} {c}x {b} B" for n, (c, b) in sorted(kinds.items(), key=lambda x: -x[1][1])))
    print(f"reports in {folder}")
    return 0 if agreed == len(seeds) else 1


if __name__ == "__main__":
    sys.exit(main())
