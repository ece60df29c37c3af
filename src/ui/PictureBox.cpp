// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PictureBox.h"

#include <QCoreApplication>
#include <QHash>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResource>
#include <QSvgRenderer>

#include <algorithm>
#include <memory>
#include <utility>

namespace ui {

namespace {

// A board shows the same few pictures in nearly two hundred boxes of a handful of sizes: each picture file is
// read once and each rendering made once for the whole program.
struct RenderKey {
    QString source;
    int scaling;
    // In device-independent pixels; together with the ratio it determines the real pixel size.
    QSize size;
    qreal devicePixelRatio;
    bool operator==(const RenderKey&) const = default;
};

// Must cover no field that operator== ignores, or equal keys could land in different places and
// renderings would be made twice.
size_t qHash(const RenderKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.source, key.scaling, key.size.width(), key.size.height(), key.devicePixelRatio);
}

// Shared by all boxes. The first two maps hold sources by file name, the third the finished
// pixmaps made from them.
struct PictureCache {
    QHash<QString, std::shared_ptr<QSvgRenderer>> vectors;
    QHash<QString, QImage> bitmaps;
    QHash<RenderKey, QPixmap> renderings;
};

// Renderings of sizes a window passes through while it is resized are many; a full cache starts afresh.
constexpr qsizetype MaxRenderings = 256;

PictureCache* pictureCache()
{
    // The initialiser runs on the first call only, so the clean-up routine is registered once.
    static PictureCache* cache = [] {
        // Pixmaps must go before the application does.
        qAddPostRoutine([] {
            delete cache;
            cache = nullptr;
        });
        return new PictureCache;
    }();
    if (!cache)
        cache = new PictureCache;
    return cache;
}

QSvgRenderer& vectorPicture(const QString& source)
{
    // The renderer lives on the heap, so the returned reference survives growth of the hash; it
    // ends when releaseRendering() drops the entry.
    std::shared_ptr<QSvgRenderer>& renderer = pictureCache()->vectors[source];
    if (!renderer)
        renderer = std::make_shared<QSvgRenderer>(source);
    return *renderer;
}

const QImage& bitmapPicture(const QString& source)
{
    QHash<QString, QImage>& bitmaps = pictureCache()->bitmaps;
    const auto found = bitmaps.constFind(source);
    if (found != bitmaps.constEnd())
        return *found;
    // A file that does not load is stored as a null image and not tried again. The reference
    // points into the hash, so use it before another picture is inserted.
    return *bitmaps.insert(source, QImage(source));
}

// The picture as rendered when the program was built, for the one size a window shows it at (see
// data/CMakeLists.txt); null when there is none for this size. It is read straight from the program's image.
QImage prerendered(const QString& source, PictureBox::Scaling scaling, QSize size, qreal devicePixelRatio)
{
    if (scaling != PictureBox::Scaling::KeepProportions || devicePixelRatio != 1.0 ||
        !source.startsWith(QStringLiteral(":/pictures/")))
        return {};
    // For ":/pictures/a.svg" at 40 by 30 the name is ":/prerendered/a.svg-40x30".
    const QResource pixels(QStringLiteral(":/prerendered/%1-%2x%3")
                               .arg(QStringView(source).sliced(source.lastIndexOf(u'/') + 1))
                               .arg(size.width())
                               .arg(size.height()));
    // The bytes are used as raw pixels, so they must be uncompressed and of the exact length: 40
    // by 30 needs 4800 bytes. Otherwise the caller renders the picture itself.
    if (!pixels.isValid() || pixels.compressionAlgorithm() != QResource::NoCompression ||
        pixels.size() != qint64(size.width()) * size.height() * 4)
        return {};
    // This constructor does not copy: the image refers to the resource's own bytes.
    return QImage(pixels.data(), size.width(), size.height(), size.width() * 4, QImage::Format_ARGB32_Premultiplied);
}

} // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void PictureBox::loadPicture(const QString& fileName)
{
    // Nothing is read here. Dropping the rendering makes the next paint fetch one for the new
    // source.
    m_source = fileName;
    m_cache = QPixmap();
    update();
}

void PictureBox::copyPictureFrom(const PictureBox& other)
{
    // With the same source the present rendering stays valid, so no repaint is needed. The scaling
    // is not copied.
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
    const RenderKey key{m_source, int(m_scaling), size, devicePixelRatio};
    QHash<RenderKey, QPixmap>& renderings = pictureCache()->renderings;
    if (const auto found = renderings.constFind(key); found != renderings.constEnd())
        return *found;
    // Boxes hold their own pixmap handles, so clearing the map does not take away what they show;
    // it only loses the sharing for later requests.
    if (renderings.size() >= MaxRenderings)
        renderings.clear();
    const QImage built = prerendered(m_source, m_scaling, size, devicePixelRatio);
    const QPixmap pixmap = built.isNull() ? renderUncached(size, devicePixelRatio) : QPixmap::fromImage(built);
    renderings.insert(key, pixmap);
    return pixmap;
}

QPixmap PictureBox::renderUncached(QSize size, qreal devicePixelRatio) const
{
    // A size of 100 by 50 at ratio 1.5 gives 150 by 75 pixels. Once the ratio is set on the
    // pixmap, painting uses the 100 by 50 coordinates again.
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
        QSvgRenderer& renderer = vectorPicture(m_source);
        // Set before every rendering, because boxes with different scaling share one renderer.
        renderer.setAspectRatioMode(m_scaling == Scaling::KeepProportions ? Qt::KeepAspectRatio
                                                                          : Qt::IgnoreAspectRatio);
        renderer.render(&painter, box);
    } else {
        const QImage& image = bitmapPicture(m_source);
        if (!image.isNull()) {
            QSizeF target = QSizeF(image.size());
            if (m_scaling == Scaling::Stretch)
                target = box.size();
            else
                target.scale(box.size(), Qt::KeepAspectRatio);
            // Centres the picture: an image of 200 by 100 in a box of 100 by 100 shrinks to 100 by
            // 50 and starts at (0, 25).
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
    // Rounding is needed as pixels are whole: a width of 101 at ratio 1.25 gives 126 pixels, which
    // is 100.8 back in box units. Compared unrounded, it would never match and each paint would
    // ask for a new rendering.
    if (m_cache.isNull() || m_cache.deviceIndependentSize().toSize() != size() ||
        !qFuzzyCompare(m_cache.devicePixelRatio(), ratio))
        m_cache = render(size(), ratio);
    return m_cache;
}

void PictureBox::releaseRendering()
{
    if (m_cache.isNull())
        return;
    // The exchange gives up this box's handle before the sharing test below; a handle still held
    // here would make the pixmap look in use.
    const qint64 released = std::exchange(m_cache, QPixmap()).cacheKey();
    PictureCache* cache = pictureCache();
    // Kept while another control shows the same rendering.
    const auto shown = std::find_if(cache->renderings.begin(), cache->renderings.end(),
                                    [released](const QPixmap& pixmap) { return pixmap.cacheKey() == released; });
    // Detached means the map holds the last handle. The entry may also be gone already, after a
    // full cache was cleared.
    if (shown == cache->renderings.end() || !shown->isDetached())
        return;
    cache->renderings.erase(shown);
    // The parsed SVG goes with its last rendering, whatever the size or scaling. Bitmaps stay
    // loaded.
    const bool sourceStillRendered = std::any_of(cache->renderings.keyBegin(), cache->renderings.keyEnd(),
                                                 [this](const RenderKey& key) { return key.source == m_source; });
    if (!sourceStillRendered)
        cache->vectors.remove(m_source);
}

void PictureBox::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hidden by the program, not minimised: its pixels are made again when it is next painted.
    if (!event->spontaneous())
        releaseRendering();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, renderedPicture());
    if (hasFocus()) {
        // Light and dark dots, seen on any background.
        painter.setPen(QPen(Qt::black, 1));
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so both
        // are reduced by 1 to keep it inside the box.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void PictureBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // The Enter key of the number pad carries KeypadModifier. With Shift, Ctrl or Alt the key goes
    // to the base class, which leaves it for the parent.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            Q_EMIT clicked();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void PictureBox::focusInEvent(QFocusEvent* event)
{
    // The focus frame is drawn by paintEvent(), so gaining or losing focus needs a repaint.
    update();
    QWidget::focusInEvent(event);
}

void PictureBox::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    // The release reaches the box where the button was pressed even if the pointer has left it;
    // letting go outside therefore cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

} // namespace ui
