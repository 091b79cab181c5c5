#pragma once

// The picture of a master item and its stored form.
//
// TTORZS.FIMAGE holds one zlib stream (RFC 1950 header, deflate data at the
// fastest level, Adler-32 trailer) of the picture file's bytes: the bytes the
// picture was loaded from, or a BMP file for a picture made in memory. The
// format inside (BMP, JPEG, PNG, ...) is recognised when it is loaded again.

#include <QByteArray>
#include <QImage>
#include <QString>

class TKep {
public:
    bool isEmpty() const { return m_bytes.isEmpty(); }
    const QImage &image() const { return m_image; }
    // The picture file's bytes; empty when there is no picture.
    const QByteArray &fileBytes() const { return m_bytes; }

    // Takes a picture file's bytes; false (and no picture) when they are not a readable picture.
    bool loadFromData(const QByteArray &bytes);
    // Reads a picture file; false (and no picture) when it cannot be read.
    bool loadFromFile(const QString &path);
    // A picture made in memory: stored as a BMP file.
    void setImage(const QImage &image);
    void clear();

private:
    QByteArray m_bytes;
    QImage m_image;
};

// The largest picture file that is loaded: a 640 x 480 picture (the most a
// saved picture may have) takes at most 1.2 MB even as an uncompressed
// 32-bit BMP. A larger file is refused before it is read or decoded.
inline constexpr qint64 kMaxPictureFileBytes = 2 * 1024 * 1024;

// Why the picture file cannot be loaded (too large), or "" when it may be.
QString PictureFileProblem(const QString &path);

// Compresses the bytes into one zlib stream at level 1 (starts with 0x78 0x01).
QByteArray CompressStream(const QByteArray &source);
// Inflates one zlib stream; ECoreError with a Hungarian message when it is broken.
QByteArray DecompressStream(const QByteArray &source);
