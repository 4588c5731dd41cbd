#include "gui/widgets/pictures.h"

#include <QFile>
#include <QPainter>

// The resources are compiled into the static library; naming their
// initializer links them into every program that shows a picture.
static void initResources()
{
    Q_INIT_RESOURCE(quillmark);
}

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
        // Naming the format skips the search through the image plugins.
        const QPixmap picture(path, format);
        return picture.size() == size ? picture
                                      : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
