// player.mjs — a player for the page's tests that plays a wave for points, as a person
// at the mouse would: it reads the picture on the canvas, finds the falling trails (their
// lower ends are the ICBMs' heads) and the smart bombs, and clicks ahead of them. It knows
// only what the screen shows and the game's published speeds; it changes nothing in the
// game. `look` runs inside the page and answers the points to click.

import { goldenBits, height, pagePoint, width } from "./support.mjs";

// Runs in the page: installs window.ktPlayer, whose look(now, wave, cursor) reads the
// canvas and answers the shots to fire as [h, v] screen points, whether a wave is on
// (the buttons below differ from their idle picture `strip`: they are dimmed) and how
// far right the player's score reaches.
function installPlayer(strip) {
  const width = 512;
  const skyTop = 75;
  const skyBottom = 249;
  const base = [250, 250];           // every interceptor starts here
  const interceptorSpeed = 5;        // pixels a tick along its path
  const aimLow = 230;                // the lowest point worth an interceptor
  const landings = [40, 97, 145, 188, 250, 302, 354, 407, 460].map((x) => x + 1);
  const bombPicture = [0x00, 0x3c, 0x66, 0xdb, 0xa5, 0xdb, 0x66, 0x3c];
  const lag = 3;                     // ticks from the picture read to the click's arrival
  const lead = 40;                   // ticks an explosion has grown when an ICBM meets it

  const white = new Uint8Array(width * 342);
  let shots = [];   // interceptors: { tx, ty, until }
  let claims = [];  // lines already shot at: { x, y, ux, uy, until, below }
  let bombs = [];   // bombs seen: { x, y, seen: [[tick, x, y]], claimed }

  const at = (h, v) => (h >= 0 && h < width && v >= skyTop && v <= skyBottom ? white[v * width + h] : 0);

  function read(cursor) {
    const data = ktTest.picture.getContext("2d").getImageData(0, 0, width, 342).data;
    for (let i = 0, p = 0; i < white.length; i++, p += 4) white[i] = data[p] >= 128 ? 1 : 0;
    // The drawn cross-hair is no trail.
    for (let v = cursor[1] - 9; v <= cursor[1] + 9; v++)
      for (let h = cursor[0] - 9; h <= cursor[0] + 9; h++)
        if (h >= 0 && h < width && v >= 0 && v < 342) white[v * width + h] = 0;
    return data;
  }

  function neighbours(h, v) {
    const out = [];
    for (let dv = -1; dv <= 1; dv++)
      for (let dh = -1; dh <= 1; dh++) if ((dh || dv) && at(h + dh, v + dv)) out.push([h + dh, v + dv]);
    return out;
  }

  const distanceToSegment = (p, a, b) => {
    const [dx, dy] = [b[0] - a[0], b[1] - a[1]];
    const length2 = dx * dx + dy * dy || 1;
    const t = Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2));
    return Math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy);
  };

  // Trails: runs of single pixels; the lower end of a falling one is its head.
  function heads() {
    const found = [];
    for (let v = skyTop; v <= skyBottom; v++) {
      for (let h = 0; h < width; h++) {
        if (!at(h, v)) continue;
        const first = neighbours(h, v);
        if (first.length !== 1) continue;
        const chain = [[h, v]];
        let previous = [h, v];
        let next = first[0];
        while (chain.length < 45) {
          const around = neighbours(...next).filter(([x, y]) => x !== previous[0] || y !== previous[1]);
          chain.push(next);
          if (around.length !== 1) break;
          previous = next;
          next = around[0];
        }
        const upper = chain[chain.length - 1];
        if (chain.length < 6 || upper[1] >= v) continue;
        const shotTrail = shots.some((s) => distanceToSegment([h, v], base, [s.tx, s.ty]) < 2.5 &&
                                            distanceToSegment(upper, base, [s.tx, s.ty]) < 2.5);
        if (!shotTrail) found.push({ x: h, y: v, ux: h - upper[0], uy: v - upper[1] });
      }
    }
    return found;
  }

  // Aims along the line to the nearest landing point when the trail heads for one.
  function direction(head) {
    let [ux, uy] = [head.ux, head.uy];
    const ground = head.x + (ux / uy) * (251 - head.y);
    const landing = landings.reduce((a, b) => (Math.abs(b - ground) < Math.abs(a - ground) ? b : a));
    if (Math.abs(landing - ground) < Math.max(8, 0.2 * (251 - head.y))) [ux, uy] = [landing - head.x, 251 - head.y];
    const length = Math.hypot(ux, uy);
    return [ux / length, uy / length];
  }

  const flight = (p) => Math.hypot(p[0] - base[0], base[1] - p[1]) / interceptorSpeed + 1;

  // Where a mover at `p` going `velocity` a tick meets an interceptor that has flown
  // `extra` ticks less than it.
  function meeting(p, velocity, extra) {
    let point = p;
    for (let i = 0; i < 4; i++) {
      const t = lag + flight(point) + extra;
      point = [p[0] + velocity[0] * t, p[1] + velocity[1] * t];
    }
    return point;
  }

  function bombsSeen(now) {
    const seen = [];
    for (let v = skyTop; v <= skyBottom - 7; v++)
      for (let h = 0; h < width - 8; h++) {
        if (!at(h + 2, v + 1)) continue;
        let same = true;
        for (let r = 0; r < 8 && same; r++)
          for (let c = 0; c < 8 && same; c++) same = at(h + c, v + r) === ((bombPicture[r] >> (7 - c)) & 1);
        if (same) seen.push([h + 4, v + 4]);
      }
    const next = [];
    for (const [x, y] of seen) {
      const known = bombs.find((b) => Math.abs(b.x - x) < 12 && y >= b.y - 2 && y - b.y < 12);
      const bomb = known || { seen: [], claimed: -1 };
      bomb.x = x;
      bomb.y = y;
      bomb.seen.push([now, x, y]);
      if (bomb.seen.length > 30) bomb.seen.shift();
      next.push(bomb);
    }
    bombs = next;
  }

  // The buttons' strip differs from its idle picture while a wave dims the buttons.
  function waveOn(data) {
    for (let i = 0; i < strip.length; i++) if ((data[(317 * width + i) * 4] >= 128 ? 0 : 1) !== strip[i]) return true;
    return false;
  }

  // The rightmost white column of player 1's score (drawn from h 42, baseline v 45).
  function scoreRight(data) {
    let right = 0;
    for (let v = 32; v < 47; v++)
      for (let h = 42; h < 102; h++) if (data[(v * width + h) * 4] >= 128) right = Math.max(right, h);
    return right;
  }

  function look(now, wave, cursor) {
    const data = read(cursor);
    if (!waveOn(data)) return { waveOn: false, scoreRight: scoreRight(data), fire: [] };
    shots = shots.filter((s) => s.until > now);
    claims = claims.filter((c) => c.until > now);
    const speed = (16 * (wave - 1) + 30) / 176;
    const bombSpeed = (16 * (wave - 1) + 60) / 176;
    const wanted = [];

    bombsSeen(now);
    for (const bomb of bombs) {
      if (bomb.claimed > now || bomb.seen.length < 4) continue;
      const [t0, x0, y0] = bomb.seen[0];
      const ticks = now - t0;
      if (ticks < 4 || bomb.y - y0 < 2) continue;
      let [vx, vy] = [(bomb.x - x0) / ticks, (bomb.y - y0) / ticks];
      const scale = bombSpeed / Math.hypot(vx, vy);
      [vx, vy] = [vx * scale, vy * scale];
      const point = meeting([bomb.x, bomb.y], [vx, vy], 0);
      if (point[1] > aimLow) continue;
      wanted.push({ y: bomb.y + 100, point, claim: () => { bomb.claimed = now + lag + flight(point) + 12; } });
    }

    for (const head of heads()) {
      const [ux, uy] = direction(head);
      const claimed = claims.some((c) => ux * c.ux + uy * c.uy > 0.97 &&
                                         Math.abs((head.x - c.x) * c.uy - (head.y - c.y) * c.ux) < 3 &&
                                         head.y < c.below);
      if (claimed) continue;
      let point = meeting([head.x, head.y], [ux * speed, uy * speed], lead);
      if (point[1] > aimLow) {
        if (head.y > aimLow - 4) continue;
        point = [head.x + (ux / uy) * (aimLow - head.y), aimLow];
      }
      const arrival = now + lag + flight(point);
      const claim = { x: head.x, y: head.y, ux, uy, until: arrival + 200, below: point[1] + 25 };
      wanted.push({ y: head.y, point, claim: () => claims.push(claim) });
    }

    wanted.sort((a, b) => b.y - a.y);
    const chosen = wanted.slice(0, Math.max(0, 10 - shots.length));
    for (const w of chosen) w.claim();
    const fire = chosen.map((w) => w.point.map(Math.round));
    for (const [tx, ty] of fire) shots.push({ tx, ty, until: now + lag + flight([tx, ty]) + 2 });
    return { waveOn: true, scoreRight: scoreRight(data), fire };
  }

  window.ktPlayer = { look };
}

// The player for openGame's `before`: put into the page before its own script runs.
export function player() {
  const idle = goldenBits("6-high-scores.png");
  return [installPlayer, Array.from(idle.subarray(317 * width, height * width))];
}

// Five digits of score reach further right than four: 10,000 points or more.
const fiveDigits = 81;

// Plays the waves of a game started at `wave` until the score has five digits; answers
// the waves begun and the interceptors fired.
export async function playForTenThousand(page, wave, seconds) {
  const deadline = Date.now() + seconds * 1000;
  const box = await page.locator("#screen").boundingBox(); // read once: the page keeps its size
  let cursor = [0, 0];
  let on = false;
  let fired = 0;
  for (;;) {
    const seen = await page.evaluate(([w, c]) => window.ktPlayer.look(performance.now() / (1000 / 60), w, c),
                                     [wave, cursor]);
    if (seen.scoreRight > fiveDigits) return { wave, fired };
    if (Date.now() > deadline) throw new Error(`no 10,000 points by wave ${wave} after ${seconds} s`);
    if (seen.waveOn && !on && fired > 0) wave++;
    on = seen.waveOn;
    for (const [h, v] of seen.fire) {
      const { x, y } = await pagePoint(page, h, v, box);
      await page.mouse.click(x, y);
      cursor = [h, v];
      fired++;
    }
    if (seen.fire.length === 0) await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
  }
}
