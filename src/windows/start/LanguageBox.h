// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

namespace start {

// The language list of the start window: white on black with a dark grey edge, its list the same.
//
// The look comes from a style sheet, but setting up Qt's style sheet machinery costs more than the rest of the
// start window together. So the closed box paints itself, pixel for pixel as the style sheet draws it, and the
// style sheet, which the open list needs, is set once the window is on the screen, or before the list opens.
class LanguageBox : public QComboBox {
    Q_OBJECT
public:
    explicit LanguageBox(QWidget* parent = nullptr);

    // The style sheet whose look the box has.
    static QString lookStyleSheet();

    void showPopup() override;

    // Whether the style sheet is set (for tests).
    bool isStyleSheetSet() const { return m_styled; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setLookStyleSheet();

    bool m_styled = false;
    bool m_painted = false;
};

} // namespace start
