/*
 * Converts between QString and ISO-8859-2 bytes, one character per byte, so each output is exactly
 * as long as its input. byteFor maps one UTF-16 unit to its byte or to -1, and encode, encodeLossy
 * and firstUnencodable all go through it. decode goes the other way by indexing kHigh directly.
 */
#include "platform/latin2.h"

#include <array>

namespace latin2 {
namespace {

// Unicode code points of the bytes 0xA0..0xFF.
constexpr std::array<char16_t, 96> kHigh = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7,
    0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Units below 0xA0 are their own byte. Others are searched for linearly in kHigh, where index i
// gives byte 0xA0 + i. A unit found nowhere, including any surrogate half, gives -1.
int byteFor(char16_t c)
{
    if (c < 0xA0)
        return c;
    for (int i = 0; i < 96; ++i)
        if (kHigh[i] == c)
            return 0xA0 + i;
    return -1;
}

} // namespace

std::optional<QByteArray> encode(const QString &text)
{
    QByteArray out;
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = byteFor(text.at(i).unicode());
        // The first character with no byte ends the whole conversion, and nothing partial is
        // returned.
        if (b < 0)
            return std::nullopt;
        out[i] = char(b);
    }
    return out;
}

QByteArray encodeLossy(const QString &text)
{
    QByteArray out;
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = byteFor(text.at(i).unicode());
        out[i] = b < 0 ? '?' : char(b);
    }
    return out;
}

// Every byte has a character, so decoding never fails; a length of 0 gives an empty string.
QString decode(const char *bytes, int length)
{
    QString out;
    out.resize(length);
    QChar *d = out.data();
    for (int i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = QChar(b < 0xA0 ? char16_t(b) : kHigh[b - 0xA0]);
    }
    return out;
}

QString decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), int(bytes.size()));
}

std::optional<QChar> firstUnencodable(const QString &text)
{
    for (QChar c : text)
        if (byteFor(c.unicode()) < 0)
            return c;
    return std::nullopt;
}

} // namespace latin2
