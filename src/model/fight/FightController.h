// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/fight/FightFile.h"
#include "model/fight/Snapshot.h"
#include "model/fight/TurnOrder.h"
#include "storage/Message.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

// The fight on an open board, without widgets: the panels as last changed, the steps to undo and redo, whose turn
// it is, and the fight file that keeps it all through a crash. The board window shows what this holds and hands
// it what the user does; the rules of the fight live here.
namespace fight {

class FightKeeper;
class History;

class FightController : public QObject {
    Q_OBJECT
public:
    explicit FightController(QObject* parent = nullptr);
    ~FightController() override;

    // What the board's fight file had to say when the board opened.
    struct Opening {
        // A fight whose board was not closed (a crash cut it short): the window asks whether to restore it.
        std::optional<KeptFight> crashed;
        // A fight file that cannot be read, naming it; it is read as no fight and replaced by the next change.
        std::optional<storage::Message> problem;
    };
    // The board of boardFileName opened with the panels loaded: the fight starts from them, and is kept in the
    // board's fight file from now on.
    Opening begin(const QString& boardFileName, const Snapshot& loaded);
    // The board closes or is left (Ctrl+I): the fight is written as ended, or, when nothing changed, left as it
    // was for Ctrl+R. Throws storage::IoError when the fight file cannot be written.
    void end();
    bool isBegun() const { return m_begun; }

    // The panels and the turn as last changed; typing in progress is not part of it.
    const Snapshot& fight() const { return m_fight; }

    // One panel's text as the user finished it (a field left, Enter): one step. Hit points typed as arithmetic
    // ("32-7") are worked out first; the text the field should show then is returned.
    QString finishText(int panel, std::optional<board::Value> value, const QString& text);
    // The hit points an arrow left: one step, which the log joins with the arrow steps before it in the same turn.
    void stepHitPoints(int panel, const QString& hitPoints);
    // A panel as the user left it (a creature picked): one step. Only what the panel's controls show is taken.
    void changePanel(int panel, const Panel& shown);
    // Every panel at once (a new bestiary emptied the creatures' panels): one step; the rest of the fight stays.
    void changePanels(const std::array<Panel, PanelCount>& shown);
    // Typing in a field not yet finished: kept in the fight file as it goes, but no step yet. Ends with the next
    // finishText of that field, or when a step puts other texts on the panels.
    void typing(int panel, std::optional<board::Value> value, const QString& text);

    // Ctrl+N and Ctrl+Shift+N.
    void stepTurn(bool forward);
    // Ctrl+D: a waiting panel acts now; any other lets the acting panel wait. False when nothing happened.
    bool waitOrActNow(int panel);

    // Conditions (Ctrl+E), each change one step. A condition's turns count from the step of the turn it is given or
    // changed in; its id is the fight's own.
    int addCondition(int panel, Condition condition);
    bool changeCondition(int panel, int id, const Condition& changed);
    bool removeCondition(int panel, int id);
    // The texts of the conditions given on this board, the latest first, kept with its fights.
    const QStringList& usedConditions() const { return m_usedConditions; }
    // Ctrl+Z, Ctrl+Y: false when there was nothing to undo or redo.
    bool undo();
    bool redo();
    // The fight offered after a crash, accepted: one step.
    void restore(const Snapshot& snapshot);
    // Ctrl+R: the fight the fight file held when the board opened, back as one step; false when there is none or
    // it is the board as it stands.
    bool restoreLastFight();

    // The kept fight of a board that is deleted goes with it.
    static void forgetFight(const QString& boardFileName);

    FightKeeper& keeper() { return *m_keeper; }

    // What a step of the turn brought, for the window to show for a moment: the acting panel with its running
    // conditions, the conditions that ran out, and the panels that still waited as the round ended.
    struct TurnNotice {
        int acting = -1;
        QList<std::pair<int, Condition>> ended; // panel and condition
        QList<int> stillWaiting;
        bool roundStarted = false;
    };

Q_SIGNALS:
    // A fight began on the board, or ended with it.
    void begun();
    void ended();
    // A step of the turn forward; the window shows notice for a moment.
    void turnPassed(const fight::FightController::TurnNotice& notice);
    // The panels were put back to a snapshot (undo, redo, a restore): the window shows them all, typing included.
    void panelsReplaced(const fight::Snapshot& snapshot);
    // The fight changed, by whatever step: the window marks the turn anew.
    void changed();
    // The fight cannot be kept; said once until a write succeeds again.
    void keepFailed(const storage::Message& problem);

private:
    struct Typing {
        int panel = -1;
        std::optional<board::Value> value;
        QString text;
    };

    // The board changed to after: one step to undo, kept in the fight file. The log takes lines (and, with
    // logPanels, those of the change of the panels, where the conditions of a combatant who left end), and an
    // acting panel emptied passes the turn on.
    void record(const Snapshot& after, const QList<LogEntry>& lines = {}, bool logPanels = true);
    // A step of the turn as one step to undo, with its lines in the log.
    void recordTurn(const TurnStep& step, LogEntry::Kind kind);
    // The log with the lines of what changed on the panels from before to after.
    static Log logged(const Snapshot& before, Snapshot& after, Log log);
    LogEntry entry(LogEntry::Kind kind, int panel) const;
    QString nameOf(int panel) const;
    void show(const Snapshot& snapshot);
    void touched();
    KeptFight keptNow() const;

    Snapshot m_fight;
    std::unique_ptr<History> m_history;
    std::unique_ptr<FightKeeper> m_keeper;
    // The fight the fight file held when the board opened: what Ctrl+R brings back.
    std::optional<KeptFight> m_lastFight;
    std::optional<Typing> m_typing;
    QStringList m_usedConditions;
    bool m_begun = false;
    bool m_changed = false; // since the board opened
};

} // namespace fight
