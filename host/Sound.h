// host/Sound.h
// The PC speaker on the host: a square wave through SDL audio, a terminal
// bell per chime, tones written to a WAV file, or silence.
#pragma once

#include "host/DisplaySettings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

/// Square-wave samples (16-bit mono) for the speaker's tones, phase-continuous
/// from one tone to the next, with short fades where sound starts and stops so
/// that they do not click.
class SquareWave {
public:
    static constexpr unsigned SampleRate = 44100;
    static constexpr unsigned FadeSamples = SampleRate / 500; // 2 ms

    /// The speaker sounds `hertz` from now on (0: silent).
    void setTone(uint16_t hertz);
    /// Time passes: renders `milliseconds` of the current tone or of silence.
    void advance(unsigned milliseconds);
    /// Samples that can no longer change; with `all`, also the few held back
    /// in case a fade-out is still to come.
    std::vector<int16_t> take(bool all = false);

private:
    void fadeOutTail();

    std::vector<int16_t> samples_;
    uint16_t hertz_ = 0;
    bool sounding_ = false; ///< the last samples rendered were a tone
    double phase_ = 0;      ///< in cycles, 0 to 1
    unsigned fadeIn_ = 0;   ///< samples of fade-in still to apply
};

/// Writes 16-bit mono PCM samples as a WAV file put in place whole
/// (replaceFile). False, with `error` saying why, when it cannot be written.
[[nodiscard]] bool writeWav(const std::string& path, const std::vector<int16_t>& samples,
                            std::string& error, unsigned sampleRate = SquareWave::SampleRate);

/// What the host does with the speaker.
class Sound {
public:
    /// `kind` must be resolved (not Auto). `bell` rings the terminal bell
    /// (standard output by default).
    Sound(SoundKind kind, std::string wavPath, std::function<void()> bell = {});
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    /// The speaker started a tone (hertz) or fell silent (0).
    void speakerChanged(uint16_t hertz);
    /// The program waits: sleeps only when the tones are really played.
    void delay(uint16_t milliseconds);
    /// True when waits take their time (audio that could be opened).
    bool sleeps() const;
    /// Bells rung so far.
    unsigned bells() const { return bells_; }
    /// The run is over: a WAV file gets its last tone. Done by the
    /// destructor too.
    void finish();
    /// True once the WAV file could not be written (said on standard error).
    bool failed() const { return failed_; }

private:
    /// Opens the audio device; on failure marks audio as failed for the run.
    void openAudio();
    void queueAudio(bool all);
    void writeWavFile();

    SoundKind kind_;
    std::string wavPath_;
    std::function<void()> bell_;
    SquareWave wave_;
    std::vector<int16_t> recorded_;
    uint16_t hertz_ = 0;
    unsigned bells_ = 0;
    uint32_t audioDevice_ = 0;
    bool audioFailed_ = false;
    bool wavCurrent_ = true; ///< the WAV file holds every sample recorded
    bool failed_ = false;
};

} // namespace host
