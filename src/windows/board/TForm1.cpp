// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/board/TForm1.h"

#include "model/board/AccessibleNames.h"
#include "model/board/BoardLayout.h"
#include "model/board/BoardName.h"
#include "model/board/FieldText.h"
#include "storage/Errors.h"
#include "storage/FileNames.h"
#include "storage/Keys.h"
#include "storage/Message.h"
#include "storage/MessageTexts.h"
#include "storage/Paths.h"
#include "storage/SettingsFile.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Errors.h"
#include "ui/KeyPreview.h"
#include "ui/PictureBox.h"
#include "ui/Tag.h"
#include "ui/Translator.h"
#include "ui/TypedInputFilter.h"
#include "windows/board/ArrowButton.h"
#include "windows/board/BoardActions.h"
#include "windows/board/ColorSchemeApplier.h"
#include "windows/board/CreatureBox.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>

#include <array>
#include <limits>
#include <utility>

using board::Value;

namespace {

using ArrowHandler = void (TForm1::*)(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, QPoint);

// The arrows of a row are bound to that row's pair of handlers.
struct RowArrowHandlers {
    ArrowHandler down;
    ArrowHandler up;
};
const std::array<RowArrowHandlers, board::RowCount> kArrowHandlers = {{
    {&TForm1::Arrow1MouseDown, &TForm1::Arrow2MouseDown},
    {&TForm1::Arrow13MouseDown, &TForm1::Arrow10MouseDown},
    {&TForm1::Arrow7MouseDown, &TForm1::Arrow8MouseDown},
    {&TForm1::Arrow11MouseDown, &TForm1::Arrow12MouseDown},
}};

// Where a face is missing, the next one of the list stands in.
QFont designFont(const QStringList& families, int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont narrowBoldFont()
{
    return designFont({QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow")}, 12, true);
}

QFont hitPointsFont()
{
    return designFont({QStringLiteral("Consolas"), QStringLiteral("Inconsolata"), QStringLiteral("DejaVu Sans Mono")},
                      13, false);
}

QFont sansFont(int pixelSize)
{
    return designFont({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")}, pixelSize, false);
}

void setBackground(QWidget* control, const QColor& color)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

void setTextColors(QWidget* control, const QColor& text, const QColor& base)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    control->setPalette(palette);
}

// "Vitrack", the board's name and the two keyboard commands, spaced apart as the title bar shows them.
QString boardCaption(const QString& boardFileName)
{
    const QString boardName = storage::readableFileName(board::boardNameOfFile(boardFileName));
    return QStringLiteral("Vitrack") + QString(9, u' ') + boardName + QString(11, u' ') +
           QStringLiteral("[STRG]-S Color Setup") + QString(10, u' ') + QStringLiteral("[STRG]-I change INI");
}

} // namespace

TForm1::TForm1(QWidget* parent, Building building) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    // A title bar whose only button is the close button (some platforms put it in the system menu).
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint);
    setFixedSize(board::ClientSize);
    // The caption is built from the board's name each time the board is shown, never translated.
    ui::Translator::keepUntranslated(this, QStringLiteral("Caption"));
    setBackground(this, Qt::white);
    createActions();
    if (building == Building::AtOnce)
        while (!buildStep()) {
        }
}

namespace {

constexpr int PanelCount = board::RowCount * board::ColumnCount;

} // namespace

bool TForm1::buildStep()
{
    // The panels one by one (a few milliseconds each), then the rest in two steps.
    const int step = m_buildSteps++;
    if (step < PanelCount)
        createPanel(step / board::ColumnCount + 1, step % board::ColumnCount + 1);
    else if (step == PanelCount)
        finishControls();
    else if (step == PanelCount + 1)
        finishBuilding();
    return step >= PanelCount + 1;
}

void TForm1::finishControls()
{
    m_controls.rebuild(this);
    nameControlsForScreenReaders();
}

void TForm1::finishBuilding()
{
    // The creature boxes get their lists, colour and font now, while the user is still choosing a board, so that
    // opening one only has to empty them.
    resetCreatureBoxes();
    // Ctrl+S and Ctrl+I work wherever the focus is, and so do the board's other keys, its actions.
    new KeyPreview(this, [this](const QKeyEvent& event) {
        const int key = event.key();
        const Qt::KeyboardModifiers modifiers = event.modifiers();
        ui::guarded(this, [this, key, modifiers] { FormKeyDown(key, modifiers); });
        QAction* action = m_actions->actionFor(event);
        if (!action || !action->isEnabled() || !isVisible() || fieldKeepsKey(action))
            return false;
        action->trigger();
        return true;
    });
    FormCreate();
}

void TForm1::FormCreate()
{
    // Created invisible: the start window shows the board when the user opens one.
    hide();
}

TForm1::~TForm1()
{
    // The base class closes the window and hands the focus away after this body: a field that finishes its
    // editing then must no longer reach this half-gone window.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

void TForm1::createPanel(int row, int column)
{
    const bool reference = row == 1 && column == 1;
    const QColor color = board::colorFromValue(board::defaultBackground(board::kindOfRow(row)));

    auto* panel = new QFrame(this);
    panel->setObjectName(board::panelName(row, column));
    panel->setFrameShape(QFrame::NoFrame);
    panel->setGeometry(board::panelGeometry(row, column));
    setBackground(panel, color);
    // Creature selection reads the row from the panel; the player row needs none.
    ui::setTag(panel, row == board::PlayerRow ? 0 : row);

    if (row == board::PlayerRow) {
        auto* name = new QLineEdit(panel);
        name->setObjectName(board::nameFieldName(column));
        name->setGeometry(board::NameFieldGeometry);
        name->setFont(narrowBoldFont());
        name->setAlignment(Qt::AlignCenter);
        setTextColors(name, Qt::black, Qt::white);
        // Qt would cut a loaded name beyond 32,767 characters, and the save would lose the rest; what can be
        // typed is limited by the filter below.
        name->setMaxLength(std::numeric_limits<int>::max());
        TypedInputFilter::limitLength(name, board::NameMaxLength);
        TypedInputFilter::singleLine(name);
        watchField(name, FieldPlace{row, column, std::nullopt});
    } else {
        auto* box = new CreatureBox(panel);
        box->setObjectName(board::creatureBoxName(row, column));
        box->setGeometry(board::CreatureBoxGeometry);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMaxVisibleItems(board::CreatureBoxVisibleItems);
        box->setFont(sansFont(11));
        TypedInputFilter::singleLine(box->lineEdit());
        setTextColors(box, Qt::black, Qt::white);
        ui::setTag(box, column);
        box->installEventFilter(this);
        ui::connectGuarded(box, &QComboBox::activated, this, [this, box, row, column] {
            ComboBox_3_1Change(box);
            recordPanel(row, column);
        });
    }

    const RowArrowHandlers handlers = kArrowHandlers[row - 1];
    const auto makeArrow = [this, panel, row, column](board::Direction direction, ArrowHandler handler) {
        auto* arrow = new ArrowButton(direction, panel);
        arrow->setObjectName(board::arrowName(direction, row, column));
        arrow->setGeometry(direction == board::Direction::Down ? board::DownArrowGeometry : board::UpArrowGeometry);
        ui::setTag(arrow, column);
        ui::connectGuarded(
            arrow, &ArrowButton::mouseDown, this,
            [this, arrow, handler](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position) {
                (this->*handler)(arrow, button, modifiers, position);
            });
    };
    makeArrow(board::Direction::Down, handlers.down);

    auto* hitPoints = new QLineEdit(panel);
    hitPoints->setObjectName(board::valueFieldName(Value::HP, row, column));
    valueFieldSlot(Value::HP, row, column) = hitPoints;
    hitPoints->setGeometry(board::HitPointsGeometry);
    hitPoints->setFont(hitPointsFont());
    hitPoints->setAlignment(Qt::AlignCenter);
    setTextColors(hitPoints, Qt::black, Qt::white);
    TypedInputFilter::singleLine(hitPoints);
    watchField(hitPoints, FieldPlace{row, column, Value::HP});

    makeArrow(board::Direction::Up, handlers.up);

    // Icons first, so that the values lie above them.
    for (const board::IconSlot& slot : board::IconSlots) {
        auto* icon = new ui::PictureBox(panel);
        icon->setObjectName(board::iconName(slot.icon, row, column));
        icon->setGeometry(slot.iconBox);
        icon->setScaling(slot.stretch ? ui::PictureBox::Scaling::Stretch : ui::PictureBox::Scaling::KeepProportions);
        // Only the reference panel carries pictures; the others copy them when a board is loaded.
        if (reference)
            icon->loadPicture(QString::fromLatin1(slot.picture));
    }
    for (const board::IconSlot& slot : board::IconSlots) {
        auto* field = new QLineEdit(panel);
        field->setObjectName(board::valueFieldName(slot.value, row, column));
        valueFieldSlot(slot.value, row, column) = field;
        field->setGeometry(reference ? slot.referenceField : slot.field);
        // Without a frame and in the panel's colour the value reads as printed on the panel.
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setCursor(Qt::PointingHandCursor);
        field->setFont(sansFont(13));
        setBackground(field, color);
        setTextColors(field, Qt::black, color);
        field->raise();
        TypedInputFilter::singleLine(field);
        if (reference && slot.value == Value::PA)
            TypedInputFilter::digitsOnly(field);
        watchField(field, FieldPlace{row, column, slot.value});
    }
}

void TForm1::changeEvent(QEvent* event)
{
    // The translator has put a language on the window; the names and the round's mark follow it.
    if (event->type() == QEvent::LanguageChange) {
        m_actions->translate();
        nameControlsForScreenReaders();
        if (m_actingMark)
            showTurn();
    }
    QWidget::changeEvent(event);
}

namespace {

// Gives control what a screen reader says of it; these are the window's own texts, so the translator keeps off.
void nameForScreenReaders(QWidget* control, const QString& name, const QString& description = QString())
{
    ui::Translator::keepUntranslated(control, QStringLiteral("AccessibleName"));
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
}

} // namespace

void TForm1::nameControlsForScreenReaders()
{
    using board::PanelControl;
    for (int row = 1; row <= board::RowCount; ++row) {
        for (int column = 1; column <= board::ColumnCount; ++column) {
            describeNameControl(row, column);
            for (const auto& [direction, control] : {std::pair{board::Direction::Down, PanelControl::DownArrow},
                                                     std::pair{board::Direction::Up, PanelControl::UpArrow}})
                nameForScreenReaders(findControl(board::arrowName(direction, row, column)),
                                     board::accessibleName(control, row, column, accessibleWord()),
                                     board::accessibleDescription(control, accessibleWord()));
            for (const Value value : board::AllValues)
                nameForScreenReaders(valueField(value, row, column),
                                     board::accessibleName(value, row, column, accessibleWord()));
        }
    }
}

board::WordLookup TForm1::accessibleWord()
{
    return [](const QString& designWord) { return ui::Translator::text(board::accessibleWordsContext(), designWord); };
}

void TForm1::describeNameControl(int row, int column)
{
    using board::PanelControl;
    // The panel says whose turn it is, its conditions, and whether it has acted or waits, after what its name
    // control is.
    const QString turn = fightDescription(fight::Snapshot::indexOf(row, column));
    const auto withTurn = [&turn](const QString& description) {
        if (turn.isEmpty())
            return description;
        return description.isEmpty() ? turn : description + QStringLiteral(". ") + turn;
    };
    if (row == board::PlayerRow) {
        nameForScreenReaders(findControl(board::nameFieldName(column)),
                             board::accessibleName(PanelControl::NameField, row, column, accessibleWord()),
                             withTurn(QString()));
        return;
    }
    auto* box = findControl<QComboBox>(board::creatureBoxName(row, column));
    const QString name = board::accessibleName(PanelControl::CreatureBox, row, column, accessibleWord());
    // Qt on Linux gives a screen reader a combo box's text as its name, so the description says whose box it is too.
    const QString description = withTurn(name + QStringLiteral(". ") +
                                         board::accessibleDescription(PanelControl::CreatureBox, accessibleWord()));
    nameForScreenReaders(box, name, description);
    // The focus goes to the box's text field, which a screen reader names on its own.
    nameForScreenReaders(box->lineEdit(), name, description);
}

void TForm1::setContext(BoardWindowContext context)
{
    m_context = std::move(context);
}

storage::IniFile* TForm1::openBoardFile()
{
    return m_boardFile ? &*m_boardFile : nullptr;
}

namespace {

// Where a value field sits in TForm1's table of value fields.
std::size_t valueFieldIndex(Value value, int row, int column)
{
    return (std::size_t(row - 1) * board::ColumnCount + std::size_t(column - 1)) * board::AllValues.size() +
           std::size_t(value);
}

bool isPanel(int row, int column)
{
    return row >= 1 && row <= board::RowCount && column >= 1 && column <= board::ColumnCount;
}

} // namespace

QLineEdit*& TForm1::valueFieldSlot(Value value, int row, int column)
{
    return m_valueFields.at(valueFieldIndex(value, row, column));
}

QLineEdit* TForm1::valueField(Value value, int row, int column) const
{
    return isPanel(row, column) ? m_valueFields.at(valueFieldIndex(value, row, column)) : nullptr;
}

void TForm1::releaseBoardFile()
{
    m_boardFile.reset();
}

storage::IniFile& TForm1::boardFile()
{
    if (!m_boardFile)
        throw storage::Error(storage::Message(storage::texts::NoBoardOpen));
    return *m_boardFile;
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QWindow* window = windowHandle(); window && !m_watchingWindow) {
        window->installEventFilter(this);
        m_watchingWindow = true;
    }
    if (!event->spontaneous())
        m_boardLoaded = ui::guarded(this, [this] { FormShow(); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A board that could not be saved keeps its window open, so nothing typed into it is lost, unless the user
    // chose to close without saving.
    bool closing = false;
    ui::guarded(this, [this, &closing] { closing = FormClose(); });
    if (closing)
        event->accept();
    else
        event->ignore();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // On the window's own window-system window: once it is on the screen its frame is known.
    if (watched == windowHandle()) {
        if (event->type() == QEvent::Expose || event->type() == QEvent::Move)
            ui::guarded(this, [this] { keepFrameOnScreen(); });
        return QWidget::eventFilter(watched, event);
    }
    // Otherwise installed on the creature boxes only.
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QComboBox*>(watched))
            ui::guarded(this, [this, box] { ComboBox_1_1Enter(box); });
    return QWidget::eventFilter(watched, event);
}

void TForm1::FormShow()
{
    // 1. The board file, read whole; a missing file is an empty board, created by the first save. The read ahead
    // has parsed it already when it still holds the same bytes.
    const QString path = storage::boardFilePath(boardFileName);
    m_boardFile.reset();
    if (m_context.preloadedBoardFile)
        m_boardFile = m_context.preloadedBoardFile(path);
    if (!m_boardFile)
        m_boardFile.emplace(path);
    // 2.
    setWindowTitle(boardCaption(boardFileName));
    // 3.
    keepOnScreen();
    // 4-6. Bestiary and creature boxes, colours, then the player panels.
    LOAD_PRESETS();
    LOAD_COLORS();
    LOAD_PANELS();
    // The fight starts from the board as loaded; a fight that a crash cut short is offered back.
    beginFight();
}

void TForm1::keepOnScreen()
{
    // With several monitors a place off the first one may be on another, so it is left alone.
    const ui::Screens& screens = ui::Screens::current();
    if (screens.monitorCount() != 1)
        return;
    // pos(), not x() and y(): until the window system has placed a new window, only pos() gives the edges that
    // the start window set.
    const QPoint placed = pos();
    const QPoint kept = ui::keptOnScreen(placed, screens.primaryScreenSize());
    if (kept != placed)
        move(kept);
    // A window manager may still put the client area where the edges were meant for its frame, so the frame is
    // looked at again once the window is on the screen.
    m_framePending = true;
}

void TForm1::keepFrameOnScreen()
{
    const ui::Screens& screens = ui::Screens::current();
    const QWindow* window = windowHandle();
    if (!m_framePending || !window || !window->isExposed() || screens.monitorCount() != 1)
        return;
    const QMargins frame = window->frameMargins();
    // Without a frame (no window manager, or none drawn yet) the edges are the client area's, kept already.
    if (frame.isNull())
        return;
    m_framePending = false;
    if (const std::optional<QPoint> kept =
            ui::frameKeptOnScreen(geometry().topLeft(), frame, screens.primaryScreenSize()))
        move(*kept);
}

bool TForm1::FormClose()
{
    if (m_boardFile) {
        try {
            commitTyping();
            SAVE_PANELS();
            m_boardFile->flush();
        } catch (const std::exception& error) {
            // A board that can never be saved (a full disk, a folder in its place) must not trap the user: the
            // error box offers to leave without saving; No keeps the window open with everything typed.
            ui::setNormalCursor();
            if (!ui::Dialogs::current().errorQuestion(this, closeWithoutSavingText(error)))
                return false;
        }
        // Kept either way: closing without saving the board never loses the fight.
        endFight();
        releaseBoardFile();
    }
    if (m_context.closeStartWindow)
        m_context.closeStartWindow();
    return true;
}

QString TForm1::closeWithoutSavingText(const std::exception& error) const
{
    // The question follows the interface language like the program's other questions.
    const QString question = m_context.closeWithoutSavingQuestion
                                 ? m_context.closeWithoutSavingQuestion()
                                 : QStringLiteral("Der Eintrag konnte nicht gespeichert werden. "
                                                  "Ohne Speichern schließen?");
    return ui::errorText(error) + QStringLiteral("\n\n") + question;
}

void TForm1::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    if (control && key == Qt::Key_S && m_context.runSetup) {
        m_context.runSetup();
        // Whatever the setup window changed shows at once.
        LOAD_COLORS();
    }
    if (control && key == Qt::Key_I) {
        // Typing just finished counts, hit-point arithmetic included.
        commitTyping();
        SAVE_PANELS();
        endFight();
        if (m_context.showStartWindow)
            m_context.showStartWindow();
        hide();
    }
}

void TForm1::Arrow1MouseDown(QObject* sender, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)
{
    stepHitPoints(sender, 1, HitPointStep::Down);
}

void TForm1::Arrow2MouseDown(QObject* sender, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)
{
    stepHitPoints(sender, 1, HitPointStep::Up);
}

void TForm1::Arrow13MouseDown(QObject* sender, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)
{
    stepHitPoints(sender, 2, HitPointStep::Down);
}

void TForm1::Arrow10MouseDown(QObject* sender, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)
{
    stepHitPoints(sender, 2, HitPointStep::Up);
}

void TForm1::Arrow7MouseDown(QObject* sender, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)
{
    stepHitPoints(sender, 3, HitPointStep::Down);
}

void TForm1::Arrow8MouseDown(QObject* sender, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)
{
    stepHitPoints(sender, 3, HitPointStep::Up);
}

void TForm1::Arrow11MouseDown(QObject* sender, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)
{
    stepHitPoints(sender, 4, HitPointStep::Down);
}

void TForm1::Arrow12MouseDown(QObject* sender, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)
{
    stepHitPoints(sender, 4, HitPointStep::Up);
}

void TForm1::stepHitPoints(const QObject* arrow, int row, HitPointStep step)
{
    QLineEdit* field = valueField(Value::HP, row, ui::tagOf(arrow));
    if (!field)
        return;
    // Typing not yet finished counts first, as Enter would finish it: "32-7" is 25 before the arrow steps it.
    commitTyping();
    const int value = board::fieldNumber(field->text());
    // Each arrow only moves the value towards and within the limits; a typed value outside them stays.
    if (step == HitPointStep::Down && value > board::MinHitPoints)
        field->setText(QString::number(value - 1));
    else if (step == HitPointStep::Up && value < board::MaxHitPoints)
        field->setText(QString::number(value + 1));
    else
        return;
    // One step of the fight: the hit points as the arrow left them.
    m_controller->stepHitPoints(fight::Snapshot::indexOf(row, ui::tagOf(arrow)), field->text());
}

void TForm1::ComboBox_1_1Enter(QComboBox* sender)
{
    // Typing then replaces the creature's name.
    if (QLineEdit* edit = sender->lineEdit())
        edit->selectAll();
}

void TForm1::alignPanelsToReference()
{
    for (int column = 1; column <= board::ColumnCount; ++column) {
        for (int row = 1; row <= board::RowCount; ++row) {
            for (const board::IconSlot& slot : board::IconSlots) {
                const QLineEdit* reference = valueField(slot.value, 1, 1);
                QLineEdit* field = valueField(slot.value, row, column);
                // Tops and heights stay as designed.
                field->setGeometry(reference->x(), field->y(), reference->width(), field->height());
            }
            for (const board::IconSlot& slot : board::IconSlots) {
                const auto* reference = findControl<ui::PictureBox>(board::iconName(slot.icon, 1, 1));
                findControl<ui::PictureBox>(board::iconName(slot.icon, row, column))->copyPictureFrom(*reference);
            }
        }
    }
}

void TForm1::whitenNameFields()
{
    for (int column = 1; column <= board::ColumnCount; ++column) {
        if (auto* name = findControl<QLineEdit>(board::nameFieldName(column))) {
            QPalette palette = name->palette();
            palette.setColor(QPalette::Base, Qt::white);
            name->setPalette(palette);
        }
    }
}

void TForm1::LOAD_COLORS()
{
    appearance::applyColorScheme([this](QStringView n) { return findControl(n); }, *m_boardFile);
    // Panels that have acted look quieter than the scheme's colours, which are kept for them.
    for (int panel = 0; panel < fight::PanelCount; ++panel)
        m_schemeColours[std::size_t(panel)] =
            findControl(board::panelName(fight::Snapshot::rowOf(panel), fight::Snapshot::columnOf(panel)))
                ->palette()
                .color(QPalette::Window);
    m_shownActed = 0;
    // The marks of the turn take their colour from the panels'.
    if (m_actingMark)
        showTurn();
}

void TForm1::LOAD_PANELS()
{
    const storage::IniFile& file = boardFile();
    for (int column = 1; column <= board::ColumnCount; ++column) {
        const QString section = storage::keys::panelSection(column);
        // Shown exactly as stored; a value that is not a number becomes -1 only when saved.
        findControl<QLineEdit>(board::nameFieldName(column))
            ->setText(file.readString(section, board::Name.key.toString(), QString()));
        for (const board::ValueFacts& value : board::Values)
            valueField(value.value, board::PlayerRow, column)
                ->setText(file.readString(section, value.name.toString(), QStringLiteral("0")));
    }
}

void TForm1::SAVE_PANELS()
{
    storage::IniFile& file = boardFile();
    // The whole row is one store of the board file: a crash leaves the old board or the new one.
    storage::IniFile::Batch batch(file);
    for (int column = 1; column <= board::ColumnCount; ++column) {
        const QString section = storage::keys::panelSection(column);
        const QString name = findControl<QLineEdit>(board::nameFieldName(column))->text();
        file.writeString(section, board::Name.key.toString(), board::trimmedText(name));
        for (const board::ValueFacts& value : board::Values) {
            const QString text = valueField(value.value, board::PlayerRow, column)->text();
            file.writeInteger(section, value.name.toString(), board::savedNumber(text));
        }
    }
    batch.commit();

    // The start window puts the board back here next time. The board itself is saved by now, so a place that
    // cannot be stored is only reported: it never keeps the window from closing or from changing boards.
    try {
        storage::SettingsFile::storeBoardPosition(pos());
    } catch (const std::exception& error) {
        ui::reportError(this, error);
    }
}
