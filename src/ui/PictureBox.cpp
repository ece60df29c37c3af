#include "ui/PictureBox.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace ui {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void PictureBox::loadPicture(const QString& fileName)
{
    m_source = fileName;
    m_cache = QPixmap();
    update();
}

void PictureBox::copyPictureFrom(const PictureBox& other)
{
    if (other.m_source == m_source)
        return;
    loadPicture(other.m_source);
}

void PictureBox::setScaling(Scaling scaling)
{
    m_scaling = scaling;
    m_cache = QPixmap();
    update();
}

QPixmap PictureBox::render(QSize size, qreal devicePixelRatio) const
{
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    if (m_source.isEmpty() || size.isEmpty())
        return pixmap;

    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF box(QPointF(0, 0), QSizeF(size));
    if (m_source.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(m_source);
        if (m_scaling == Scaling::KeepProportions)
            renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        renderer.render(&painter, box);
    } else {
        QImage image(m_source);
        if (!image.isNull()) {
            QSizeF target = QSizeF(image.size());
            if (m_scaling == Scaling::Stretch)
                target = box.size();
            else
                target.scale(box.size(), Qt::KeepAspectRatio);
            const QRectF rect(QPointF((box.width() - target.width()) / 2, (box.height() - target.height()) / 2),
                              target);
            painter.drawImage(rect, image);
        }
    }
    return pixmap;
}

QPixmap PictureBox::renderedPicture() const
{
    const qreal ratio = devicePixelRatioF();
    if (m_cache.isNull() || m_cache.deviceIndependentSize().toSize() != size() ||
        !qFuzzyCompare(m_cache.devicePixelRatio(), ratio))
        m_cache = render(size(), ratio);
    return m_cache;
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, renderedPicture());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

} // namespace ui
