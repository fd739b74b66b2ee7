// image/Format.cpp
// The identification table: every format's sniff in the order of the rules.
#include "image/Format.h"

#include "image/Bitmap.h"
#include "image/GemImg.h"
#include "image/Gif.h"
#include "image/Jpeg.h"
#include "image/MacPaint.h"
#include "image/Orx.h"
#include "image/OrxAnimation.h"
#include "image/Pcx.h"
#include "image/Pvray.h"
#include "image/Targa.h"
#include "image/Vivid.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr std::array<Format, 11> table = {{
    {macPaint::sniff, nullptr},
    {pcx::sniff, nullptr},
    {bitmap::sniff, nullptr},
    {gif::sniff, nullptr},
    {orx::sniff, orx::makeReader},
    {orxAnimation::sniff, nullptr},
    {targa::sniff, targa::makeReader},
    // Without a signature of their own: a header word or two decide.
    {vivid::sniff, vivid::makeReader},
    {pvray::sniff, pvray::makeReader},
    {jpeg::sniff, nullptr},
    {gemImg::sniff, nullptr},
}};

} // namespace

void Sniffed::setShortName(const char* text)
{
    std::snprintf(shortName, sizeof shortName, "%s", text);
}

void Sniffed::setDescription(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // va_start has set the list up; the analyser of clang 14 misses that.
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized)
    std::vsnprintf(description, sizeof description, format, arguments);
    va_end(arguments);
}

ColorDepth colourCodeOfBits(unsigned bits)
{
    // NOTE: counts that do not fit the 16-bit colour code are shown by the
    // nearest pixel form: 15 and 16 bits as 32768 colours, more as 16.8m.
    if (bits == 24 || bits > 16)
        return Depth24;
    if (bits >= 15)
        return Depth15;
    return ColorDepth(1 << bits);
}

std::span<const Format> formats()
{
    return table;
}

Sniffed sniffAll(std::span<const uint8_t> bytes, const Format** format, size_t* reach)
{
    const ByteReader reader(bytes);
    for (const Format& entry : table) {
        Sniffed facts;
        if (entry.sniff(reader, facts)) {
            if (format)
                *format = &entry;
            if (reach)
                *reach = reader.reach();
            return facts;
        }
    }
    if (reach)
        *reach = reader.reach();
    Sniffed unknown;
    unknown.setShortName("Unkwn");
    unknown.setDescription("Unknown Image Format");
    if (format)
        *format = nullptr;
    return unknown;
}
