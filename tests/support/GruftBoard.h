// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/BoardSession.h"

#include <QComboBox>

// A small board for the fight's tests: players Alrik (INI 12) and Zora (INI 7), and a bestiary of Goblin (INI 9) and
// Troll (INI 7), picked into the first and the last monster panel: the order is then Alrik, Goblin, Zora, Troll.
namespace gruft {

inline const QString Board = QStringLiteral("Gruft");
inline const QByteArray BoardFile = "[CSV Reading Defaults]\nCSV Filename=Gruft.csv\nCheck Monster=Monster\n"
                                    "Check Monster COL=0\n"
                                    "[Panel 1]\nName=Alrik\nHP=30\nINI=12\n"
                                    "[Panel 2]\nName=Zora\nHP=22\nINI=7\n";
inline const QByteArray Bestiary = "Monster;Goblin;12;5;6;4;9;;\nMonster;Troll;30;10;14;;7;;\n";

// Opens the board (written first when the folder lacks it), colours added to its file, and makes it active.
inline bool open(BoardSession& session, const QByteArray& colors = QByteArray())
{
    if (!session.folder.exists(BoardSession::boardPath(Board))) {
        session.addBoard(Board, BoardFile + colors);
        session.folder.write(QStringLiteral("csv/Gruft.csv"), Bestiary);
    }
    return session.open(Board) && session.activate();
}

inline QComboBox* box(BoardSession& session, int row, int column)
{
    return session.board().findControl<QComboBox>(QStringLiteral("ComboBox_%1_%2").arg(row - 1).arg(column));
}

// Goblin in the first monster panel, Troll in the last one.
inline bool pickMonsters(BoardSession& session)
{
    return pick(box(session, 3, 1), 1) && pick(box(session, 4, 6), 2);
}

// Ctrl+N, or Ctrl+Shift+N, as the user presses it.
inline void press(BoardSession& session, bool back = false)
{
    session.pressKey(Qt::Key_N, back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
}

} // namespace gruft
