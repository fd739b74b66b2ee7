// host/SoundTest.cpp
// The speaker on the host: the chime's pitch measured in a WAV file, one bell
// per chime, and which kinds of sound take their time.
#include "host/Sound.h"
#include "host/PictureHost.h"
#include "tests/support/MachineFixture.h"
#include "tests/support/PictureHostRun.h"

#include <gtest/gtest.h>

namespace host {
namespace {

using testing_support::TempDir;

const std::string Samples = QUARVIX_SOURCE_DIR "/samples";

/// Runs the program on the samples with the given sound.
void runWithSound(PictureHost::Setup setup, std::vector<std::string> arguments)
{
    pc::MachineConfig config;
    config.currentDirectory = Samples;
    testing_support::runWithPictureHost(std::move(setup), config, std::move(arguments));
}

/// The 16-bit samples of a mono WAV file written by writeWav.
std::vector<int16_t> readWav(const std::string& path)
{
    const std::string bytes = testing_support::readFile(path);
    std::vector<int16_t> samples;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 ||
        bytes.compare(8, 8, "WAVEfmt ") != 0)
        return samples;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        samples.push_back(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    return samples;
}

/// The frequency of a square wave from its rising edges.
double measureHertz(const int16_t* samples, size_t count)
{
    std::vector<size_t> rising;
    for (size_t i = 1; i < count; ++i)
        if (samples[i - 1] <= 0 && samples[i] > 0)
            rising.push_back(i);
    if (rising.size() < 2)
        return 0;
    const double period = double(rising.back() - rising.front()) / double(rising.size() - 1);
    return SquareWave::SampleRate / period;
}

TEST(Sound, ChimeInAWavFileHasTheRightPitches)
{
    TempDir dir;
    PictureHost::Setup setup;
    setup.sound = SoundKind::Wav;
    setup.settings.wavPath = dir.path() + "/chime.wav";
    runWithSound(setup, {"ROSE.TGA", "/PAUSE:-"});

    const std::vector<int16_t> samples = readWav(setup.settings.wavPath);
    const size_t perTone = SquareWave::SampleRate * 30 / 1000;
    ASSERT_EQ(samples.size(), 21 * perTone);
    for (unsigned tone = 0; tone < 21; ++tone) {
        const unsigned expected = 1000 + 250 * (tone / 7) + 75 * (tone % 7);
        SCOPED_TRACE("tone " + std::to_string(tone) + ", " + std::to_string(expected) + " Hz");
        EXPECT_NEAR(measureHertz(&samples[tone * perTone], perTone), expected, expected * 0.01);
    }
    // Faded in and out: no click at either end.
    EXPECT_EQ(samples.front(), 0);
    EXPECT_LT(std::abs(samples.back()), 100);
}

TEST(Sound, OneBellPerChime)
{
    unsigned bells = 0;
    PictureHost::Setup setup;
    setup.sound = SoundKind::Bell;
    setup.bell = [&] { ++bells; };
    runWithSound(setup, {"RO*.TGA", "/PAUSE:-"});
    EXPECT_EQ(bells, 1u);
    runWithSound(setup, {"*.TGA", "/PAUSE:-"});
    EXPECT_EQ(bells, 4u) << "three Targa samples";
    runWithSound(setup, {"*.TGA", "/PAUSE:-", "/SOUND:-"});
    EXPECT_EQ(bells, 4u);
}

TEST(Sound, OnlyPlayedSoundTakesItsTime)
{
    EXPECT_FALSE(Sound(SoundKind::Off, "").sleeps());
    EXPECT_FALSE(Sound(SoundKind::Bell, "", [] {}).sleeps());
    EXPECT_FALSE(Sound(SoundKind::Wav, "unused.wav").sleeps());
    EXPECT_TRUE(Sound(SoundKind::Audio, "").sleeps()) << "until the audio fails to open";
}

} // namespace
} // namespace host
