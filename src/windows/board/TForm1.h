// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/bestiary/BestiaryLoad.h"
#include "model/bestiary/CreatureList.h"
#include "model/board/AccessibleNames.h"
#include "model/board/BoardLayout.h"
#include "model/board/TCharacter.h"
#include "model/fight/FightController.h"
#include "model/fight/Snapshot.h"
#include "storage/IniFile.h"
#include "ui/ControlIndex.h"
#include "windows/board/ConditionDialog.h"
#include "windows/board/HelpWindow.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <QHash>
#include <QPointer>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class BoardActions;
class PanelBadge;
class CreatureNames;
class TurnMark;
class QAction;
class QComboBox;
class QLineEdit;
// What the board window needs of the other windows; the application fills it in.
struct BoardWindowContext {
    std::function<void()> runSetup;         // Ctrl+S: the setup window, modal
    std::function<void()> showStartWindow;  // Ctrl+I: back to the list of boards
    std::function<void()> closeStartWindow; // closing the board ends the program
    // The question that offers to close without saving when the board cannot be saved, in the interface language.
    std::function<QString()> closeWithoutSavingQuestion;
    // The bestiary for these settings when it was read ahead and is still true to its file.
    std::function<std::optional<board::BestiaryLoad>(const board::BestiarySettings&)> preloadedBestiary;
    // The board file (a path) as read ahead, when the file still holds what was read; nullopt otherwise.
    std::function<std::optional<storage::IniFile>(const QString&)> preloadedBoardFile;
    // Ctrl+O: the fight's overview beside the board, opened or closed.
    std::function<void()> toggleOverview;
};

// The board window: the 24 combatant panels of one board. Row 1 holds the players, row 2 the NPCs, rows 3 and
// 4 the monsters. Handlers reach a panel's controls by names built from prefix, row and column.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // The window is built at once, or in steps for a program that builds it while another window is up and must
    // keep answering: then buildStep() builds a little more (one panel, or part of the rest), each step well
    // under a frame, until it returns true. Only a window whose building has ended may be used or shown.
    enum class Building { AtOnce, InSteps };
    explicit TForm1(QWidget* parent = nullptr, Building building = Building::AtOnce);
    ~TForm1() override;
    bool buildStep();

    // What the board window needs of the other windows, set once by the program.
    void setContext(BoardWindowContext context);

    // The board file name ("Goblins.ini", no folder) that the start window sets before showing the board.
    QString boardFileName;

    // The creatures of the bestiary read last, each list sorted: the NPCs offered in row 2, the monsters in rows
    // 3 and 4. Item i + 1 of a creature box shows entry i; item 0 is the blank entry.
    board::CreatureList NPC_LIST;
    board::CreatureList MONSTER_LIST;

    // The open board file: opened when the window is shown, released by FormClose or the start window.
    storage::IniFile* openBoardFile();
    void releaseBoardFile();

    // Finds a control of this window by name, ignoring the case of a-z.
    QWidget* findControl(QStringView name) const { return m_controls.find(name); }
    template <typename T> T* findControl(QStringView name) const { return m_controls.find<T>(name); }

    void LOAD_PRESETS();
    // LOAD_PRESETS for a bestiary that was just downloaded: a bestiary that cannot be read is an error of the
    // caller's (thrown) rather than a message of its own.
    void activateDownloadedBestiary();
    void LOAD_COLORS();
    void LOAD_PANELS();
    void SAVE_PANELS();

    void FormCreate();
    void FormShow();
    // Saves the board and ends the program; false when the board could not be saved and the user keeps the
    // window open.
    bool FormClose();
    // Runs for every key pressed while this window is active, before the focused control gets the key.
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // The hit-point arrows, one pair of handlers per row; the column is the pressed arrow's Tag.
    void Arrow1MouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void Arrow2MouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void Arrow13MouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void Arrow10MouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void Arrow7MouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void Arrow8MouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void Arrow11MouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void Arrow12MouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);

    // A creature choice box received the focus.
    void ComboBox_1_1Enter(QComboBox* sender);
    // An entry was chosen in a creature choice box (all 18 boxes).
    void ComboBox_3_1Change(QComboBox* sender);

    // True when the last showing opened and loaded the board without an error.
    bool boardLoaded() const { return m_boardLoaded; }

    // The fight on the board beyond what the board file keeps: every change of a panel is kept in the board's fight
    // file and can be undone and redone while the board is open. The controller holds it; the window shows it and
    // hands it what the user does (TForm1Fight.cpp).
    fight::FightController& fightController() { return *m_controller; }
    // The panels as last changed (an arrow, a pick, a field left or Enter pressed in it); typing in progress is
    // not part of it yet.
    const fight::Snapshot& fight() const { return m_controller->fight(); }
    // The board's keys beyond Ctrl+S and Ctrl+I, each an action; the help window lists them all.
    BoardActions& actions() { return *m_actions; }
    // F1: the window that lists the board's keys.
    void showKeysHelp();
    HelpWindow* keysHelp() const { return m_help; }
    // Ctrl+E: the conditions of the combatant with the focus, or of the acting one.
    void showConditions();
    ConditionDialog* conditionDialog() const { return m_conditions; }
    // The panel (0 to 23) whose control has the focus; -1 when none has.
    int focusedPanel() const;
    // Puts the focus into a panel's name field or creature box, the board in front.
    void focusPanel(int panel);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class HitPointStep { Down, Up };

    void createPanel(int row, int column);
    // What follows the panels: the index of controls, the names for screen readers, the boxes' lists, the fight.
    void finishControls();
    void finishBuilding();
    // Names every control of the panels for screen readers, in the language on the window.
    void nameControlsForScreenReaders();
    // Names a panel's name field or creature box, with the turn when the panel holds it.
    void describeNameControl(int row, int column);
    static board::WordLookup accessibleWord();
    void stepHitPoints(const QObject* arrow, int row, HitPointStep step);
    void keepOnScreen();
    // Moves the window so that the frame a window manager drew round it stays on the screen, once it is known.
    void keepFrameOnScreen();
    void alignPanelsToReference();
    void whitenNameFields();
    void readBestiary();
    void resetCreatureBoxes();
    void fillCreatureBoxes();
    void selectBlankCreatures();
    void reportBestiaryProblem(const storage::Message& text);
    // A panel's value field, from the table filled as the panels are built: the board finds its value fields
    // there rather than by their names (a pick fills seven at once).
    QLineEdit* valueField(board::Value value, int row, int column) const;
    QLineEdit*& valueFieldSlot(board::Value value, int row, int column);
    // The error box's text when the board cannot be saved on closing: the error and the question whether to
    // close without saving.
    QString closeWithoutSavingText(const std::exception& error) const;
    // The open board file; an error when no board is open.
    storage::IniFile& boardFile();

    // Where a value or name field sits: its panel and which of its values it holds (Name for a name field).
    struct FieldPlace {
        int row = 0;
        int column = 0;
        std::optional<board::Value> value; // nullopt: a player's name field
    };
    void watchField(QLineEdit* field, FieldPlace place);
    // The panels as the window shows them, and the other way round.
    fight::Snapshot readPanels() const;
    fight::Panel readPanel(int row, int column) const;
    void showPanels(const fight::Snapshot& snapshot);
    void showCreature(QComboBox* box, const fight::Panel& panel);
    // A panel as the user left it (a creature picked): one step of the fight.
    void recordPanel(int row, int column);
    // A field's typing finished (left, Enter): one step of the fight.
    void commitField(QLineEdit* field);
    // Finishes the typing in the field with the focus, as leaving it would.
    void commitTyping();
    // Whether the focus is in a field whose text is typing not yet finished.
    bool holdsUnfinishedTyping() const;
    // Whether the focused field keeps a key of an action for itself: undo and redo of its own typing first.
    bool fieldKeepsKey(const QAction* action) const;
    void createActions();
    void beginFight();
    void endFight();
    void offerCrashedFight(const fight::KeptFight& crashed);
    void reportFightProblem(const storage::Message& text);
    // Marks whose turn it is and who acts next, who has acted and who waits, and the conditions, on the board and
    // for screen readers.
    void showTurn();
    // What a step of the turn brought, shown for a moment by the acting panel.
    static constexpr int NoticeMilliseconds = 3000;
    void showTurnNotice(const fight::FightController::TurnNotice& notice);
    // What a screen reader and the tooltip say of a panel beyond its name: its turn, conditions, acted or waiting.
    QString fightDescription(int panel) const;
    // The panel's colours as the board's scheme gives them, and quieter for one that has acted this round.
    void showActed();

    BoardWindowContext m_context;
    int m_buildSteps = 0; // taken so far

    std::optional<storage::IniFile> m_boardFile;
    bool m_boardLoaded = false;
    bool m_throwBestiaryProblems = false;
    ui::ControlIndex m_controls;
    // The creature names as the boxes offer them, blank entry first: one list for the six NPC boxes, one for
    // the twelve monster boxes.
    CreatureNames* m_npcNames = nullptr;
    CreatureNames* m_monsterNames = nullptr;
    std::array<QLineEdit*, board::RowCount * board::ColumnCount * board::AllValues.size()> m_valueFields{};

    // The fight, and the window's own part of it: where each field shows a panel's text.
    fight::FightController* m_controller = nullptr;
    BoardActions* m_actions = nullptr;
    QHash<const QLineEdit*, FieldPlace> m_fieldPlaces;
    QPointer<HelpWindow> m_help;
    QPointer<ConditionDialog> m_conditions;
    std::array<PanelBadge*, board::RowCount * board::ColumnCount> m_conditionBadges{};
    std::array<PanelBadge*, board::RowCount * board::ColumnCount> m_waitingBadges{};
    std::array<QColor, board::RowCount * board::ColumnCount> m_schemeColours{};
    quint32 m_shownActed = 0; // the panels shown quieter
    TurnMark* m_actingMark = nullptr;
    TurnMark* m_nextMark = nullptr;
    int m_describedTurn = -1;      // the panel whose name control tells a screen reader of the turn
    bool m_framePending = false;   // shown, but its frame not yet looked at
    bool m_watchingWindow = false; // its window-system window is watched for being on the screen
};
