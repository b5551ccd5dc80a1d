// The speaker's tones in Web Audio.

const kAmplitude = 0.25;  // of full scale, as in the window
const kFadeS = 0.002;     // fades at a sound's start and end, so that it does not click
const kLeadS = 0.03;      // the sound runs this far behind the clock, so tones join
const kLingerMs = 1000;   // the audio is closed after this long of silence

// Sound: one square wave whose pitch and loudness follow the tones; silent until the
// first key or click, as browsers allow sound only after one, and the tones keep their
// timing meanwhile (the machine's clock times them, not the sound). Machine time (ms)
// maps to the audio clock by an offset set where each sound begins. The audio is
// closed after a second of silence: even a suspended context costs the browser CPU.
const sound = {
  allowed: false, context: null, oscillator: null, gain: null, offsetS: 0,
  endMs: -1, endS: 0, closeTimer: null,
};

function allowAudio() {
  sound.allowed = true;
}

function openAudio() {
  const AudioContext = window.AudioContext || window.webkitAudioContext;
  if (!AudioContext) return false;
  sound.context = new AudioContext();
  sound.oscillator = sound.context.createOscillator();
  sound.oscillator.type = 'square';
  sound.gain = sound.context.createGain();
  sound.gain.gain.value = 0;
  sound.oscillator.connect(sound.gain).connect(sound.context.destination);
  sound.oscillator.start();
  sound.endMs = -1;
  return true;
}

function lingerThenClose(afterS) {
  if (sound.closeTimer !== null) clearTimeout(sound.closeTimer);
  const ms = Math.max(0, (afterS - sound.context.currentTime) * 1000) + kLingerMs;
  sound.closeTimer = setTimeout(() => {
    sound.closeTimer = null;
    sound.context.close();
    sound.context = null;
  }, ms);
}

function tone(startMs, endMs, hz) {
  if (!sound.allowed || (!sound.context && !openAudio())) return;
  const g = sound.gain.gain;
  const joined = sound.endMs >= 0 && Math.abs(startMs - sound.endMs) < 1e-6;
  if (!joined) sound.offsetS = sound.context.currentTime + kLeadS - startMs / 1000;
  const start = startMs / 1000 + sound.offsetS;
  const end = endMs / 1000 + sound.offsetS;
  const fade = Math.min(kFadeS, (end - start) / 2);
  if (joined) {
    // The wave runs on from the tone before into this one: no fade, no jump in phase.
    g.cancelScheduledValues(sound.endS - fade);
  } else {
    g.cancelScheduledValues(start);
    g.setValueAtTime(0, start);
    g.linearRampToValueAtTime(kAmplitude, start + fade);
  }
  sound.oscillator.frequency.setValueAtTime(hz, start);
  g.setValueAtTime(kAmplitude, end - fade);
  g.linearRampToValueAtTime(0, end);
  sound.endMs = endMs;
  sound.endS = end;
  lingerThenClose(end);
}

function cut(atMs) {
  if (!sound.context || sound.endMs < 0) return;
  const at = Math.max(atMs / 1000 + sound.offsetS, sound.context.currentTime);
  const g = sound.gain.gain;
  g.cancelScheduledValues(at);
  g.setValueAtTime(kAmplitude, at);
  g.linearRampToValueAtTime(0, at + kFadeS);
  sound.endMs = -1;
  lingerThenClose(at);
}
