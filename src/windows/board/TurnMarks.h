// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

// The marks of whose turn it is, drawn over the panels so that the board's layout stays as it is: a bold frame
// round the panel that acts, with the round ("R3") in the free corner beside its hit-point arrows, and a thin
// dashed frame round the panel that acts next. Their colour is black or white, whichever stands out more against
// the panel's own background, so they show on any colour a user can choose; the bold frame has an inner line of the
// other one. Neither covers a name or a value: the frames lie in the panels' margins, the round beside the arrows.
class TurnMark : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Acting, Next };

    TurnMark(Kind kind, QWidget* board);

    // Puts the mark on panel (nullptr: hides it); roundText is drawn for the acting panel only.
    void place(QWidget* panel, const QString& roundText = QString());

    // Black or white, whichever contrasts more with background.
    static QColor contrastingColour(const QColor& background);

    // The bold frame's width, in pixels.
    static constexpr int ActingWidth = 4;
    static constexpr int NextWidth = 2;
    // Where the round is drawn in the acting panel: right of the up arrow, above the icons.
    static constexpr QRect RoundBox{119, 35, 23, 17};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMask();

    Kind m_kind;
    QString m_roundText;
    QColor m_colour;
    QColor m_inner;
};
