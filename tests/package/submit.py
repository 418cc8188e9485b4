#!/usr/bin/python3
"""submit.py PORT RECORDING SCORE — a run sent to the score server on 127.0.0.1:PORT as a
player's game sends it: POST /api/replays, and while the answer is 202, its Location
polled every Retry-After seconds (60 s in all); then the table (/api/scores) must rank a
game of SCORE points, and the page must be served at / (the server's default page)."""
import json
import sys
import time
import urllib.error
import urllib.request

port, recording, score = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
base = f"http://127.0.0.1:{port}"
deadline = time.monotonic() + 60


def ask(request):
    """The status, headers and body of an answer, refusals included."""
    try:
        with urllib.request.urlopen(request, timeout=30) as answer:
            return answer.status, answer.headers, answer.read()
    except urllib.error.HTTPError as refusal:
        return refusal.code, refusal.headers, refusal.read()


with open(recording, "rb") as file:
    body = file.read()
status, headers, answer = ask(urllib.request.Request(
    f"{base}/api/replays?name=package", data=body, method="POST",
    headers={"Content-Type": "application/octet-stream"}))
while status == 202 and time.monotonic() < deadline:
    time.sleep(float(headers.get("Retry-After", "1")))
    status, headers, answer = ask(base + headers["Location"])
if status not in (200, 201):
    sys.exit(f"the submission was answered {status}: {answer[:300]!r}")
status, _, table = ask(f"{base}/api/scores")
ranked = [entry for entry in json.loads(table)["top"] if entry["score"] == score]
if status != 200 or not ranked:
    sys.exit(f"the table ranks no game of {score} points: {table[:300]!r}")
status, _, page = ask(f"{base}/")
if status != 200 or b"<html" not in page.lower():
    sys.exit(f"no page at /: {status} {page[:200]!r}")
print(f"ranked {ranked[0].get('rank')} with {score} points")
