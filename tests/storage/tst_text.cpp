// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/Text.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lineBreaksBecomeBlanks_data();
    void lineBreaksBecomeBlanks();
};

void TestText::lineBreaksBecomeBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << u"Mira"_s << u"Mira"_s;
    QTest::newRow("LF") << u"a\nb"_s << u"a b"_s;
    QTest::newRow("CR") << u"a\rb"_s << u"a b"_s;
    QTest::newRow("CR LF is one break") << u"a\r\nb"_s << u"a b"_s;
    QTest::newRow("LF CR is two") << u"a\n\rb"_s << u"a  b"_s;
    QTest::newRow("two LF") << u"a\n\nb"_s << u"a  b"_s;
    QTest::newRow("CR LF twice") << u"a\r\n\r\nb"_s << u"a  b"_s;
    QTest::newRow("line separator") << u"a\u2028b"_s << u"a b"_s;
    QTest::newRow("paragraph separator") << u"a\u2029b"_s << u"a b"_s;
    QTest::newRow("at the ends") << u"\na\n"_s << u" a "_s;
    QTest::newRow("CR at the end") << u"a\r"_s << u"a "_s;
    QTest::newRow("other controls stay") << u"a\tb\vc\fd"_s << u"a\tb\vc\fd"_s;
    QTest::newRow("next line stays") << u"a\u0085b"_s << u"a\u0085b"_s;
}

// Each line break becomes one blank, a CR LF pair counting as one break; other characters stay. A text holds a line
// break exactly when that changes it.
void TestText::lineBreaksBecomeBlanks()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(storage::withoutLineBreaks(text), expected);
    QCOMPARE(storage::holdsLineBreak(text), expected != text);
}

QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
