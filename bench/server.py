"""server.py — the score server's figures for ./kt bench, as one Markdown section on
standard output, which ./kt bench keeps in build/bench/SERVER.md beside the report. Every
figure stands beside what it is compared with in the same run:

- verified ten-minute games a second on one core, beside the headless replay of the same
  file; the verifier's peak memory beside the headless replay's;
- what the held-in-one-tick attack (a recording whose game never leaves one tick, a
  million calls in it) costs the verifier now, beside a real ten-minute game;
- table reads a second and their 99th-percentile latency on a server held to 2 cores,
  quiet and while each attack runs: 40 connections sending a header line every 2 s, 40
  idle connections, 32 costly submissions at once from two addresses, all of them at
  once, and a flood of submissions from 32 connections of two addresses;
- the time from an honest submission to its entry while 18 costly ones from one address
  are sent before it, beside its own verification time on a quiet server;
- the same reads and submissions on PostgreSQL (started here, as the tests do, when
  PostgreSQL 15 is installed).

  bench/server.py build/release   (kiv-tesmarok and kiv-tesmarok-server built there)"""
import http.client, json, os, re, shutil, socket, statistics, subprocess, sys, tempfile, threading, time, zlib

build = sys.argv[1]
server = os.path.join(build, "server/kiv-tesmarok-server")
program = os.path.join(build, "app/kiv-tesmarok")
source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(source, "tests/tools"))
from recording import current

game = current(open(os.path.join(source, "tests/replays/setup-level3.ktreplay"), "rb").read())
work = tempfile.mkdtemp()
# The kept ten-minute run as this version's file: the verifier takes no other.
with open(os.path.join(source, "tests/replays/ten-minutes.ktreplay"), "rb") as kept:
    tenMinutesBytes = current(kept.read())
tenMinutes = os.path.join(work, "ten-minutes.ktreplay")
with open(tenMinutes, "wb") as f:
    f.write(tenMinutesBytes)


def variant(bytes_, n):
    """The same game under another start time: another file for the server to verify."""
    return current(bytes_, n)


def body_of(file):
    """The blocks of a version-1 file, inflated into its records' bytes."""
    at = 12 + int.from_bytes(file[10:12], "little") + 4
    inflate, body = zlib.decompressobj(), b""
    while at + 12 <= len(file):
        packed = int.from_bytes(file[at + 4:at + 8], "little")
        body += inflate.decompress(file[at + 12:at + 12 + packed])
        at += 12 + packed
    return body


def records(body):
    """(start, kind, argument) of every record, from the format's table."""
    def varint(at):
        n = shift = 0
        while True:
            b = body[at]
            n |= (b & 0x7F) << shift
            at += 1
            if not b & 0x80:
                return n, at
            shift += 7
    at, out = 0, []
    while at < len(body):
        start, tag = at, body[at]
        kind, a = tag & 15, tag >> 4
        at += 1
        if a == 15:
            extra, at = varint(at)
            a += extra
        if kind == 0:
            at += 8
        elif kind in (2, 14) and a & 2 or kind == 4:
            at = varint(varint(at)[1])[1]
        elif kind == 8 and a == 1:
            length, at = varint(at)
            at += length
        elif kind == 13:
            at += 4
        out.append((start, kind, a))
    out.append((at, None, None))
    return out


def held_in_one_tick(file, calls):
    """The attack: one round of the game's wait (from a clock reading to the next one in
    the same tick, no repeat record in it) written again until the tick holds `calls`
    calls, in one version-2 block."""
    body = body_of(file)
    r = records(body)
    clocks = [i for i, (_, kind, a) in enumerate(r) if kind == 1]
    for i, j, k in zip(clocks, clocks[1:], clocks[2:]):
        if r[j][2] == 0 and r[k][2] == 0 and all(kind != 12 for _, kind, _ in r[i:k]):
            round_ = body[r[j][0]:r[k][0]]
            body = body[:r[j][0]] + round_ * (calls // (k - j)) + body[r[j][0]:]
            break
    pack = zlib.compressobj(9, zlib.DEFLATED, 15)
    packed = (pack.compress(body) + pack.flush(zlib.Z_SYNC_FLUSH))[:-4]

    def varint(n):
        out = b""
        while n >= 0x80:
            out += bytes([n & 0x7F | 0x80])
            n >>= 7
        return out + bytes([n])
    head = file[:12 + int.from_bytes(file[10:12], "little") + 4]
    head = head[:8] + (2).to_bytes(2, "little") + head[10:-4]
    head += zlib.crc32(head).to_bytes(4, "little")
    return head + varint(len(body)) + varint(len(packed)) + zlib.crc32(body).to_bytes(4, "little") + packed


costly = held_in_one_tick(game, 1_000_000)
costlyFile = os.path.join(work, "held.ktreplay")
with open(costlyFile, "wb") as f:
    f.write(costly)


def timed(command, stdin=None, runs=10):
    """Seconds per run (the median) and the peak memory in KiB, of `runs` runs."""
    seconds, peak = [], 0
    for _ in range(runs):
        start = time.perf_counter()
        with open(stdin or os.devnull, "rb") as feed:
            r = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdin=feed,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        seconds.append(time.perf_counter() - start)
        peak = max(peak, int(r.stderr.strip().splitlines()[-1]))
    return statistics.median(seconds), peak


def start(*options, cores=None):
    pin = ["taskset", "-c", cores] if cores and shutil.which("taskset") else []
    p = subprocess.Popen([*pin, server, "--port", "0", "--no-web", "--forwarded", *options],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return p, int(re.search(r":(\d+)/", p.stdout.readline()).group(1))


def ask(port, method, path, body=None, address="198.51.100.1"):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
    c.request(method, path, body, {"Content-Type": "application/octet-stream", "X-Forwarded-For": address})
    r = c.getresponse()
    answer = r.status, r.getheader("Location"), r.read()
    c.close()
    return answer


def enter(port, body, address):
    """Posts and polls until the final answer: its status."""
    status, poll, _ = ask(port, "POST", "/api/replays?name=bench", body, address)
    while status == 202:
        time.sleep(0.02)
        status, _, _ = ask(port, "GET", poll, address=address)
    return status


def reads(port, seconds=3, threads=4):
    """Reads of /api/scores for `seconds` on kept connections: reads a second, p99 in ms."""
    latencies, stop = [], time.monotonic() + seconds

    def reader():
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        mine = []
        while time.monotonic() < stop:
            t = time.perf_counter()
            try:
                c.request("GET", "/api/scores")
                c.getresponse().read()
            except OSError:
                c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
                continue
            mine.append(time.perf_counter() - t)
        latencies.extend(mine)

    workers = [threading.Thread(target=reader) for _ in range(threads)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    latencies.sort()
    if not latencies:
        return 0, float("inf")
    return len(latencies) / seconds, 1000 * latencies[int(0.99 * (len(latencies) - 1))]


def attacker(k):
    """An attacker's own address on the loopback network (all of 127/8 is this machine)."""
    return (f"127.0.{1 + k // 250}.{1 + k % 250}", 0)


class Attack:
    """Connections held open while the reads run, each from an address of its own: slow
    ones send a header line every 2 s, idle ones nothing; costly ones submit the held file
    over and over, as two addresses."""

    def __init__(self, port, slow=0, idle=0, costly=0, flood=0):
        self.port, self.stop, self.threads, self.sockets = port, threading.Event(), [], []
        for k in range(idle):
            self.sockets.append(socket.create_connection(("127.0.0.1", port), source_address=attacker(k)))
        for k in range(slow):
            self.threads.append(threading.Thread(target=self.slow, args=(k,)))
        for k in range(costly):
            self.threads.append(threading.Thread(target=self.costly, args=(k,)))
        for k in range(flood):
            self.threads.append(threading.Thread(target=self.flood, args=(k,)))
        for t in self.threads:
            t.start()

    def slow(self, k):
        while not self.stop.is_set():
            try:
                s = socket.create_connection(("127.0.0.1", self.port), source_address=attacker(100 + k))
                s.sendall(b"GET /scores HTTP/1.1\r\n")
                while not self.stop.wait(2):
                    s.sendall(b"X-Slow: %d\r\n" % k)
            except OSError:
                continue

    def costly(self, k):
        """One costly submission in flight at all times, as far as the server lets it:
        sent again when answered, or after the Retry-After it was told."""
        n = 0
        while not self.stop.is_set():
            n += 1
            try:
                status, poll, _ = ask(self.port, "POST", "/api/replays", variant(costly, 100000 * k + n),
                                      f"203.0.113.{k % 2}")
                while status == 202 and not self.stop.wait(1):
                    status, _, _ = ask(self.port, "GET", poll)
                if status in (429, 503):
                    self.stop.wait(1)
            except OSError:
                pass

    def flood(self, k):
        """Costly submissions sent again the moment each is answered, whatever it is."""
        n = 0
        while not self.stop.is_set():
            n += 1
            try:
                ask(self.port, "POST", "/api/replays", variant(costly, 900000 + 100000 * k + n),
                    f"203.0.113.{2 + k % 2}")
            except OSError:
                pass

    def end(self):
        self.stop.set()
        for s in self.sockets:
            s.close()
        for t in self.threads:
            t.join()


def attacked_reads(*options):
    """Reads under each attack on a server held to 2 cores (2 HTTP threads, 2 verifiers)."""
    p, port = start("--workers", "2", "--threads", "2", "--data", tempfile.mkdtemp(), *options,
                    cores="0,1")
    try:
        for n in range(20):
            enter(port, variant(game, n), "192.0.2.9")
        figures = {"quiet": reads(port)}
        for name, attack in [("40 slow connections", dict(slow=40)), ("40 idle connections", dict(idle=40)),
                             ("32 costly submissions at once", dict(costly=32)),
                             ("all three at once", dict(slow=40, idle=40, costly=32)),
                             ("a flood: 32 connections posting as fast as answered", dict(flood=32))]:
            a = Attack(port, **attack)
            time.sleep(0.5)
            figures[name] = reads(port)
            a.end()
        return figures
    finally:
        p.terminate()
        p.wait()


def honest_latency():
    """An honest game's time to its entry while 18 costly (real ten-minute games, the most a
    real recording costs) from one address were sent just before it, beside its time on a
    quiet server."""
    p, port = start("--workers", "2", "--data", tempfile.mkdtemp(), "--verifier-seconds", "1000000")
    try:
        t = time.perf_counter()
        enter(port, variant(game, 1), "192.0.2.1")
        quiet = time.perf_counter() - t
        answers = [ask(port, "POST", "/api/replays", variant(tenMinutesBytes, 500 + k), "203.0.113.7")[0]
                   for k in range(18)]
        t = time.perf_counter()
        enter(port, variant(game, 2), "192.0.2.2")
        loaded = time.perf_counter() - t
        return quiet, loaded, answers.count(202), answers.count(503)
    finally:
        p.terminate()
        p.wait()


verify_s, verify_kib = timed([server, "--verify"], stdin=tenMinutes)
replay_s, replay_kib = timed([program, "--replay", tenMinutes, "--snapshot", tempfile.mkdtemp()])
held_s, _ = timed([server, "--verify"], stdin=costlyFile, runs=3)
rows = [
    ("verified ten-minute games a second, one core (goal 10)", f"{1 / verify_s:.1f}",
     f"headless replay with pictures: {1 / replay_s:.1f}"),
    ("verifier's peak memory", f"{verify_kib / 1024:.1f} MiB", f"headless replay: {replay_kib / 1024:.1f} MiB"),
    (f"verifier time for the held-in-one-tick attack ({len(costly) // 1024} KB, refused)",
     f"{held_s * 1000:.0f} ms", f"a real ten-minute game: {verify_s * 1000:.0f} ms"),
]
sqlite = attacked_reads()
for name, (rate, p99) in sqlite.items():
    if name != "quiet":
        rows.append((f"SQLite, 2 cores: table reads a second, p99, with {name} (goal 1,000, 20 ms)",
                     f"{rate:.0f}, {p99:.1f} ms", f"quiet: {sqlite['quiet'][0]:.0f}, {sqlite['quiet'][1]:.1f} ms"))
quiet, loaded, queued, busy = honest_latency()
rows.append((f"an honest game's time to its entry, 18 costly sent before it ({queued} queued, {busy} told 503)",
             f"{loaded * 1000:.0f} ms", f"on a quiet server: {quiet * 1000:.0f} ms"))
pg_bin = "/usr/lib/postgresql/15/bin"
if os.path.exists(pg_bin):
    address = subprocess.run(["bash", "-c", f". '{source}/tests/tools/postgres.sh'; trap - EXIT; pg_start >&2; "
                              "echo \"$pg_dir $KT_TEST_POSTGRES\""], capture_output=True, text=True, check=True).stdout.split()
    try:
        pg = attacked_reads("--db", address[1])
        rows.append(("PostgreSQL, 2 cores: table reads a second, p99, with all three at once",
                     f"{pg['all three at once'][0]:.0f}, {pg['all three at once'][1]:.1f} ms",
                     f"quiet: {pg['quiet'][0]:.0f}, {pg['quiet'][1]:.1f} ms; SQLite: "
                     f"{sqlite['all three at once'][0]:.0f}, {sqlite['all three at once'][1]:.1f} ms"))
    finally:
        subprocess.run(["bash", "-c", f"pg_dir='{address[0]}'; . '{source}/tests/tools/postgres.sh'"], check=True)

print(f"## Score server ({os.cpu_count()} processors)\n")
print("| Figure | Value | Compared with |\n|---|---|---|")
for figure, value, against in rows:
    print(f"| {figure} | {value} | {against} |")
