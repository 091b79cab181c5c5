/*
 * Turns pictures into the stored form and back: a TKep keeps both the picture file's bytes and the
 * decoded image, and it is either fully filled or fully empty. Every way of filling it
 * (loadFromData, loadFromFile, setImage) clears it first, so any failure leaves no picture.
 * PictureFileProblem gives the message for a file too large to load. CompressStream and
 * DecompressStream convert the bytes to and from the zlib stream of the column, and throw
 * ECoreError on failure.
 */
#include "core/torzskep.h"

#include "core/coreerrors.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <zlib.h>

bool TKep::loadFromData(const QByteArray &bytes)
{
    clear();
    // Empty bytes mean no picture, and that counts as success.
    if (bytes.isEmpty())
        return true;
    QImage image;
    if (!image.loadFromData(bytes))
        return false;
    m_bytes = bytes;
    m_image = image;
    return true;
}

bool TKep::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureFileBytes) {
        clear();
        return false;
    }
    // The size is already checked above; reading at most one byte past the limit keeps the read
    // bounded even if the file grew after that check.
    return loadFromData(file.read(kMaxPictureFileBytes + 1));
}

QString PictureFileProblem(const QString &path)
{
    const qint64 size = QFileInfo(path).size();
    if (size <= kMaxPictureFileBytes)
        return {};
    // For a 3 MB file: 3145728 / 1048576 gives "3,0" with the Hungarian separator, and the limit
    // shows as 2.
    return QStringLiteral("A képfájl túl nagy (%1 MB), legfeljebb %2 MB-os kép tölthető be: %3")
        .arg(QLocale(QLocale::Hungarian).toString(double(size) / (1024 * 1024), 'f', 1))
        .arg(kMaxPictureFileBytes / (1024 * 1024))
        .arg(path);
}

void TKep::setImage(const QImage &image)
{
    clear();
    if (image.isNull())
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // If BMP encoding fails, the holder stays empty.
    if (!image.save(&buffer, "BMP"))
        return;
    m_bytes = bytes;
    m_image = image;
}

void TKep::clear()
{
    m_bytes.clear();
    m_image = QImage();
}

QByteArray CompressStream(const QByteArray &source)
{
    // compressBound gives the worst-case length; compress2 then overwrites size with the real
    // length, to which dest is cut.
    uLongf size = compressBound(uLong(source.size()));
    QByteArray dest(qsizetype(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef *>(dest.data()), &size,
                             reinterpret_cast<const Bytef *>(source.constData()), uLong(source.size()),
                             Z_BEST_SPEED);
    if (rc != Z_OK)
        throw ECoreError(QStringLiteral("A kép tömörítése nem sikerült (zlib hiba %1).").arg(rc));
    dest.resize(qsizetype(size));
    return dest;
}

QByteArray DecompressStream(const QByteArray &source)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw ECoreError(QStringLiteral("A kép kitömörítése nem indítható."));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(source.constData()));
    zs.avail_in = uInt(source.size());

    QByteArray dest;
    char chunk[1024];
    int rc = Z_OK;
    do {
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        dest.append(chunk, qsizetype(sizeof chunk - zs.avail_out));
        // With all input used and output space left, inflate can produce nothing more, so the
        // stream is cut short; this ends the loop instead of repeating it forever.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_BUF_ERROR; // the stream ends before its end mark
            break;
        }
    } while (rc != Z_STREAM_END);
    // The message is copied before inflateEnd frees the stream's state.
    const QString detail = zs.msg ? QString::fromLatin1(zs.msg) : QString();
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw ECoreError(QStringLiteral("Hibás tömörített képadat%1").arg(
            detail.isEmpty() ? QStringLiteral("!") : QStringLiteral(": ") + detail));
    return dest;
}
