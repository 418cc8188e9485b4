"""server.py — the score server's figures for ./kt bench, as one Markdown section on
standard output, which ./kt bench keeps in build/bench/SERVER.md beside the report. Every
figure stands beside what it is compared with in the same run:

- verified ten-minute games a second on one core, beside the bare headless replay;
- the verifier's peak memory, beside the headless replay's;
- table reads a second and their 99th-percentile latency, with verifications running
  and without;
- the same submissions and reads on SQLite and on PostgreSQL (started here, as the
  tests do, when PostgreSQL 15 is installed).

  bench/server.py build/release   (kiv-tesmarok and kiv-tesmarok-server built there)"""
import http.client, json, os, re, statistics, subprocess, sys, tempfile, threading, time

build = sys.argv[1]
server = os.path.join(build, "server/kiv-tesmarok-server")
program = os.path.join(build, "app/kiv-tesmarok")
source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(source, "tests/tools"))
from recording import current

game = open(os.path.join(source, "tests/replays/setup-level3.ktreplay"), "rb").read()
# The kept ten-minute run as this version's file: the verifier takes no other.
with open(os.path.join(source, "tests/replays/ten-minutes.ktreplay"), "rb") as kept:
    tenMinutes = os.path.join(tempfile.mkdtemp(), "ten-minutes.ktreplay")
    with open(tenMinutes, "wb") as now:
        now.write(current(kept.read()))


def variant(n):
    """The same game under another start time: another file for the table."""
    return current(game, n)


def timed(command, stdin=None, runs=10):
    """Seconds per run (the median) and the peak memory in KiB, of `runs` runs."""
    seconds, peak = [], 0
    for _ in range(runs):
        start = time.perf_counter()
        with open(stdin or os.devnull, "rb") as feed:
            r = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdin=feed,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
        seconds.append(time.perf_counter() - start)
        peak = max(peak, int(r.stderr.strip().splitlines()[-1]))
    return statistics.median(seconds), peak


def start(*options):
    p = subprocess.Popen([server, "--port", "0", "--rate", "1000000", *options], stdout=subprocess.PIPE, text=True)
    return p, int(re.search(r":(\d+)/", p.stdout.readline()).group(1))


def post(port, body):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
    c.request("POST", "/api/replays?name=bench", body, {"Content-Type": "application/octet-stream"})
    status = c.getresponse().status
    c.close()
    return status


def reads(port, seconds, threads=4):
    """Reads of /api/scores for `seconds` on kept connections: reads a second, p99 in ms."""
    latencies, stop = [], time.monotonic() + seconds

    def reader():
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        mine = []
        while time.monotonic() < stop:
            t = time.perf_counter()
            c.request("GET", "/api/scores")
            c.getresponse().read()
            mine.append(time.perf_counter() - t)
        latencies.extend(mine)

    workers = [threading.Thread(target=reader) for _ in range(threads)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    latencies.sort()
    return len(latencies) / seconds, 1000 * latencies[int(0.99 * (len(latencies) - 1))]


def submissions(port, first, count, threads=2):
    """Submits `count` new games from `threads` clients: accepted a second."""
    done = []
    start_time = time.perf_counter()

    def client(k):
        for n in range(first + k, first + count, threads):
            done.append(post(port, variant(n)))

    workers = [threading.Thread(target=client, args=(k,)) for k in range(threads)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    return sum(1 for s in done if s == 201) / (time.perf_counter() - start_time)


def store_figures(*options):
    """Accepted submissions a second, and reads with and without verifications running."""
    p, port = start("--workers", "2", "--data", tempfile.mkdtemp(), *options)
    try:
        accepted = submissions(port, 0, 100)
        quiet = reads(port, 3)
        load = threading.Thread(target=submissions, args=(port, 1000, 60))
        load.start()
        busy = reads(port, 3)
        load.join()
        return accepted, quiet, busy
    finally:
        p.terminate()
        p.wait()


verify_s, verify_kib = timed([server, "--verify"], stdin=tenMinutes)
replay_s, replay_kib = timed([program, "--replay", tenMinutes, "--snapshot", tempfile.mkdtemp()])
rows = [
    ("verified ten-minute games a second, one core (goal 5)", f"{1 / verify_s:.1f}",
     f"headless replay with pictures: {1 / replay_s:.1f}"),
    ("verifier's peak memory", f"{verify_kib / 1024:.1f} MiB", f"headless replay: {replay_kib / 1024:.1f} MiB"),
]
sqlite = store_figures()
rows += [
    ("SQLite: accepted submissions a second (2 verifiers)", f"{sqlite[0]:.1f}", ""),
    ("SQLite: table reads a second, p99, while verifying (goal 1,000, 20 ms)",
     f"{sqlite[2][0]:.0f}, {sqlite[2][1]:.1f} ms", f"no verification: {sqlite[1][0]:.0f}, {sqlite[1][1]:.1f} ms"),
]
pg_bin = "/usr/lib/postgresql/15/bin"
if os.path.exists(pg_bin):
    address = subprocess.run(["bash", "-c", f". '{source}/tests/tools/postgres.sh'; trap - EXIT; pg_start >&2; "
                              "echo \"$pg_dir $KT_TEST_POSTGRES\""], capture_output=True, text=True, check=True).stdout.split()
    try:
        pg = store_figures("--db", address[1])
        rows += [
            ("PostgreSQL: accepted submissions a second", f"{pg[0]:.1f}", f"SQLite: {sqlite[0]:.1f}"),
            ("PostgreSQL: table reads a second, p99, while verifying", f"{pg[2][0]:.0f}, {pg[2][1]:.1f} ms",
             f"SQLite: {sqlite[2][0]:.0f}, {sqlite[2][1]:.1f} ms"),
        ]
    finally:
        subprocess.run(["bash", "-c", f"pg_dir='{address[0]}'; . '{source}/tests/tools/postgres.sh'"], check=True)

print(f"## Score server ({os.cpu_count()} processors)\n")
print("| Figure | Value | Compared with |\n|---|---|---|")
for figure, value, against in rows:
    print(f"| {figure} | {value} | {against} |")
