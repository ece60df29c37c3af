// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// Every text the program builds itself for a message or a window of its own, in English, as the translations
// look it up ("%1" and on are the places of its arguments). One home for them, so that the shipped translations
// can be held against the whole list. The fixed texts of the windows' design are not here: the translator takes
// those from the windows themselves.
namespace storage::texts {

// Files and folders
inline const QString CannotReadFile = QStringLiteral("Cannot read file \"%1\": %2");
inline const QString CannotWriteFile = QStringLiteral("Cannot write file \"%1\": %2");
inline const QString CannotCreateFolder = QStringLiteral("Cannot create folder \"%1\"");
inline const QString ItIsAFolder = QStringLiteral("it is a folder");
inline const QString NotARegularFile = QStringLiteral("it is not a regular file");
inline const QString LargerThanMiB = QStringLiteral("it is larger than %1 MiB");
inline const QString LargerThanBytes = QStringLiteral("it is larger than %1 bytes");
inline const QString KeptAside =
    QStringLiteral("The file \"%1\" was being changed by another program. It was left as that program wrote it, and "
                   "what this window holds was written to \"%2\".");
inline const QString KeptAsideTwice = QStringLiteral(
    "The file \"%1\" was being changed by other programs. It was left as one of them wrote it; what this window "
    "holds was written to \"%2\", and what another program wrote meanwhile to \"%3\".");
inline const QString NoBoardOpen = QStringLiteral("No board is open.");
inline const QString UnknownError = QStringLiteral("Unknown error");

// The bestiary
inline const QString BestiaryRefused =
    QStringLiteral("The bestiary \"%1\" was not read: \"CSV Filename\" must name a file directly in the folder csv.");
inline const QString CannotReadBestiary = QStringLiteral("Cannot read the bestiary file \"%1\": %2");

// The start window's keys, as a screen reader hears them
inline const QString BoardListKeys = QStringLiteral("Enter opens the board, Insert adds a board, Delete deletes it");
inline const QString NewBoardKey = QStringLiteral("Insert in the list of boards");
inline const QString DeleteBoardKey = QStringLiteral("Delete in the list of boards");

// The download's progress window
inline const QString DownloadTitle = QStringLiteral("Download");
inline const QString BytesReceived = QStringLiteral("%1 bytes received");
inline const QString NoDownloadModule =
    QStringLiteral("The download cannot start: its program file \"%1\" is missing or cannot be loaded. Installing "
                   "Vitrack again brings it back.");

// The fight kept beside a board
inline const QString FightFileUnreadable = QStringLiteral("The kept fight \"%1\" cannot be read: %2");
inline const QString NotAFightFile = QStringLiteral("it holds no fight of Vitrack");
inline const QString DamagedFightFile = QStringLiteral("it is damaged");
inline const QString FightNotKept = QStringLiteral("The fight cannot be kept: %1");
inline const QString RestoreTitle = QStringLiteral("Restore the fight");
inline const QString RestoreQuestion =
    QStringLiteral("The board was not closed the last time it was open.\nRestore the fight of %1?");

// Whose turn it is
inline const QString RoundMark = QStringLiteral("R%1");
inline const QString CurrentTurn = QStringLiteral("Current turn, round %1");
inline const QString NextTurn = QStringLiteral("Acts next");

// The fight's log, a line per change ("%1" the combatant as named then)
inline const QString LogDamage = QStringLiteral("%1: %2 → %3 (%4 damage)");
inline const QString LogHealing = QStringLiteral("%1: %2 → %3 (%4 healed)");
inline const QString LogHitPoints = QStringLiteral("%1: hit points %2 → %3");
inline const QString LogValue = QStringLiteral("%1: %2 %3 → %4");
inline const QString LogJoins = QStringLiteral("%1 joins the fight");
inline const QString LogRenamed = QStringLiteral("%1 is now called %2");
inline const QString LogTakesThePlace = QStringLiteral("%1 takes the place of %2");
inline const QString LogLeaves = QStringLiteral("%1 leaves the fight");
inline const QString LogGivenUntilRemoved = QStringLiteral("%1: %2, until removed");
inline const QString LogGivenOneTurnToStart = QStringLiteral("%1: %2, until the start of the next turn of %3");
inline const QString LogGivenOneTurnToEnd = QStringLiteral("%1: %2, until the end of the next turn of %3");
inline const QString LogGivenTurnsToStart = QStringLiteral("%1: %2, for %3 turns of %4, to the start of the last");
inline const QString LogGivenTurnsToEnd = QStringLiteral("%1: %2, for %3 turns of %4, to the end of the last");
inline const QString LogConditionChanged = QStringLiteral("%1: %2 changed to %3");
inline const QString LogConditionRemoved = QStringLiteral("%1: %2 removed");
inline const QString LogConditionEnded = QStringLiteral("%1: %2 ended");
inline const QString LogConditionLeft = QStringLiteral("%1: %2 ended, as %3 left the fight");
inline const QString LogTurn = QStringLiteral("Turn: %1");
inline const QString LogTurnBack = QStringLiteral("Back to: %1");
inline const QString LogWaits = QStringLiteral("%1 waits");
inline const QString LogActsNow = QStringLiteral("%1 acts now");
inline const QString LogStillWaiting = QStringLiteral("Still waiting as the round ends: %1");
inline const QString LogRound = QStringLiteral("Round %1");
inline const QString LogBeforeTheFirstRound = QStringLiteral("Before the first round");
inline const QString LogDamageSeveral = QStringLiteral("%1 damage: %2");
inline const QString LogHealingSeveral = QStringLiteral("%1 healed: %2");
inline const QString LogHit = QStringLiteral("%1 %2 → %3");
inline const QString LogHitHalved = QStringLiteral("%1 %2 → %3 (half)");

// Many of one kind: copies, filling several panels, selecting, damage and healing to several
inline const QString CopyOf = QStringLiteral("Copy %1");
inline const QString Selected = QStringLiteral("Selected");
inline const QString FillTitle = QStringLiteral("Several of one kind");
inline const QString FillPrompt = QStringLiteral("How many %1, this one counted?");
inline const QString FillTooFew = QStringLiteral("%1 of %2 %3 came in: no more panels of their kind are empty.");
inline const QString DamageTitle = QStringLiteral("Damage and healing");
inline const QString DamageAmount = QStringLiteral("Amount (-17, +5, 12+4)");
inline const QString DamageHalf = QStringLiteral("half");
inline const QString DamageHalfOf = QStringLiteral("Half for %1 (a save)");
inline const QString DamagePreviewOf = QStringLiteral("%1: hit points after: %2");
inline const QString DamageApply = QStringLiteral("Apply");
inline const QString DamageCancel = QStringLiteral("Cancel");
inline const QString KeySpace = QStringLiteral("Space");
inline const QString KeyReturn = QStringLiteral("Return");
inline const QString KeyClick = QStringLiteral("Click");

// Conditions, who has acted and who waits, on the board and for screen readers
inline const QString ConditionTurnsLeft = QStringLiteral("%1, %2 turns left");
inline const QString ConditionOneTurnLeft = QStringLiteral("%1, 1 turn left");
inline const QString ConditionTurnsOfLeft = QStringLiteral("%1, %2 turns of %3 left");
inline const QString ConditionOneTurnOfLeft = QStringLiteral("%1, 1 turn of %2 left");
inline const QString ConditionsOf = QStringLiteral("Conditions: %1");
inline const QString Conditions = QStringLiteral("Conditions");
inline const QString HasActed = QStringLiteral("Has acted this round");
inline const QString Waits = QStringLiteral("Waits, %1 in line");
inline const QString NoticeEnded = QStringLiteral("Ended: %1 (%2)");

// The conditions window (Ctrl+E)
inline const QString ConditionsTitle = QStringLiteral("Conditions of %1");
inline const QString ConditionsGiven = QStringLiteral("Conditions given");
inline const QString Condition = QStringLiteral("Condition");
inline const QString UntilRemoved = QStringLiteral("Until removed");
inline const QString ForTurns = QStringLiteral("For");
inline const QString TurnsCount = QStringLiteral("Number of turns");
inline const QString TurnsOf = QStringLiteral("turns of");
inline const QString EachOwnTurns = QStringLiteral("each one's own");
inline const QString EndsAtStart = QStringLiteral("ending at the start of the turn");
inline const QString EndsAtEnd = QStringLiteral("ending at the end of the turn");
inline const QString AddCondition = QStringLiteral("Add");
inline const QString ChangeCondition = QStringLiteral("Change");
inline const QString RemoveCondition = QStringLiteral("Remove");
// The conditions offered before any was given on a board, "|" between them
inline const QString DefaultConditions =
    QStringLiteral("Poisoned|Stunned|Blinded|Prone|Blessed|Frightened|Paralysed|Burning|Invisible");

// The fight's overview (Ctrl+O)
inline const QString OverviewTitle = QStringLiteral("Fight overview");
inline const QString TurnOrderName = QStringLiteral("Turn order");
inline const QString ColumnCombatant = QStringLiteral("Combatant");
inline const QString ColumnHitPoints = QStringLiteral("HP");
inline const QString ColumnState = QStringLiteral("State");
inline const QString StateActing = QStringLiteral("acting");
inline const QString StateActed = QStringLiteral("has acted");
inline const QString StateWaiting = QStringLiteral("waits");
inline const QString StateNext = QStringLiteral("acts next");
inline const QString LogName = QStringLiteral("Log of the fight");
inline const QString ExportLog = QStringLiteral("Export…");
inline const QString ExportTitle = QStringLiteral("Export the log");
inline const QString ExportHeading = QStringLiteral("Fight on %1, %2");

// The help window (F1): its title, the keys and what they do
inline const QString HelpTitle = QStringLiteral("Keys of the board");
inline const QString HelpClose = QStringLiteral("Close");
// The modifiers of the keys as the help window names them; the keys themselves read as their caps.
inline const QString KeyControl = QStringLiteral("Ctrl");
inline const QString KeyShift = QStringLiteral("Shift");
inline const QString KeyAlt = QStringLiteral("Alt");
// What the keys do
inline const QString DoesSetup = QStringLiteral("Colours and bestiary download");
inline const QString DoesChangeBoard = QStringLiteral("Save and change boards");
inline const QString DoesUndo = QStringLiteral("Undo the last change");
inline const QString DoesRedo = QStringLiteral("Redo the change undone last");
inline const QString DoesRestore = QStringLiteral("Bring back the last fight of this board");
inline const QString DoesNextTurn = QStringLiteral("The turn passes to the next combatant");
inline const QString DoesPreviousTurn = QStringLiteral("The turn goes back to the one before");
inline const QString DoesHelp = QStringLiteral("This list of keys");
inline const QString DoesConditions =
    QStringLiteral("Conditions of the combatant with the focus, or of the acting one");
inline const QString DoesWait = QStringLiteral("The acting combatant waits; a waiting one with the focus acts now");
inline const QString DoesOverview = QStringLiteral("The fight's overview and log, beside the board");
inline const QString DoesSelect = QStringLiteral("Selects the combatant with the focus, or unselects it");
inline const QString DoesSelectByClick = QStringLiteral("Selects the combatant clicked, or unselects it");
inline const QString DoesClearSelection = QStringLiteral("Unselects every combatant");
inline const QString DoesDamage =
    QStringLiteral("Damage or healing for the selected combatants, or the one with the focus");
inline const QString DoesFillSeveral =
    QStringLiteral("In a creature box: the creature into several empty panels of its kind (or type \"3 Ork\")");

// Every text above, and the descriptions of the system's errors that the translations carry.
QList<QString> all();

// The system errors (errno values) whose descriptions the shipped translations carry; others show in English.
QList<int> translatedSystemErrors();

} // namespace storage::texts
