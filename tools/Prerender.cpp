// SPDX-License-Identifier: GPL-3.0-or-later
// vitrack-prerender: renders an SVG picture once, at build time, into the raw pixels the program shows it with
// (premultiplied ARGB, 32 bits a pixel, rows top to bottom), so that a window whose picture is large and
// always of one size draws it at its first paint without rendering the SVG then. An output whose name ends in
// ".png" gets a PNG file instead: the program's icon at the sizes of the desktop's icon theme.
//
// Usage: vitrack-prerender <picture.svg> <width> <height> <output>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: vitrack-prerender <picture.svg> <width> <height> <output>\n");
        return 2;
    }
    // Rendering needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QSize size(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid() || size.isEmpty()) {
        std::fprintf(stderr, "vitrack-prerender: cannot render %s\n", argv[1]);
        return 1;
    }
    // As ui::PictureBox renders a picture that keeps its proportions, at one device pixel per pixel.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    const QString output = QString::fromLocal8Bit(argv[4]);
    if (output.endsWith(QStringLiteral(".png")))
        return image.save(output, "PNG") ? 0 : 1;
    QFile out(output);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    for (int y = 0; y < image.height(); ++y)
        if (out.write(reinterpret_cast<const char*>(image.constScanLine(y)), qint64(image.width()) * 4) !=
            qint64(image.width()) * 4)
            return 1;
    return out.flush() ? 0 : 1;
}
