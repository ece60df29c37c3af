#pragma once

#include <QObject>

class QKeyEvent;
class QLineEdit;

// Limits what the user types into an edit field. Text that the program puts into the field (a loaded name
// longer than the limit, a stored value that is not a number) stays as it is, and can still be shortened.
class TypedInputFilter : public QObject {
    Q_OBJECT
public:
    // At most maxLength characters can be typed or pasted into edit.
    static void limitLength(QLineEdit* edit, int maxLength);
    // Only the digits 0 to 9 can be typed into edit.
    static void digitsOnly(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TypedInputFilter(QLineEdit* edit, int maxLength, bool digitsOnly);
    bool refusesTyping(const QKeyEvent& event) const;
    bool pasteWithinLimit();
    int lengthAfterInsert(int inserted) const;

    QLineEdit* m_edit;
    int m_maxLength; // 0: no limit
    bool m_digitsOnly;
};
