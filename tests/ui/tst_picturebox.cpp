// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PictureBox.h"

#include <QPainter>
#include <QResource>
#include <QSvgRenderer>
#include <QtTest>

// A picture control hidden by the program lets its rendering go unless another control still shows it; one
// minimised with its window keeps it. Whether a rendering was kept shows in its cache key: a picture made anew
// gets a new one.
namespace {

// Counts the hide events the window system sends to a widget, as when its window is minimised.
class HideWatch : public QObject {
public:
    explicit HideWatch(QWidget* widget) { widget->installEventFilter(this); }
    int spontaneousHides = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && event->spontaneous())
            ++spontaneousHides;
        return false;
    }
};

} // namespace

class TestPictureBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hiddenPicturesLetTheirRenderingGo_data();
    void hiddenPicturesLetTheirRenderingGo();
    void prerenderedBackgroundIsTheSvgRendering();
};

void TestPictureBox::hiddenPicturesLetTheirRenderingGo_data()
{
    QTest::addColumn<bool>("sharedWithAnother");
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<bool>("kept");
    QTest::newRow("shown by no other control") << false << false << false;
    QTest::newRow("shown by another control") << true << false << true;
    QTest::newRow("minimised with its window") << false << true << true;
}

void TestPictureBox::hiddenPicturesLetTheirRenderingGo()
{
    QFETCH(bool, sharedWithAnother);
    QFETCH(bool, minimised);
    QFETCH(bool, kept);

    QWidget window;
    window.resize(200, 100);
    auto* box = new ui::PictureBox(&window);
    box->setGeometry(0, 0, 46, 48);
    // A picture no other test case renders at this size, so the program's cache starts without it.
    box->loadPicture(QStringLiteral(":/pictures/initiative.svg"));
    auto* other = new ui::PictureBox(&window);
    other->setGeometry(50, 0, 46, 48);
    if (sharedWithAnother)
        other->copyPictureFrom(*box);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Held only by the controls and the program's cache from here on.
    const QImage look = box->renderedPicture().toImage();
    const qint64 key = box->renderedPicture().cacheKey();
    if (sharedWithAnother)
        QCOMPARE(other->renderedPicture().cacheKey(), key);

    if (minimised) {
        HideWatch watch(box);
        window.setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(watch.spontaneousHides > 0);
    } else {
        box->hide();
    }
    const QPixmap afterwards = box->render(box->size(), box->devicePixelRatioF());
    QCOMPARE(afterwards.cacheKey() == key, kept);
    // Made anew or kept, the picture looks the same.
    QCOMPARE(afterwards.toImage(), look);
    if (minimised)
        window.setWindowState(Qt::WindowNoState);
    else
        box->show();
    QVERIFY(box->isVisible());
    QCOMPARE(box->renderedPicture().toImage(), look);
}

// The start window's background, rendered when the program was built, is pixel for pixel what its SVG renders to
// at that size, so the start window looks as it did when it rendered the SVG at its first paint.
void TestPictureBox::prerenderedBackgroundIsTheSvgRendering()
{
    const QString source = QStringLiteral(":/pictures/background.svg");
    const QSize size(579, 326);
    QVERIFY(QResource(QStringLiteral(":/prerendered/background.svg-579x326")).isValid());
    QImage rendered(size, QImage::Format_ARGB32_Premultiplied);
    rendered.fill(Qt::transparent);
    {
        QPainter painter(&rendered);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QSvgRenderer renderer(source);
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    ui::PictureBox box;
    box.loadPicture(source);
    const QImage shown = box.render(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(shown, rendered);
}

QTEST_MAIN(TestPictureBox)
#include "tst_picturebox.moc"
