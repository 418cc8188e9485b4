#!/usr/bin/env bash
# report.sh — the benchmark report: runs the Google Benchmark suite and the whole
# program's default snapshot run under /usr/bin/time -v, and writes one Markdown table
# to bench/REPORT.md (the README includes it). Every figure stands next to what it is
# compared with, measured in the same run, on the machine named in the table. The
# desktop program's latencies (bench/latency.py) run it under Xvfb.
#
# ./kt bench builds the release preset and the web page and runs this; it expects
# build/release built (and build/web with web/node_modules for the page's figures).
# The desktop's idle figure comes from the last desktop_e2e run of ./kt test (the dev
# build's test log, or the soak build's).
set -euo pipefail
cd "$(dirname "$0")/.."
PYTHON=/usr/bin/python3

build=build/release
bench=$build/bench/kt_bench
program=$build/app/kiv-tesmarok
for f in "$bench" "$program" /usr/bin/time; do
    [ -x "$f" ] || { echo "report.sh: $f is missing (./kt bench builds it)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --benchmark_out="$work/bench.json" --benchmark_out_format=json

# The whole program: the default snapshot run, and a bare process of the same build for
# the memory it starts with.
/usr/bin/time -v "$program" --snapshot "$work/snapshot" 2>"$work/snapshot.time" >/dev/null
/usr/bin/time -v "$bench" --benchmark_list_tests 2>"$work/bare.time" >/dev/null
# The headless replay of the longest kept recording, and that recording's size.
replay=tests/replays/ten-minutes.ktreplay
/usr/bin/time -v "$program" --replay "$replay" --snapshot "$work/replay" 2>"$work/replay.time" \
    >"$work/replay.out"
stat -c %s "$replay" >"$work/replay.size"

# The page in headless Chromium (web/bench.mjs), when it is built; its recordings
# (web/bench-replay.mjs) give table rows of their own, added at the table's end.
touch "$work/web-replay.rows"
if [ -f build/web/index.wasm ] && [ -d web/node_modules/playwright-core ]; then
    node web/bench.mjs >"$work/web.json"
    KT_PROGRAM="$program" KT_MACHINE="$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1 | sed 's/ [0-9]*-Core.*//'), nproc $(nproc)" \
        node web/bench-replay.mjs >"$work/web-replay.rows"
fi

# The desktop program: click to picture and boom to sound, 100 clicks or more.
"$PYTHON" bench/latency.py "$program" 100 >"$work/latency.json"

# The newest test log of an unsanitized build that holds the desktop's idle figure.
desktop_line="" desktop_from=""
for log in $(ls -t build/dev/Testing/Temporary/LastTest.log build/soak/Testing/Temporary/LastTest.log 2>/dev/null); do
    desktop_line=$(grep -h "desktop_e2e: idle on the notice screen:" "$log" | tail -n 1 || true)
    [ -z "$desktop_line" ] && continue
    preset=${log#build/}
    desktop_from="${preset%%/*} build, $(date -r "$log" '+%Y-%m-%d %H:%M')"
    break
done

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
export KT_MACHINE="${cpu:-unknown CPU}, nproc $(nproc)"
export KT_COMMIT=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
export KT_DESKTOP_LINE="$desktop_line" KT_DESKTOP_FROM="$desktop_from"

"$PYTHON" - "$work" >bench/REPORT.md <<'EOF'
import json, os, re, sys
from datetime import datetime

work = sys.argv[1]
runs = {b["name"]: b for b in json.load(open(f"{work}/bench.json"))["benchmarks"]}
machine = os.environ["KT_MACHINE"]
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

line = os.environ.get("KT_DESKTOP_LINE", "")
found = re.search(r"([\d.]+)% of one core over (\d+) s", line)
if found:
    row("the desktop's idle CPU (notice screen, still mouse) — **from the last desktop_e2e "
        f"run ({os.environ['KT_DESKTOP_FROM']}), not this run**",
        f"{found.group(1)}% CPU over {found.group(2)} s", "one core (100%)",
        f"{found.group(1)}% of a core (limit 2%)")
else:
    row("the desktop's idle CPU — **not measured: run `./kt test` (desktop_e2e prints it)**",
        "—", "one core (100%)", "—")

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

print("<!-- Written by ./kt bench (bench/report.sh); do not edit by hand. -->")
print(f"Benchmarks of commit `{os.environ['KT_COMMIT']}`, "
      f"{datetime.now().strftime('%Y-%m-%d %H:%M')}, release build.\n")
print("| Figure | Measured | Compared against (same run) | Ratio | Machine |")
print("|---|---|---|---|---|")
print("\n".join(rows))
EOF
cat "$work/web-replay.rows" >>bench/REPORT.md
# The README carries the same table between its two bench markers.
"$PYTHON" - <<'EOF'
import re
readme = open("README.md").read()
table = open("bench/REPORT.md").read().split("\n", 1)[1].strip()
block = "<!-- bench:begin -->\n" + table + "\n<!-- bench:end -->"
open("README.md", "w").write(re.sub(r"<!-- bench:begin -->.*<!-- bench:end -->", lambda _: block,
                                    readme, flags=re.S))
EOF
echo "report.sh: wrote bench/REPORT.md and its table in README.md"
