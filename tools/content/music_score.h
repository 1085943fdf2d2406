// Music from a text score: a tempo, a step grid and tracks of notes played
// by a few synthesised instruments. The same score renders to OGG Vorbis
// through the synthesiser or to a four-channel ProTracker module whose
// samples the synthesiser makes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kalio::content {

enum class Instrument { EPiano, Piano, Pad, Pluck, Bass, Drums };
enum class Drum { Kick, Snare, Hat };

struct ScoreNote {
  int step = 0;              // start, in steps from the song's start
  int length = 1;            // in steps
  std::vector<int> pitches;  // MIDI numbers (melodic tracks)
  std::vector<Drum> drums;   // drum tracks
};

struct ScoreTrack {
  std::string name;
  Instrument instrument = Instrument::EPiano;
  double volume = 0.8;
  double pan = 0;
  std::vector<ScoreNote> notes;
};

struct Score {
  std::string title;
  std::string format = "ogg";  // "ogg" or "mod"
  double tempo = 100;          // beats per minute
  int stepsPerBeat = 4;
  int steps = 0;  // song length in steps
  double volume = 0.8;
  std::vector<ScoreTrack> tracks;

  double StepSeconds() const { return 60.0 / (tempo * stepsPerBeat); }
  double Seconds() const { return steps * StepSeconds(); }
};

// Throws std::runtime_error with the reason on a faulty score.
Score ParseScore(const std::string& text);

// Interleaved stereo at the rate, exactly the song's length; the tails of
// notes that ring past the end come in again at the start, since the game
// loops its music.
std::vector<float> RenderScore(const Score& score, int rate);

// The score as an OGG Vorbis file (44100 Hz stereo, quality 0.4).
std::vector<uint8_t> EncodeScoreOgg(const Score& score);

// The score as a ProTracker module ("M.K.", four channels, one per track).
// Throws std::runtime_error when the score does not fit the format; notes
// of a chord beyond the first are dropped with a line in warnings.
std::vector<uint8_t> BuildScoreModule(const Score& score, std::vector<std::string>& warnings);

}  // namespace kalio::content
