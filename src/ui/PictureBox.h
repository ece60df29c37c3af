// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace ui {

// A picture control: shows one picture (an SVG rendered crisp at the screen's scale, or a bitmap) scaled to
// its box, and reports clicks. Its picture can be copied into another picture control. Given the Tab focus
// (setFocusPolicy(Qt::TabFocus)), it is a button for the keyboard too: Space or Enter clicks it, and a dotted
// frame shows the focus.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    enum class Scaling { Stretch, KeepProportions };

    explicit PictureBox(QWidget* parent = nullptr);

    // Loads a picture file or Qt resource (":/pictures/shield.svg"); an SVG stays a vector picture.
    void loadPicture(const QString& fileName);
    // The picture's source (file or resource name); empty when the control has no picture.
    const QString& pictureSource() const { return m_source; }
    bool hasPicture() const { return !m_source.isEmpty(); }
    // Gives this control the same picture as other.
    void copyPictureFrom(const PictureBox& other);

    void setScaling(Scaling scaling);
    Scaling scaling() const { return m_scaling; }

    // The picture as it is shown in a box of size (device-independent pixels), at the given pixel ratio. Made
    // once for the whole program for each picture, scaling, size and pixel ratio.
    QPixmap render(QSize size, qreal devicePixelRatio) const;
    // The picture as this control shows it now.
    QPixmap renderedPicture() const;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    // A control hidden by the program lets its rendering go, and the program's copy when no other control
    // shows it.
    void hideEvent(QHideEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void releaseRendering();
    QPixmap renderUncached(QSize size, qreal devicePixelRatio) const;

    QString m_source;
    Scaling m_scaling = Scaling::KeepProportions;
    mutable QPixmap m_cache;
};

} // namespace ui
