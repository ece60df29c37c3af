// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QKeyEvent;
class QLineEdit;

// Limits what the user puts into an edit field. Text that the program puts there (a loaded name longer than the
// limit, a stored value that is not a number) stays as it is, and can still be shortened.
class TypedInputFilter : public QObject {
    Q_OBJECT
public:
    // At most maxLength characters can be typed, pasted or dropped into edit.
    static void limitLength(QLineEdit* edit, int maxLength);
    // Only the digits 0 to 9 can be typed into edit.
    static void digitsOnly(QLineEdit* edit);
    // Keeps edit's text on one line: every line break that is typed, pasted, dropped or set becomes a blank
    // (storage::withoutLineBreaks).
    static void singleLine(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TypedInputFilter(QLineEdit* edit, int maxLength, bool digitsOnly);
    void cutBackToLimit();

    QLineEdit* m_edit;
    int m_maxLength; // 0: no limit
    bool m_digitsOnly;
    qsizetype m_length = 0; // the text's length before the user's latest change
};
