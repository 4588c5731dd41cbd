/*
 * Renders a named picture from the compiled-in resources into a transparent pixmap of the
 * requested size, trying PNG, then JPEG, then SVG, each stretched to fill it; when none exists it
 * draws a placeholder labelled with the name.
 */
#include "pictures.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

// The resources are compiled into the static library; naming their
// initializer links them into every program that shows a picture.
static void initResources()
{
    Q_INIT_RESOURCE(quillmark);
}

namespace Pictures {

QPixmap get(const QString& name, QSize size)
{
    // A function-local static runs its initializer only on the first call, so the resources are
    // registered before any lookup.
    static const bool registered = (initResources(), true);
    Q_UNUSED(registered);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (const QString& suffix : {QStringLiteral(".png"), QStringLiteral(".jpg")}) {
        const QString path = QStringLiteral(":/pictures/") + name + suffix;
        if (QFile::exists(path)) {
            painter.drawPixmap(pixmap.rect(), QPixmap(path));
            return pixmap;
        }
    }
    const QString svg = QStringLiteral(":/pictures/") + name + QStringLiteral(".svg");
    if (QFile::exists(svg)) {
        QSvgRenderer renderer(svg);
        renderer.render(&painter);
        return pixmap;
    }
    painter.fillRect(pixmap.rect(), QColor(0, 90, 0));
    painter.setPen(QColor(0, 255, 0));
    // Shrunk by one pixel so the outline's right and bottom edges fall inside the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    painter.drawText(pixmap.rect(), Qt::AlignCenter | Qt::TextWordWrap, name);
    return pixmap;
}

} // namespace Pictures
