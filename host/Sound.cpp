// host/Sound.cpp
// Square-wave synthesis, WAV output and SDL audio for the speaker.
#include "host/Sound.h"

#include "host/OutputFile.h"
#include "host/Tty.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace host {

namespace {

constexpr int16_t Amplitude = 6000;

// Lowest byte first, whatever the host's byte order: 16 in 4 bytes gives 10 00 00 00 in hex.
void putLe(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(value >> (8 * i) & 0xFF));
}

} // namespace

// --- square wave -------------------------------------------------------------

void SquareWave::setTone(uint16_t hertz)
{
    // Must run while the tone's last samples are still in samples_; take() holds them back for
    // this.
    if (hertz == 0 && sounding_)
        fadeOutTail();
    // Only a start from silence resets the phase. From one tone straight to the next the phase
    // runs on, so the wave has no jump.
    if (hertz != 0 && !sounding_) {
        fadeIn_ = FadeSamples;
        phase_ = 0;
    }
    hertz_ = hertz;
}

// Scales backwards from the newest sample, which becomes 0. With 88 samples, the one at i = 44 is
// halved, 6000 to 3000. With no samples the loop is skipped, so nothing divides by zero.
void SquareWave::fadeOutTail()
{
    const size_t n = std::min<size_t>(FadeSamples, samples_.size());
    for (size_t i = 0; i < n; ++i) {
        int16_t& sample = samples_[samples_.size() - 1 - i];
        sample = int16_t(sample * double(i) / double(n));
    }
    sounding_ = false;
}

void SquareWave::advance(unsigned milliseconds)
{
    // Rounds down to whole samples: 30 ms gives 1323, 1 ms gives 44.
    const size_t count = size_t(milliseconds) * SampleRate / 1000;
    samples_.reserve(samples_.size() + count);
    if (hertz_ == 0) {
        samples_.insert(samples_.end(), count, 0);
        return;
    }
    const double step = double(hertz_) / SampleRate;
    for (size_t i = 0; i < count; ++i) {
        double level = phase_ < 0.5 ? Amplitude : -Amplitude;
        if (fadeIn_ > 0) {
            // The factor climbs from 0/88 to 87/88, so the first sample of a tone is 0. The count
            // lives in a member because a fade may span several calls.
            level *= double(FadeSamples - fadeIn_) / FadeSamples;
            --fadeIn_;
        }
        samples_.push_back(int16_t(level));
        phase_ += step;
        if (phase_ >= 1)
            phase_ -= 1;
    }
    sounding_ = true;
}

std::vector<int16_t> SquareWave::take(bool all)
{
    // A tone may still end: its last samples wait for their fade-out.
    const size_t keep = all || !sounding_ ? 0 : std::min<size_t>(FadeSamples, samples_.size());
    // Samples handed out are beyond the reach of fadeOutTail(), hence the up to 88 kept back
    // during a tone.
    std::vector<int16_t> ready(samples_.begin(), samples_.end() - ptrdiff_t(keep));
    samples_.erase(samples_.begin(), samples_.end() - ptrdiff_t(keep));
    return ready;
}

bool writeWav(const std::string& path, const std::vector<int16_t>& samples, std::string& error,
              unsigned sampleRate)
{
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::string file = "RIFF";
    file.reserve(44 + dataBytes);
    // The RIFF size leaves out its own 8-byte header: 44 header bytes less 8, plus the data.
    putLe(file, 36 + dataBytes, 4);
    file += "WAVEfmt ";
    putLe(file, 16, 4);             // format chunk size
    putLe(file, 1, 2);              // PCM
    putLe(file, 1, 2);              // mono
    putLe(file, sampleRate, 4);     // samples per second
    putLe(file, sampleRate * 2, 4); // bytes per second
    putLe(file, 2, 2);              // bytes per sample frame
    putLe(file, 16, 2);             // bits per sample
    file += "data";
    putLe(file, dataBytes, 4);
    for (int16_t sample : samples)
        putLe(file, uint16_t(sample), 2);
    return replaceFile(path, file, error);
}

// --- sound --------------------------------------------------------------------

Sound::Sound(SoundKind kind, std::string wavPath, std::function<void()> bell)
    : kind_(kind), wavPath_(std::move(wavPath)), bell_(std::move(bell))
{
    // speakerChanged() calls bell_ unchecked, so it must never be empty.
    if (!bell_)
        bell_ = [] { tty::writeOut("\a"); };
}

Sound::~Sound()
{
    finish();
    if (audioDevice_ != 0) {
        // Ends a tone still sounding, so that its held-back samples are faded and can be queued.
        wave_.setTone(0);
        queueAudio(true);
        // Let the queued tail play out briefly before closing.
        for (int i = 0; i < 50 && SDL_GetQueuedAudioSize(audioDevice_) > 0; ++i)
            SDL_Delay(5);
        SDL_CloseAudioDevice(audioDevice_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // Other users of SDL may still have subsystems running; SDL shuts down whole only after
        // the last one.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
    }
}

void Sound::finish()
{
    // Samples held back by take() exist only during a tone, which the hertz_ test covers;
    // wavCurrent_ covers those already recorded. Both are settled here, so a second call does
    // nothing. A run without tones or delays writes no file.
    if (kind_ == SoundKind::Wav && (hertz_ != 0 || !wavCurrent_)) {
        wave_.setTone(0);
        hertz_ = 0;
        writeWavFile();
    }
}

bool Sound::sleeps() const
{
    return kind_ == SoundKind::Audio && !audioFailed_;
}

void Sound::speakerChanged(uint16_t hertz)
{
    switch (kind_) {
    case SoundKind::Bell:
        // hertz_ is still the previous tone here, so only a step from silence rings; a chime of
        // many joined tones rings once.
        if (hertz != 0 && hertz_ == 0) {
            ++bells_;
            bell_();
        }
        break;
    case SoundKind::Wav:
        // The tone is set before writing, so that the file gets the faded tail.
        wave_.setTone(hertz);
        if (hertz == 0)
            writeWavFile();
        break;
    case SoundKind::Audio:
        // Opened at the first tone, so that a run without a chime never
        // touches the sound system.
        if (hertz != 0 && audioDevice_ == 0 && !audioFailed_)
            openAudio();
        wave_.setTone(hertz);
        if (hertz == 0 && audioDevice_ != 0)
            queueAudio(true);
        break;
    default:
        break;
    }
    // Updated last, since the bell case compares against the old value.
    hertz_ = hertz;
}

void Sound::delay(uint16_t milliseconds)
{
    // Time is only rendered for a WAV file, so the run does not wait. Bell and silence return at
    // once.
    if (kind_ == SoundKind::Wav) {
        wave_.advance(milliseconds);
        const std::vector<int16_t> ready = wave_.take();
        recorded_.insert(recorded_.end(), ready.begin(), ready.end());
        wavCurrent_ = wavCurrent_ && ready.empty();
    } else if (sleeps()) {
        if (audioDevice_ != 0) {
            wave_.advance(milliseconds);
            // Queued before the sleep, so the device has the samples to play meanwhile.
            queueAudio(false);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

void Sound::openAudio()
{
    // The callback stays null, which selects SDL's queue mode, needed for SDL_QueueAudio.
    SDL_AudioSpec want{};
    want.freq = SquareWave::SampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    // Sound libraries report a machine without sound on standard error; that
    // is no news for the user here.
    std::fflush(stderr);
    // Keeps the real standard error for restoring it below. If either descriptor cannot be had,
    // the redirection is skipped.
    const int savedError = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (savedError >= 0 && null >= 0)
        dup2(null, STDERR_FILENO);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (savedError >= 0 && null >= 0)
        dup2(savedError, STDERR_FILENO);
    if (null >= 0)
        close(null);
    if (savedError >= 0)
        close(savedError);
    if (audioDevice_ == 0) {
        // Stops further attempts to open and makes sleeps() false, so later delays no longer wait.
        audioFailed_ = true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
        // SDL opens devices paused; without this the queue would never drain.
        SDL_PauseAudioDevice(audioDevice_, 0);
    }
}

void Sound::queueAudio(bool all)
{
    const std::vector<int16_t> ready = wave_.take(all);
    if (!ready.empty())
        SDL_QueueAudio(audioDevice_, ready.data(), uint32_t(ready.size() * 2));
}

void Sound::writeWavFile()
{
    // Everything may be taken, as both callers have set the tone to 0. recorded_ keeps the whole
    // run because each write replaces the whole file.
    const std::vector<int16_t> ready = wave_.take(true);
    recorded_.insert(recorded_.end(), ready.begin(), ready.end());
    std::string error;
    // Set even if the write fails, so finish() tries again only when newer samples or a tone are
    // pending.
    wavCurrent_ = true;
    if (writeWav(wavPath_, recorded_, error))
        return;
    // Said once: the file is written again at every silence.
    if (!failed_)
        sayCannotWrite(wavPath_, error);
    failed_ = true;
}

} // namespace host
