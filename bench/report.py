#!/usr/bin/python3
"""report.py — the benchmark report: runs the Google Benchmark suite, the whole program's
default snapshot run and a headless replay under /usr/bin/time -v, the page in headless
Chromium (web/tools/bench.mjs, and web/tools/bench-replay.mjs for its recordings, when built), and the
desktop program under Xvfb (its latencies, bench/latency.py, and its idle processor use,
bench/idle.py), and writes one Markdown table to build/bench/REPORT.md. Every figure
stands next to what it is compared with, measured in the same run, on the machine named in
the table.

    bench/report.py             # measures; ./kt bench builds what it needs first
    bench/report.py --publish   # copies the last report into bench/REPORT.md and README.md

It expects build/release built (and build/web with web/node_modules for the page's
figures). Measuring writes nothing outside build/, so a clone stays clean; publishing is
the step that changes tracked files."""
import json, os, re, shutil, subprocess, sys, tempfile
from datetime import datetime

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "release")
BENCH = os.path.join(BUILD, "bench", "kt_bench")
PROGRAM = os.path.join(BUILD, "app", "kiv-tesmarok")
REPORT = os.path.join(ROOT, "build", "bench", "REPORT.md")
PUBLISHED = os.path.join(ROOT, "bench", "REPORT.md")
README = os.path.join(ROOT, "README.md")
PYTHON = "/usr/bin/python3"
TICK_US = 1e6 / 60


def run(command, out=None, time_to=None, env=None):
    """Runs a command from the project's root, with the variables of env added; with
    time_to, under /usr/bin/time -v."""
    if time_to:
        command = ["/usr/bin/time", "-v", "-o", time_to, *command]
    with open(out or os.devnull, "w") as stdout:
        subprocess.run(command, cwd=ROOT, stdout=stdout, check=True, env=dict(os.environ, **(env or {})))


def measure(work):
    """Every run the table needs, its results in files of the folder work."""
    run([BENCH, f"--benchmark_out={work}/bench.json", "--benchmark_out_format=json"])
    # The whole program: the default snapshot run, and a bare process of the same build for
    # the memory it starts with.
    run([PROGRAM, "--snapshot", f"{work}/snapshot"], time_to=f"{work}/snapshot.time")
    run([BENCH, "--benchmark_list_tests"], time_to=f"{work}/bare.time")
    # The headless replay of the longest kept recording, and that recording's size.
    replay = "tests/replays/ten-minutes.ktreplay"
    run([PROGRAM, "--replay", replay, "--snapshot", f"{work}/replay"], out=f"{work}/replay.out",
        time_to=f"{work}/replay.time")
    with open(f"{work}/replay.size", "w") as f:
        f.write(str(os.path.getsize(os.path.join(ROOT, replay))))
    if (os.path.isfile(os.path.join(ROOT, "build/web/index.wasm"))
            and os.path.isdir(os.path.join(ROOT, "web/node_modules/playwright-core"))):
        run(["node", "web/tools/bench.mjs"], out=f"{work}/web.json")
        # The page's recordings: table rows of their own, which go at the table's end.
        run(["node", "web/tools/bench-replay.mjs"], out=f"{work}/web-replay.rows",
            env={"KT_PROGRAM": PROGRAM, "KT_MACHINE": machine()})
    # The desktop program: click to picture and boom to sound, 100 clicks or more; idle.
    run([PYTHON, "bench/latency.py", PROGRAM, "100"], out=f"{work}/latency.json")
    run([PYTHON, "bench/idle.py", PROGRAM], out=f"{work}/idle.json")


def machine():
    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo")
                if l.startswith("model name")), "unknown CPU")
    return f"{cpu}, nproc {os.cpu_count()}"


def commit():
    done = subprocess.run(["git", "rev-parse", "--short", "HEAD"], cwd=ROOT, capture_output=True,
                          text=True)
    return done.stdout.strip() if done.returncode == 0 else "unknown"


def table(work, machine):
    """The report's rows, from the results in work."""
    runs = {b["name"]: b for b in json.load(open(f"{work}/bench.json"))["benchmarks"]}

    runs = {b["name"]: b for b in json.load(open(f"{work}/bench.json"))["benchmarks"]}
    TICK_US = 1e6 / 60

    def us(name):
        b = runs[name]
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
        return b["real_time"] * scale

    def timed(path):
        text = open(path).read()
        wall = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", text)
        h, m, s = wall.groups()
        seconds = int(h or 0) * 3600 + int(m) * 60 + float(s)
        kb = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
        return seconds, kb / 1024

    def time_text(v_us):
        if v_us < 1:
            return f"{v_us * 1000:.0f} ns"
        if v_us < 1000:
            return f"{v_us:.1f} µs"
        return f"{v_us / 1000:.2f} ms"

    rows = []
    def row(figure, measured, against, ratio):
        rows.append(f"| {figure} | {measured} | {against} | {ratio} | {machine} |")

    render = runs["BM_FTSoundRender/4096"]["x_realtime"]
    row("`render`, 4,096 samples at 48 kHz, four voices", f"{render:,.0f} s of sound per s",
        "real time (1 s per s)", f"{render:,.0f}× real time")

    wave = us("BM_WavePassPoolsFull")
    row("a full wave pass (pools full, wave 14)", f"{time_text(wave)} per tick",
        f"the 60 Hz tick ({time_text(TICK_US)})", f"{100 * wave / TICK_US:.2f}% of a tick (budget 1%)")

    fill, memset = us("BM_FillRectPlayfield"), us("BM_MemsetPlayfield")
    row("`fillRect` of the whole playfield (rows 0–316)", time_text(fill),
        f"`memset` of the same 20,288 bytes ({time_text(memset)})",
        f"{fill / memset:.2f}× (limit 3×){'' if fill / memset <= 3 else ' — OVER'}")

    for size in (12, 48):
        t = us(f"BM_DrawString40/{size}")
        row(f"`drawString` of a 40-character line at {size}", time_text(t),
            f"the 60 Hz tick ({time_text(TICK_US)})", f"{100 * t / TICK_US:.2f}% of a tick")

    for scale in (1, 2):
        png, z = us(f"BM_PngBytes/{scale}"), us(f"BM_Compress2Level9/{scale}")
        size = runs[f"BM_PngBytes/{scale}"]["png_bytes"]
        row(f"`writePNG` (`pngBytes`) of the full screen at scale {scale}",
            f"{time_text(png)}, {size:,.0f} bytes",
            f"zlib `compress2` level 9 of the same raw image ({time_text(z)})", f"{png / z:.2f}×")

    wall, peak = timed(f"{work}/snapshot.time")
    _, bare = timed(f"{work}/bare.time")
    row("the default snapshot run (`--snapshot DIR`), wall time", f"{wall:.2f} s",
        "the 120 s of virtual time its game plays", f"{120 / wall:,.0f}× real time")
    row("the default snapshot run, peak memory", f"{peak:.1f} MiB",
        f"a bare process of the same build (`kt_bench --benchmark_list_tests`, {bare:.1f} MiB)",
        f"{peak / bare:.1f}×")

    record, bare_calls = us("BM_HostCallsPerTickRecorded"), us("BM_HostCallsPerTickBare")
    row("recording: a tick's host calls (16 polls of a wave) on the recording host",
        f"{time_text(record)} per tick", f"the 60 Hz tick ({time_text(TICK_US)}); bare host {time_text(bare_calls)}",
        f"{100 * (record - bare_calls) / TICK_US:.3f}% of a tick (budget 1%)")

    decode, replayed = us("BM_DecodeTenMinutes"), us("BM_ReplayTenMinutes")
    decoded = runs["BM_DecodeTenMinutes"]
    row("decoding the ten-minute recording's records (checked, one pass)",
        f"{time_text(decode)}, {decoded['records'] / 1e6:.0f} M records a second, "
        f"{decoded['allocs_per_record']:.6f} allocations a record",
        f"its replay headless, without pictures ({time_text(replayed)})",
        f"{100 * decode / replayed:.1f}% of the replay")
    read = us("BM_ReadTenMinutes")
    row("reading that file (header, blocks unpacked and checked)", time_text(read),
        f"its replay headless, without pictures ({time_text(replayed)})",
        f"{100 * read / replayed:.1f}% of the replay")

    replay_wall, _ = timed(f"{work}/replay.time")
    replay_seconds = float(re.search(r"seconds=([\d.]+)", open(f"{work}/replay.out").read()).group(1))
    replay_size = int(open(f"{work}/replay.size").read())
    row("the headless replay of `tests/replays/ten-minutes.ktreplay`, wall time", f"{replay_wall:.2f} s",
        f"the recording's own {replay_seconds:.0f} s", f"{replay_seconds / replay_wall:,.0f}× real time (limit: 10 min in 1 s)")
    row("that recording's file size", f"{replay_size / 1000:.1f} KB",
        f"{replay_seconds / 60:.1f} minutes of play (budget 100 KB per 10 minutes)",
        f"{replay_size / 1000 * 600 / replay_seconds:.1f} KB per 10 minutes")

    lat = json.load(open(f"{work}/latency.json"))
    FRAME_MS = 1000 / 60
    def ms(v):
        return "—" if v is None else f"{v:.1f} ms"
    def frames(v, goal):
        return "—" if v is None else f"{v / FRAME_MS:.2f} frame (goal < {goal}){'' if v < goal * FRAME_MS else ' — OVER'}"
    where = "the desktop program under Xvfb; release build, SDL's disk audio driver"
    row(f"click to the first picture showing its interceptor, median of {lat['clicks']} clicks "
        f"({where})", ms(lat["click_median_ms"]), f"the 60 Hz frame ({FRAME_MS:.2f} ms)",
        frames(lat["click_median_ms"], 1))
    row("click to the first picture showing its interceptor, 95th percentile",
        ms(lat["click_p95_ms"]), f"the 60 Hz frame ({FRAME_MS:.2f} ms)", frames(lat["click_p95_ms"], 2))
    if lat["buffer_frames"]:
        buffer_ms = 1000 * lat["buffer_frames"] / lat["buffer_rate"]
        row(f"a boom's start on the game thread to its first buffer leaving the audio callback, "
            f"median and 95th percentile of {lat['booms']} booms",
            f"{ms(lat['boom_median_ms'])}, {ms(lat['boom_p95_ms'])}",
            f"the audio device's buffer ({lat['buffer_frames']:,} frames at {lat['buffer_rate']:,} Hz, "
            f"{buffer_ms:.1f} ms)",
            "—" if lat["boom_median_ms"] is None else f"{lat['boom_median_ms'] / buffer_ms:.2f} buffer (median)")

    idle = json.load(open(f"{work}/idle.json"))
    row(f"the desktop's idle CPU (notice screen, still mouse, {idle['seconds']} s; {where})",
        f"{idle['idle_percent']:.1f}% of a core", "one core (100%)",
        f"{idle['idle_percent']:.1f}% (limit 2%){'' if idle['idle_percent'] <= 2 else ' — OVER'}")

    web_path = f"{work}/web.json"
    if os.path.exists(web_path):
        web = json.load(open(web_path))
        chromium = "headless Chromium (software rendering), " + machine
        def web_row(figure, measured, against, ratio):
            rows.append(f"| {figure} | {measured} | {against} | {ratio} | {chromium} |")
        u = web["updates"]
        web_row("the page during the first wave, the mouse aiming (125 moves/s), 30 s: canvas updates",
                f"{u['perSecond']:.1f} per s; 99% of gaps under {u['gap99']:.1f} ms (longest {u['gapMax']:.1f} ms)",
                "the game's 60 Hz tick",
                f"{100 * u['perSecond'] / 60:.0f}% of the ticks (limits: 58 per s, 99% under 34 ms)"
                f"{'' if u['perSecond'] >= 58 and u['gap99'] < 34 else ' — OVER'}")
        s_ = web["updatesStill"]
        web_row("the page during the first wave, a still mouse, 10 s: canvas updates (the game's own changes)",
                f"{s_['perSecond']:.1f} per s; 99% of gaps under {s_['gap99']:.1f} ms",
                "the game's 60 Hz tick", f"{100 * s_['perSecond'] / 60:.0f}% of the ticks")
        blank = web["cpuBlank"]
        for key, what, limit in (("cpuNotice", "on the notice screen, 10 s", 5),
                                 ("cpuWaveStill", "in the first wave, a still mouse, 10 s", 25),
                                 ("cpuWave", "in the first wave, the mouse aiming, 30 s", 25)):
            share = 100 * web[key]
            web_row(f"the page's CPU {what} (every browser process)", f"{share:.1f}% of a core",
                    f"the same browser on a blank page ({100 * blank:.1f}%)",
                    f"{share - 100 * blank:+.1f} points (limit {limit}%)"
                    f"{'' if share <= limit else ' — OVER'}")
        first = web["firstPicture"]
        web_row("the page's first picture, from the start of its load from 127.0.0.1",
                f"{first['firstPicture']:.0f} ms", f"index.html arrived ({first['htmlArrived']:.0f} ms)",
                f"{first['firstPicture'] - first['htmlArrived']:.0f} ms later (limit 1,000 ms in all)")
        sizes = web["sizes"]
        total = sizes["index.wasm"]["bytes"] + sizes["index.js"]["bytes"]
        gz = sizes["index.wasm"]["gzip"] + sizes["index.js"]["gzip"]
        web_row("`index.wasm` + `index.js`", f"{sizes['index.wasm']['bytes']:,} + {sizes['index.js']['bytes']:,} bytes "
                f"(gzip: {sizes['index.wasm']['gzip']:,} + {sizes['index.js']['gzip']:,})",
                "the budget of 1 MB (1,048,576 bytes)", f"{100 * total / 1048576:.0f}% (gzip {100 * gz / 1048576:.0f}%)")
        a = web["audio"]
        web_row("the page's sound: the output latency its audio context states",
                f"base {1000 * a['baseLatency']:.1f} ms, output {1000 * a['outputLatency']:.1f} ms",
                f"one render buffer (1,024 frames at {a['sampleRate']:,.0f} Hz, {1024000 / a['sampleRate']:.1f} ms)",
                "—")
    replay_rows = f"{work}/web-replay.rows"
    if os.path.exists(replay_rows):
        rows += [line for line in open(replay_rows).read().splitlines() if line.strip()]
    return rows


def write_report():
    for path in (BENCH, PROGRAM, "/usr/bin/time"):
        if not os.access(path, os.X_OK):
            sys.exit(f"report.py: {path} is missing (./kt bench builds it)")
    work = tempfile.mkdtemp()
    try:
        measure(work)
        rows = table(work, machine())
    finally:
        shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.dirname(REPORT), exist_ok=True)
    with open(REPORT, "w") as f:
        f.write("<!-- Written by ./kt bench (bench/report.py); do not edit by hand. -->\n")
        f.write(f"Benchmarks of commit `{commit()}`, {datetime.now().strftime('%Y-%m-%d %H:%M')}, "
                "release build.\n\n")
        f.write("| Figure | Measured | Compared against (same run) | Ratio | Machine |\n")
        f.write("|---|---|---|---|---|\n")
        f.write("\n".join(rows) + "\n")
    print(f"report.py: wrote {os.path.relpath(REPORT, ROOT)} (./kt bench --publish copies it "
          "into bench/REPORT.md and README.md)")


def publish():
    """The last report into bench/REPORT.md, and its table between the README's markers."""
    if not os.path.isfile(REPORT):
        sys.exit("report.py: no report yet; ./kt bench writes one")
    shutil.copyfile(REPORT, PUBLISHED)
    table_text = open(REPORT).read().split("\n", 1)[1].strip()
    block = "<!-- bench:begin -->\n" + table_text + "\n<!-- bench:end -->"
    readme = open(README).read()
    with open(README, "w") as f:
        f.write(re.sub(r"<!-- bench:begin -->.*<!-- bench:end -->", lambda _: block, readme,
                       flags=re.S))
    print("report.py: copied build/bench/REPORT.md into bench/REPORT.md and its table into README.md")


if __name__ == "__main__":
    publish() if sys.argv[1:] == ["--publish"] else write_report()
