// sound.js — the synthesizer heard through an AudioWorklet: the worklet (sound-worklet.js)
// plays blocks of samples off the main thread and asks for more when it holds less than
// its mark; the page renders each block from the game's synthesizer (kt_render) between
// the game's waits. Browsers let a page sound only after a gesture, so the first click or
// key makes the audio context; a hidden page suspends it (lifecycle.js). After a second
// in which the synthesizer has not sounded, the audio output sleeps (a running audio
// context costs the browser several points of a core even in silence); the host's word
// once a tick that it sounds again (Module.soundHeard) wakes it, with no click needed
// once the page has had its first.

const soundBlock = 512; // frames rendered for one request, about 11 ms at 48 kHz
let audio = null;        // the AudioContext, made by the first click or key
let soundStarting = false;
const silenceBeforeSleep = 1000; // ms of silence before the audio output sleeps
let lastHeard = 0;       // performance.now() when the synthesizer last sounded
let soundAsleep = false; // suspended for silence (not for the page being away)
let soundAway = false;   // suspended while the page is away

// One block of the synthesizer, with the tests' level counters.
function renderBlock(frames) {
  const samples = _kt_render(frames, audio.sampleRate) >> 2;
  const block = HEAPF32.slice(samples, samples + frames);
  let sum = 0;
  for (let i = 0; i < block.length; i++) sum += block[i] * block[i];
  ktTest.soundFrames += block.length;
  ktTest.soundLevel = Math.sqrt(sum / block.length);
  ktTest.soundPeak = Math.max(ktTest.soundPeak, ktTest.soundLevel);
  return block;
}

async function startSound() {
  if (audio || soundStarting || ended) return;
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  soundStarting = true;
  const context = new Context({ latencyHint: "interactive" });
  // Resumed within the gesture, before the worklet's module has arrived.
  context.resume();
  try {
    await context.audioWorklet.addModule("sound-worklet.js");
  } catch {
    context.close(); // no worklet here (a page that is not a secure context): no sound
    return;
  }
  if (ended) {
    context.close();
    return;
  }
  const node = new AudioWorkletNode(context, "synthesizer",
                                    { numberOfInputs: 0, outputChannelCount: [1],
                                      processorOptions: { block: soundBlock } });
  audio = context;
  lastHeard = performance.now();
  node.port.onmessage = () => {
    if (ended) return;
    const block = renderBlock(soundBlock);
    node.port.postMessage(block, [block.buffer]);
  };
  node.connect(context.destination);
  ktTest.audio = { sampleRate: context.sampleRate, baseLatency: context.baseLatency,
                   outputLatency: context.outputLatency,
                   queuedFrames: soundBlock * 2 }; // what the worklet keeps ahead (its mark)
}

// The audio context runs while the page is shown and the synthesizer has sounded within
// the last second. Chromium may settle an earlier resume after a later suspend (a sound
// just before the page hides), so once a change has settled, what the page wants is asked
// for again if the context is not in it.
function runAudio() {
  if (!audio) return;
  const wanted = () => (soundAway || soundAsleep ? "suspended" : "running");
  const change = wanted() === "suspended" ? audio.suspend() : audio.resume();
  change.then(() => {
    if (audio.state !== "closed" && audio.state !== wanted()) runAudio();
  }, () => {});
}

// Hidden: the sound stops where it is; visible again, it goes on.
function pauseSound(paused) {
  soundAway = paused;
  runAudio();
}

// Called by the host once a tick: whether the synthesizer sounds (or a beep waits).
Module.soundHeard = (sounding) => {
  if (!audio) return;
  const now = performance.now();
  if (sounding) lastHeard = now;
  const asleep = !sounding && now - lastHeard > silenceBeforeSleep;
  if (asleep === soundAsleep) return;
  soundAsleep = asleep;
  runAudio();
};

function stopSound() {
  if (audio) audio.close();
}
