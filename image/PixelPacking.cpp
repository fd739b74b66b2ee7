// image/PixelPacking.cpp
// Targa pixels packed straight into 15-bit pixels, or put into the 24-bit
// form: plain loops, and the same eight or sixteen pixels at a time where the
// processor can.
#include "image/PixelPacking.h"

#include "base/Colour.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

void targa24ToLine24Plainly(const uint8_t* in, uint8_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        out[3 * i] = in[3 * i + 1];
        out[3 * i + 1] = in[3 * i + 2];
        out[3 * i + 2] = in[3 * i];
    }
}

void targa24To15Plainly(const uint8_t* in, uint8_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i, in += 3) {
        const uint16_t word = pack15(in[1] >> 3u, in[2] >> 3u, in[0] >> 3u);
        out[2 * i] = uint8_t(word);
        out[2 * i + 1] = uint8_t(word >> 8);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four pixels lie in 12 bytes of one 16-byte load. One byte shuffle puts
// their blue and green bytes side by side in the low half of the register,
// as four words blue | green << 8, and their red bytes in the high half, as
// four words holding red alone; two such halves of eight pixels make a
// register of blue-green words and one of red words, and masks and shifts
// take each channel's top five bits to its field.
//
// NOTE: a load reads 16 bytes for the 12 it uses, so the loops stop while
// the last load of a step still lies inside the line. The rest of the line
// is one more step that ends two pixels before the line does and packs some
// pixels again (to the same words), and the plain loop's last two pixels.

#define QUARVIX_SSSE3 __attribute__((target("ssse3")))
#define QUARVIX_AVX2 __attribute__((target("avx2")))

QUARVIX_SSSE3 inline __m128i splitFour()
{
    return _mm_setr_epi8(0, 1, 3, 4, 6, 7, 9, 10, 2, -1, 5, -1, 8, -1, 11, -1);
}

QUARVIX_SSSE3 void targa24To15Ssse3(const uint8_t* in, uint8_t* out, size_t count)
{
    const __m128i split = splitFour();
    const __m128i low = _mm_set1_epi16(0x00F8);
    const __m128i high = _mm_set1_epi16(int16_t(0xF800));
    // Eight pixels read bytes 3i to 3i + 27: whole while i + 10 <= count.
    if (count < 10) {
        targa24To15Plainly(in, out, count);
        return;
    }
    for (size_t next = 0; next < count - 2;) {
        const size_t i = std::min(next, count - 10);
        next = i + 8;
        const uint8_t* at = in + 3 * i;
        const __m128i first =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), split);
        const __m128i second =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 12)), split);
        const __m128i blueGreen = _mm_unpacklo_epi64(first, second);
        const __m128i red = _mm_unpackhi_epi64(first, second);
        const __m128i words =
            _mm_or_si128(_mm_or_si128(_mm_srli_epi16(_mm_and_si128(blueGreen, low), 3),
                                      _mm_srli_epi16(_mm_and_si128(blueGreen, high), 6)),
                         _mm_slli_epi16(_mm_and_si128(red, low), 7));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), words);
    }
    targa24To15Plainly(in + 3 * (count - 2), out + 2 * (count - 2), 2);
}

QUARVIX_SSSE3 void targa24ToLine24Ssse3(const uint8_t* in, uint8_t* out, size_t count)
{
    // Four pixels of one 16-byte load each, their bytes turned in place; the
    // 24 bytes of eight go out as 16 and 8.
    const __m128i turn = _mm_setr_epi8(1, 2, 0, 4, 5, 3, 7, 8, 6, 10, 11, 9, -1, -1, -1, -1);
    if (count < 10) {
        targa24ToLine24Plainly(in, out, count);
        return;
    }
    for (size_t next = 0; next < count - 2;) {
        const size_t i = std::min(next, count - 10);
        next = i + 8;
        const uint8_t* at = in + 3 * i;
        const __m128i first =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), turn);
        const __m128i second =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 12)), turn);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i),
                         _mm_or_si128(first, _mm_slli_si128(second, 12)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * i + 16), _mm_srli_si128(second, 4));
    }
    targa24ToLine24Plainly(in + 3 * (count - 2), out + 3 * (count - 2), 2);
}

QUARVIX_AVX2 inline __m256i loadTwo(const uint8_t* lowHalf, const uint8_t* highHalf)
{
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lowHalf))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(highHalf)), 1);
}

QUARVIX_AVX2 void targa24To15Avx2(const uint8_t* in, uint8_t* out, size_t count)
{
    // Each 128-bit lane shuffles on its own: the low lane takes pixels 0 to
    // 7, the high lane pixels 8 to 15.
    const __m256i split = _mm256_broadcastsi128_si256(splitFour());
    const __m256i low = _mm256_set1_epi16(0x00F8);
    const __m256i high = _mm256_set1_epi16(int16_t(0xF800));
    // Sixteen pixels read bytes 3i to 3i + 51: whole while i + 18 <= count.
    if (count < 18) {
        targa24To15Ssse3(in, out, count);
        return;
    }
    for (size_t next = 0; next < count - 2;) {
        const size_t i = std::min(next, count - 18);
        next = i + 16;
        const uint8_t* at = in + 3 * i;
        const __m256i first = _mm256_shuffle_epi8(loadTwo(at, at + 24), split);
        const __m256i second = _mm256_shuffle_epi8(loadTwo(at + 12, at + 36), split);
        const __m256i blueGreen = _mm256_unpacklo_epi64(first, second);
        const __m256i red = _mm256_unpackhi_epi64(first, second);
        const __m256i words = _mm256_or_si256(
            _mm256_or_si256(_mm256_srli_epi16(_mm256_and_si256(blueGreen, low), 3),
                            _mm256_srli_epi16(_mm256_and_si256(blueGreen, high), 6)),
            _mm256_slli_epi16(_mm256_and_si256(red, low), 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), words);
    }
    targa24To15Plainly(in + 3 * (count - 2), out + 2 * (count - 2), 2);
}
#endif

struct Packings {
    PixelPacker ways[3] = {};
    size_t count = 0;
};

const Packings& turnings()
{
    static const Packings found = [] {
        Packings ways;
        ways.ways[ways.count++] = targa24ToLine24Plainly;
#if defined(__x86_64__) && defined(__GNUC__)
        if (__builtin_cpu_supports("ssse3"))
            ways.ways[ways.count++] = targa24ToLine24Ssse3;
#endif
        return ways;
    }();
    return found;
}

const Packings& packings()
{
    static const Packings found = [] {
        Packings ways;
        ways.ways[ways.count++] = targa24To15Plainly;
#if defined(__x86_64__) && defined(__GNUC__)
        if (__builtin_cpu_supports("ssse3"))
            ways.ways[ways.count++] = targa24To15Ssse3;
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("ssse3"))
            ways.ways[ways.count++] = targa24To15Avx2;
#endif
        return ways;
    }();
    return found;
}

} // namespace

std::span<const PixelPacker> targa24To15Ways()
{
    const Packings& found = packings();
    return std::span(found.ways, found.count);
}

void targa24To15(const uint8_t* in, uint8_t* out, size_t count)
{
    static const PixelPacker widest = targa24To15Ways().back();
    widest(in, out, count);
}

std::span<const PixelPacker> targa24ToLine24Ways()
{
    const Packings& found = turnings();
    return std::span(found.ways, found.count);
}

void targa24ToLine24(const uint8_t* in, uint8_t* out, size_t count)
{
    static const PixelPacker widest = targa24ToLine24Ways().back();
    widest(in, out, count);
}
