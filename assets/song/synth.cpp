#include "assets/song/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qbx::song {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Bytes over which even the sharpest tone rises from silence, so no note starts with a step.
constexpr double kShortestAttack = 8;

// One sinusoid of a tone: frequency in cycles per byte, level, phase, and which harmonic of its
// voice it is (1 for the fundamental).
struct Partial {
  double frequency;
  double level;
  double phase;
  double harmonic = 1;
};

double RaisedCosine(double u) {
  return 0.5 - 0.5 * std::cos(std::numbers::pi * std::clamp(u, 0.0, 1.0));
}

uint32_t Even(double bytes) {
  return static_cast<uint32_t>(std::max(2.0, std::ceil(bytes / 2) * 2));
}

int8_t Quantise(double v) {
  return static_cast<int8_t>(std::clamp(std::lround(v), -127L, 127L));
}

// Scales `signal` so its largest magnitude is `amp` and turns it into bytes.
std::vector<int8_t> ToBytes(const std::vector<double>& signal, double amp) {
  double peak = 0;
  for (double v : signal) peak = std::max(peak, std::abs(v));
  std::vector<int8_t> bytes(signal.size());
  const double scale = peak > 0 ? amp / peak : 0;
  for (size_t i = 0; i < signal.size(); ++i) bytes[i] = Quantise(signal[i] * scale);
  return bytes;
}

// Closes a sound that plays once: the last tenth fades to nothing, then a silent loop follows.
void EndInSilence(std::vector<double>& body, Sample& sample, double amp) {
  const size_t fade = std::max<size_t>(2, body.size() / 10);
  for (size_t i = 0; i < fade; ++i) {
    body[body.size() - 1 - i] *= RaisedCosine(static_cast<double>(i) / static_cast<double>(fade));
  }
  sample.data = ToBytes(body, amp);
  sample.loop_start = static_cast<uint32_t>(sample.data.size());
  sample.loop_length = kSilentLoop;
  sample.data.resize(sample.data.size() + kSilentLoop + kLoopTail, 0);
}

std::vector<Partial> TonePartials(const InstrumentSpec& instr, uint32_t loop_bytes) {
  std::vector<Partial> partials;
  const double nyquist = 0.5;
  for (size_t v = 0; v < instr.chord.size(); ++v) {
    double cycles_per_loop = 0;
    double voice_frequency = 0;
    if (loop_bytes > 0) {
      const long whole = static_cast<long>(instr.loop) * instr.chord[v];
      if (whole % instr.chord[0] != 0) {
        throw SongError(instr.line, "chord voice " + std::to_string(instr.chord[v]) +
                                        " does not fit the loop a whole number of times");
      }
      cycles_per_loop = static_cast<double>(whole / instr.chord[0]);
      voice_frequency = cycles_per_loop / loop_bytes;
    } else {
      voice_frequency = static_cast<double>(instr.chord[v]) / instr.chord[0] / instr.cycle;
    }
    for (size_t h = 0; h < instr.harmonics.size(); ++h) {
      const double harmonic = static_cast<double>(h + 1);
      if (instr.harmonics[h] <= 0 || voice_frequency * harmonic >= nyquist * 0.9) continue;
      // Fixed, spread phases keep the summed voices from lining up into one tall peak.
      const double phase = 0.37 * static_cast<double>(v * 7 + h * 3);
      partials.push_back({voice_frequency * harmonic, instr.harmonics[h], phase, harmonic});
      if (instr.chorus > 0) {
        const double sharper = loop_bytes > 0 ? (cycles_per_loop + 1) / loop_bytes
                                              : voice_frequency * (1.0 + 1.0 / 128);
        partials.push_back(
            {sharper * harmonic, instr.harmonics[h] * instr.chorus, phase + 1.1, harmonic});
      }
    }
  }
  if (partials.empty()) throw SongError(instr.line, "the tone has no audible partial");
  return partials;
}

// The tone's oscillator at byte i, vibrato swinging with the given share of its full depth.
double Oscillator(const std::vector<Partial>& partials, double i, double vibrato_rate,
                  double vibrato_swing) {
  double sum = 0;
  for (const auto& p : partials) {
    double angle = kTwoPi * p.frequency * i + p.phase;
    if (vibrato_rate > 0)
      angle += p.frequency * vibrato_swing / vibrato_rate * std::sin(kTwoPi * vibrato_rate * i);
    sum += p.level * std::sin(angle);
  }
  return sum;
}

Sample LoopedTone(const InstrumentSpec& instr, Sample sample) {
  const uint32_t loop_bytes =
      static_cast<uint32_t>(instr.cycle) * static_cast<uint32_t>(instr.loop);
  if (loop_bytes < 10) {
    throw SongError(instr.line, "the loop must be 10 bytes or longer, or players take it for none");
  }
  const auto partials = TonePartials(instr, loop_bytes);
  const double attack = std::max(kShortestAttack, instr.attack * kC2Rate);
  const double settle = attack + instr.decay * kC2Rate;
  const double vibrato_rate =
      instr.vibrato_cycles > 0 ? static_cast<double>(instr.vibrato_cycles) / loop_bytes : 0;
  // Frequency swing as a share of the frequency: cents to a ratio.
  const double full_swing = std::pow(2.0, instr.vibrato_cents / 1200.0) - 1.0;
  auto envelope = [&](double i) {
    if (i < attack) return RaisedCosine(i / attack);
    if (i < settle)
      return instr.sustain +
             (1 - instr.sustain) * (1 - RaisedCosine((i - attack) / (settle - attack)));
    return instr.sustain;
  };
  auto value = [&](double i) {
    const double swing = full_swing * (settle > 0 ? std::min(1.0, i / settle) : 1.0);
    return envelope(i) * Oscillator(partials, i, vibrato_rate, swing);
  };
  // The loop starts at the first rising zero crossing on an even byte once the envelope holds
  // still; without one, at the even byte nearest to zero.
  uint32_t start = Even(settle);
  uint32_t best = start;
  double best_level = 1e9;
  for (uint32_t i = start; i < start + loop_bytes; i += 2) {
    const double here = Oscillator(partials, i, vibrato_rate, full_swing);
    const double before = Oscillator(partials, i - 1.0, vibrato_rate, full_swing);
    if (before < 0 && here >= 0) {
      best = i;
      break;
    }
    if (std::abs(here) < best_level) {
      best = i;
      best_level = std::abs(here);
    }
  }
  start = best;
  const uint32_t total = start + loop_bytes + kLoopTail;
  if (total > kMaxSampleBytes) {
    throw SongError(instr.line,
                    "the sample would be " + std::to_string(total) + " bytes, more than 64 KB");
  }
  std::vector<double> signal(start + loop_bytes);
  for (uint32_t i = 0; i < signal.size(); ++i) signal[i] = value(i);
  sample.data = ToBytes(signal, instr.amp);
  for (uint32_t j = 0; j < kLoopTail; ++j) sample.data.push_back(sample.data[start + j]);
  sample.loop_start = start;
  sample.loop_length = loop_bytes;
  return sample;
}

Sample ToneOnce(const InstrumentSpec& instr, Sample sample) {
  const auto partials = TonePartials(instr, 0);
  const uint32_t n = Even(instr.length * kC2Rate);
  const double attack = std::max(kShortestAttack, instr.attack * kC2Rate);
  const double decay = std::max(1.0, instr.decay * kC2Rate);
  std::vector<double> body(n);
  for (uint32_t i = 0; i < n; ++i) {
    const double rise = i < attack ? RaisedCosine(i / attack) : 1.0;
    const double after = std::max(0.0, i - attack);
    if (instr.damping == 0) {
      body[i] = rise * std::exp(-after / decay) * Oscillator(partials, i, 0, 0);
      continue;
    }
    // A struck string: the upper harmonics die away sooner than the fundamental.
    double sum = 0;
    for (const auto& p : partials) {
      const double faster = 1 + instr.damping * (p.harmonic - 1);
      sum += p.level * std::exp(-after * faster / decay) *
             std::sin(kTwoPi * p.frequency * i + p.phase);
    }
    body[i] = rise * sum;
  }
  EndInSilence(body, sample, instr.amp);
  return sample;
}

double ChipWave(Wave wave, double phase, double duty) {
  switch (wave) {
    case Wave::kPulse:
      // Less its average, so a narrow pulse carries no steady offset into the mix.
      return (phase < duty ? 1.0 : -1.0) - (2 * duty - 1);
    // Both start on a rising zero crossing, so every arpeggio step and the loop begin there.
    case Wave::kTriangle:
      return phase < 0.25 ? 4 * phase : phase < 0.75 ? 2 - 4 * phase : 4 * phase - 4;
    case Wave::kSaw:
      return phase < 0.5 ? 2 * phase : 2 * phase - 2;
  }
  return 0;
}

// A sound chip's voice: an exact pulse, triangle or saw, stepping through the chord's voices in
// turn when it has an arpeggio. Every step holds whole cycles of its note, so each step starts
// on the wave's first byte and the loop, whole passes of the arpeggio, joins without a seam.
Sample Chip(const InstrumentSpec& instr, Sample sample) {
  const size_t voices = instr.chord.size();
  if (voices > 1 && instr.arpeggio == 0) {
    throw SongError(instr.line, "a chip sounds one note at a time: a chord needs an arpeggio");
  }
  const uint32_t step_cycles = instr.arpeggio > 0 ? static_cast<uint32_t>(instr.arpeggio) : 1;
  for (int ratio : instr.chord) {
    if (static_cast<long>(step_cycles) * ratio % instr.chord[0] != 0) {
      throw SongError(instr.line, "chord voice " + std::to_string(ratio) +
                                      " does not fit an arpeggio step a whole number of times");
    }
  }
  const uint32_t cycle = static_cast<uint32_t>(instr.cycle);
  const uint32_t step_bytes = step_cycles * cycle;
  const uint32_t pass_bytes = step_bytes * static_cast<uint32_t>(voices);
  auto wave = [&](uint32_t i) {
    const uint32_t in_pass = i % pass_bytes;
    const size_t v = in_pass / step_bytes;
    const double cycles = static_cast<double>(in_pass % step_bytes) * instr.chord[v] /
                          (static_cast<double>(cycle) * instr.chord[0]);
    return ChipWave(instr.wave, cycles - std::floor(cycles), instr.duty);
  };
  const double attack = std::max(kShortestAttack, instr.attack * kC2Rate);
  if (instr.loop == 0) {
    const uint32_t n = Even(instr.length * kC2Rate);
    const double decay = std::max(1.0, instr.decay * kC2Rate);
    std::vector<double> body(n);
    for (uint32_t i = 0; i < n; ++i) {
      const double env = i < attack ? RaisedCosine(i / attack) : std::exp(-(i - attack) / decay);
      body[i] = env * wave(i);
    }
    EndInSilence(body, sample, instr.amp);
    return sample;
  }
  const uint32_t loop_bytes = static_cast<uint32_t>(instr.loop) * cycle;
  if (loop_bytes % pass_bytes != 0) {
    throw SongError(instr.line, "the loop must hold whole passes of the arpeggio");
  }
  if (loop_bytes < 10) {
    throw SongError(instr.line, "the loop must be 10 bytes or longer, or players take it for none");
  }
  const double settle = attack + instr.decay * kC2Rate;
  // The loop starts on a pass's first byte once the envelope holds still.
  const uint32_t start = static_cast<uint32_t>(std::ceil(settle / pass_bytes)) * pass_bytes;
  const uint32_t total = start + loop_bytes + kLoopTail;
  if (total > kMaxSampleBytes) {
    throw SongError(instr.line,
                    "the sample would be " + std::to_string(total) + " bytes, more than 64 KB");
  }
  std::vector<double> signal(start + loop_bytes);
  for (uint32_t i = 0; i < signal.size(); ++i) {
    double env = instr.sustain;
    if (i < attack) {
      env = RaisedCosine(i / attack);
    } else if (i < settle) {
      env = instr.sustain +
            (1 - instr.sustain) * (1 - RaisedCosine((i - attack) / (settle - attack)));
    }
    signal[i] = env * wave(i);
  }
  sample.data = ToBytes(signal, instr.amp);
  for (uint32_t j = 0; j < kLoopTail; ++j) sample.data.push_back(sample.data[start + j]);
  sample.loop_start = start;
  sample.loop_length = loop_bytes;
  return sample;
}

Sample Kick(const InstrumentSpec& instr, Sample sample) {
  const uint32_t n = Even(instr.length * kC2Rate);
  const double attack = std::max(1.0, 0.002 * kC2Rate);
  const double decay = std::max(1.0, instr.decay * kC2Rate);
  const double sweep = 0.03 * kC2Rate;
  std::vector<double> body(n);
  double phase = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const double t = i;
    const double hz = instr.sweep_to + (instr.sweep_from - instr.sweep_to) * std::exp(-t / sweep);
    const double env = std::min(1.0, t / attack) * std::exp(-t / decay);
    body[i] = env * std::sin(kTwoPi * phase);
    phase += hz / kC2Rate;
  }
  EndInSilence(body, sample, instr.amp);
  return sample;
}

Sample Noise(const InstrumentSpec& instr, Sample sample) {
  const uint32_t n = Even(instr.length * kC2Rate);
  const double attack = std::max(1.0, instr.attack * kC2Rate);
  const double decay = std::max(1.0, instr.decay * kC2Rate);
  uint32_t state = instr.seed;
  double smooth = 0, previous_in = 0, high = 0;
  std::vector<double> body(n);
  const uint32_t hold = static_cast<uint32_t>(std::max(1, instr.hold));
  double white = 0;
  for (uint32_t i = 0; i < n; ++i) {
    // Held values give a sound chip's coarse, pitched noise.
    if (i % hold == 0) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      white = static_cast<double>(state) / 2147483648.0 - 1.0;
    }
    smooth += instr.lowpass * (white - smooth);
    high = instr.highpass > 0 ? instr.highpass * (high + smooth - previous_in) : smooth;
    previous_in = smooth;
    const double t = i;
    const double env = std::min(1.0, t / attack) * std::exp(-t / decay);
    body[i] = env * high;
  }
  EndInSilence(body, sample, instr.amp);
  return sample;
}

}  // namespace

Sample Synthesise(const InstrumentSpec& instr) {
  Sample sample;
  sample.name = instr.name;
  sample.volume = static_cast<uint8_t>(instr.volume);
  switch (instr.voice) {
    case Voice::kTone:
      sample = instr.loop > 0 ? LoopedTone(instr, sample) : ToneOnce(instr, sample);
      break;
    case Voice::kChip:
      sample = Chip(instr, sample);
      break;
    case Voice::kKick:
      sample = Kick(instr, sample);
      break;
    case Voice::kNoise:
      sample = Noise(instr, sample);
      break;
    case Voice::kSilence:
      // Only the silent loop: it brings a channel into the mix at its resting level.
      sample.data.assign(kSilentLoop + kLoopTail, 0);
      sample.loop_start = 0;
      sample.loop_length = kSilentLoop;
      break;
  }
  if (sample.data.size() > kMaxSampleBytes) {
    throw SongError(instr.line, "the sample would be " + std::to_string(sample.data.size()) +
                                    " bytes, more than 64 KB");
  }
  return sample;
}

}  // namespace qbx::song
