#include "gui/widgets/pictures.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QResource>

// The resources are compiled into the static library; naming their
// initializer links them into every program that shows a picture.
static void initResources()
{
    Q_INIT_RESOURCE(quillmark);
}

namespace {

quint32 littleEndian(const uchar* at, int bytes)
{
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

// A 24-bit uncompressed bitmap kept uncompressed in the resources: its pixels
// are used where they lie. An image reader would first look through every
// image plugin installed (loading each, with its codec library) before it
// took the bitmap. Null when the resource is not such a bitmap.
QImage storedBitmap(const QString& path)
{
    const QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) return {};
    const uchar* data = resource.data();
    const qint64 size = resource.size();
    constexpr int HeaderSize = 54;
    if (size < HeaderSize || data[0] != 'B' || data[1] != 'M') return {};
    const quint32 pixels = littleEndian(data + 10, 4);
    const auto width = static_cast<qint32>(littleEndian(data + 18, 4));
    const auto height = static_cast<qint32>(littleEndian(data + 22, 4)); // positive: rows bottom up
    const bool plain = littleEndian(data + 14, 4) >= 40 && littleEndian(data + 28, 2) == 24 &&
                       littleEndian(data + 30, 4) == 0;
    if (!plain || width <= 0 || height <= 0 || width > 4096 || height > 4096) return {};
    const qint64 stride = (qint64(width) * 3 + 3) / 4 * 4;
    if (pixels < HeaderSize || pixels + stride * height > size) return {};
    const QImage rows(data + pixels, width, height, stride, QImage::Format_BGR888);
    return rows.mirrored(); // top row first, in memory of its own
}

} // namespace

namespace Pictures {

QPixmap get(const QString& name, QSize size)
{
    static const bool registered = (initResources(), true);
    Q_UNUSED(registered);
    // The pictures are drawn as SVG and shipped as PNG renderings made by
    // scripts/make-pictures, which load much faster at start-up. The few of
    // the first paint are also kept as uncompressed bitmaps of the size they
    // are shown at, on the window's black: those take no decoding at all.
    for (const char* format : {"BMP", "PNG", "JPG"}) {
        const QString path =
            QStringLiteral(":/pictures/") + name + u'.' + QString::fromLatin1(format).toLower();
        if (!QFile::exists(path)) continue;
        QImage image = qstrcmp(format, "BMP") == 0 ? storedBitmap(path) : QImage();
        if (image.isNull()) {
            // The format is known: no plugin is asked whether it knows it better.
            QImageReader reader(path, format);
            reader.setAutoDetectImageFormat(false);
            image = reader.read();
        }
        if (image.size() != size) image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return QPixmap::fromImage(std::move(image));
    }
    QPixmap pixmap(size);
    pixmap.fill(QColor(0, 90, 0));
    QPainter painter(&pixmap);
    painter.setPen(QColor(0, 255, 0));
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    painter.drawText(pixmap.rect(), Qt::AlignCenter | Qt::TextWordWrap, name);
    return pixmap;
}

} // namespace Pictures
