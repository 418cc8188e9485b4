"""e2e.py — the score server as deployed: real processes on ports of their own.

  e2e.py kill SERVER          SIGKILL during a burst (SQLite): every recording answered
                              as entered survives
  e2e.py restore SERVER [PGURL]  a backup taken while the server runs (sqlite3 .backup,
                              or pg_dump), restored after more games: the table as it
                              was, and a server that goes on
  e2e.py scale SERVER PGURL   three servers, one PostgreSQL and its one line of
                              submissions, which restarts under load (RESTART names a
                              command that restarts it)

Distinct recordings of one real game are made by changing the header's start time,
which is for people, not the game (tests/tools/recording.py): the server verifies each,
and enters the game once."""
import json, os, re, signal, subprocess, sys, tempfile, threading, time, urllib.error, urllib.request

SRC = os.environ["KT_SOURCE_DIR"]
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(SRC, "tests/tools"))
from recording import current

GAME = open(os.path.join(SRC, "tests/replays/setup-level3.ktreplay"), "rb").read()
DEADLINE = time.monotonic() + 240


def variant(n):
    """The game with its start time set to n: another file, the same play."""
    return current(GAME, n)


def start(server, *options):
    p = subprocess.Popen([server, "--port", "0", "--no-web", "--verifier-seconds", "100000",
                          "--queue", "1000", "--queue-per-address", "1000", "--posts-per-minute", "100000",
                          *options],
                         stdout=subprocess.PIPE, text=True)
    line = p.stdout.readline()
    port = re.search(r":(\d+)/", line)
    if not port:
        sys.exit(f"FAIL: the server did not start: {line!r}")
    return p, int(port.group(1))


def ask(request):
    try:
        with urllib.request.urlopen(request, timeout=60) as r:
            return r.status, json.load(r), r.headers.get("Location")
    except urllib.error.HTTPError as e:
        return e.code, None, None
    except OSError:
        return 0, None, None


def post(port, body, name="e2e"):
    """Sends the recording and follows its 202 to the final answer, as a client does."""
    request = urllib.request.Request(f"http://127.0.0.1:{port}/api/replays?name={name}", data=body,
                                     method="POST")
    status, answer, poll = ask(request)
    while status == 202 and time.monotonic() < DEADLINE:
        time.sleep(0.1)
        status, answer, _ = ask(f"http://127.0.0.1:{port}{poll}")
    return status, answer


def get(port, path):
    with urllib.request.urlopen(f"http://127.0.0.1:{port}{path}", timeout=30) as r:
        return r.read()


def until(condition, what):
    while not condition():
        if time.monotonic() > DEADLINE:
            sys.exit(f"FAIL: {what}")
        time.sleep(0.05)


def burst(ports, first, count, answers):
    """Sends `count` recordings, spread over the ports, from four threads; keeps each
    answer's status by recording number."""
    def send(k):
        for n in range(first + k, first + count, 4):
            status, body = post(ports[n % len(ports)], variant(n))
            while status == 503 and time.monotonic() < DEADLINE:  # as a client does
                time.sleep(0.2)
                status, body = post(ports[n % len(ports)], variant(n))
            answers[n] = (status, body)
    threads = [threading.Thread(target=send, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    return threads


def kill_test(server):
    data = tempfile.mkdtemp()
    p, port = start(server, "--data", data)
    answers = {}
    threads = burst([port], 0, 400, answers)
    until(lambda: sum(1 for s, _ in answers.values() if s in (200, 201)) >= 5,
          "no submission was accepted")
    p.send_signal(signal.SIGKILL)
    p.wait()
    for t in threads:
        t.join()
    accepted = [n for n, (s, _) in answers.items() if s in (200, 201)]
    p, port = start(server, "--data", data)
    try:
        for n in accepted:
            body = get(port, "/api/replays/" + answers[n][1]["replay"])
            if body != variant(n):
                sys.exit(f"FAIL: recording {n} was answered as entered but is not kept")
        top = json.loads(get(port, "/api/scores"))["top"]
    finally:
        p.terminate()
        p.wait()
    if len(top) != 1:
        sys.exit(f"FAIL: one game sent {len(accepted)} times, {len(top)} entries after the kill")
    print(f"kill: {len(accepted)} answered as entered before SIGKILL, all kept, one entry")


def scale_test(server, address, restart):
    servers = [start(server, "--db", address, "--data", tempfile.mkdtemp()) for _ in range(3)]
    ports = [port for _, port in servers]
    try:
        answers = {}
        threads = burst(ports, 1000, 60, answers)
        until(lambda: len(answers) >= 20, "no answers before the restart")
        subprocess.run(restart, shell=True, check=True)
        for t in threads:
            t.join()
        statuses = sorted({s for s, _ in answers.values()})
        accepted = [n for n, (s, _) in answers.items() if s in (200, 201)]
        if not set(statuses) <= {200, 201, 0}:
            sys.exit(f"FAIL: answers {statuses}")
        tables = [get(port, "/api/scores") for port in ports]
        if len(set(tables)) != 1:
            sys.exit("FAIL: the three servers show different tables")
        missing = [n for n in accepted
                   if get(ports[0], "/api/replays/" + answers[n][1]["replay"]) != variant(n)]
        count = len(json.loads(tables[0])["top"])
        if missing or count != 1:
            sys.exit(f"FAIL: accepted recordings missing: {missing}; {count} entries of one game")
        print(f"scale: {len(accepted)} accepted over three servers, one table of {count}")
    finally:
        for p, _ in servers:
            p.terminate()
            p.wait()


def restore_test(server, address=None):
    data = tempfile.mkdtemp()
    where = ["--db", address] if address else []
    games = [open(os.path.join(SRC, f"tests/replays/{n}.ktreplay"), "rb").read()
             for n in ("setup-level3", "ten-minutes")]
    p, port = start(server, "--data", data, *where)
    try:
        if post(port, current(games[0]), "before")[0] != 201:
            sys.exit("FAIL: the first game was not entered")
        backup = os.path.join(data, "backup")
        if address:
            subprocess.run(["pg_dump", "-Fc", "-f", backup, "-d", address], check=True)
        else:
            subprocess.run(["sqlite3", os.path.join(data, "scores.sqlite"), f".backup '{backup}'"],
                           check=True)
        if post(port, current(games[1]), "after")[0] != 201:
            sys.exit("FAIL: the games after the backup were not entered")
    finally:
        p.terminate()
        p.wait()
    if address:
        subprocess.run(["pg_restore", "--clean", "--if-exists", "-d", address, backup], check=True)
    else:
        for ending in ("", "-wal", "-shm"):
            if os.path.exists(os.path.join(data, "scores.sqlite" + ending)):
                os.remove(os.path.join(data, "scores.sqlite" + ending))
        os.rename(backup, os.path.join(data, "scores.sqlite"))
    p, port = start(server, "--data", data, *where)
    try:
        names = [e["name"] for e in json.loads(get(port, "/api/scores"))["top"]]
        if names != ["before"]:
            sys.exit(f"FAIL: restored table {names}, not the one backed up")
        if post(port, current(games[1]), "again")[0] != 201:
            sys.exit("FAIL: the restored server does not enter games")
    finally:
        p.terminate()
        p.wait()
    print(f"restore ({'PostgreSQL' if address else 'SQLite'}): the table as backed up, and it goes on")


if sys.argv[1] == "kill":
    kill_test(sys.argv[2])
elif sys.argv[1] == "restore":
    restore_test(*sys.argv[2:])
else:
    scale_test(sys.argv[2], sys.argv[3], os.environ["RESTART"])
