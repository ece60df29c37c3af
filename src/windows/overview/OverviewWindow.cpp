// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/overview/OverviewWindow.h"

#include "model/fight/FightController.h"
#include "model/fight/TurnOrder.h"
#include "storage/FileAccess.h"
#include "storage/Message.h"
#include "storage/MessageTexts.h"
#include "ui/Dialogs.h"
#include "ui/Errors.h"
#include "ui/Translator.h"

#include <QDate>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shows a running fight in a window of its own, with the round, the combatants in turn order and
// the log, and exports that log as Markdown. The controller's changed signal leads to refresh,
// which sets the round and rows from the current snapshot and ends by calling refreshLog. A hidden
// window skips that signal, so toggle brings everything up to date before it shows the window.
// m_shownLog keeps the log as last listed, which lets refreshLog work out the lines that differ.
QString translated(const QString& source)
{
    return ui::Translator::text(storage::Message(source));
}

QString translated(const storage::Message& message)
{
    return ui::Translator::text(message);
}

// Holds a combatant's index into the snapshot's panels. The row number can't serve for this, since
// rows follow the turn order.
constexpr int PanelRole = Qt::UserRole;

} // namespace

// The board is the parent and so deletes this window, while the Qt::Window flag still makes it a
// top-level window. The controller isn't owned and has to outlive it.
OverviewWindow::OverviewWindow(fight::FightController& controller, QWidget* board)
    : QWidget(board, Qt::Window), m_controller(controller), m_board(board)
{
    setObjectName(QStringLiteral("OverviewWindow"));
    resize(460, 620);

    m_round = new QLabel(this);
    m_round->setObjectName(QStringLiteral("OverviewRound"));
    QFont big = m_round->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    m_round->setFont(big);

    m_order = new QTreeWidget(this);
    m_order->setObjectName(QStringLiteral("OverviewOrder"));
    m_order->setColumnCount(ColumnCount);
    m_order->setRootIsDecorated(false);
    m_order->setUniformRowHeights(true);
    m_order->setSelectionMode(QAbstractItemView::SingleSelection);
    // Columns sized once to their contents as the window opens, not at every step of the fight.
    m_order->header()->setStretchLastSection(false);
    m_order->header()->setSectionResizeMode(QHeaderView::Interactive);
    // This column takes whatever width the others leave, so toggle doesn't size it to its
    // contents.
    m_order->header()->setSectionResizeMode(ConditionsColumn, QHeaderView::Stretch);

    m_logLabel = new QLabel(this);
    m_log = new QListWidget(this);
    m_log->setObjectName(QStringLiteral("OverviewLog"));
    // Lines of one height each: a new line costs the same however long the log has grown.
    m_log->setUniformItemSizes(true);
    m_logLabel->setBuddy(m_log);
    m_export = new QPushButton(this);
    m_export->setObjectName(QStringLiteral("OverviewExport"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_round);
    layout->addWidget(m_order, 2);
    layout->addWidget(m_logLabel);
    layout->addWidget(m_log, 3);
    layout->addWidget(m_export, 0, Qt::AlignRight);

    // A click (or Enter) on a combatant takes the game master to its panel.
    const auto goToPanel = [this](QTreeWidgetItem* item) {
        if (item && m_context.focusPanel)
            m_context.focusPanel(item->data(CombatantColumn, PanelRole).toInt());
    };
    // Whether a single or a double click activates an item depends on the platform's style, so one
    // gesture can call focusPanel more than once with the same panel.
    connect(m_order, &QTreeWidget::itemClicked, this, goToPanel);
    connect(m_order, &QTreeWidget::itemActivated, this, goToPanel);
    ui::connectGuarded(m_export, &QPushButton::clicked, this, [this] { exportLog(); });
    connect(&m_controller, &fight::FightController::changed, this, [this] {
        if (isVisible())
            refresh();
    });
    // Closing just hides the window, so toggle can open it again in a later fight.
    connect(&m_controller, &fight::FightController::ended, this, &QWidget::close);
    // The board's key for the overview, and Esc, close it here too.
    auto* closing = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(closing, &QShortcut::activated, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    putTexts();
}

void OverviewWindow::setContext(OverviewWindowContext context)
{
    m_context = std::move(context);
}

// The visibility test comes first so that an open window can be closed whether or not a fight has
// begun; opening needs one that has.
void OverviewWindow::toggle()
{
    if (isVisible()) {
        close();
        return;
    }
    if (!m_controller.isBegun())
        return;
    putTexts();
    // Lists the whole log in the current language. The refresh that follows then finds no log
    // lines left to add.
    refreshLog(true);
    refresh();
    // Measured after refresh, because the widths come from the texts now in the rows.
    for (const int column : {CombatantColumn, HitPointsColumn, StateColumn})
        m_order->resizeColumnToContents(column);
    // Placed on the first opening alone, so a window the user has moved stays there when reopened.
    if (!m_placed)
        placeBesideBoard();
    show();
    raise();
}

// The whole window must fit. With a board spanning x 100 to 1099 and a window 460 wide, the right
// place covers 1107 to 1566: that fits a screen 1920 wide but not one of 1366, and the left place
// would start at -368. Without a screen the room is empty and the window isn't moved.
void OverviewWindow::placeBesideBoard()
{
    m_placed = true;
    // Right of the board where the screen has room, else left of it; else where the window system puts it.
    const QRect board = m_board->frameGeometry();
    const QScreen* screen = m_board->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    const QPoint right(board.right() + 8, board.top());
    const QPoint left(board.left() - width() - 8, board.top());
    if (room.contains(QRect(right, size())))
        move(right);
    else if (room.contains(QRect(left, size())))
        move(left);
}

// Sets the texts that don't depend on the fight; refresh and refreshLog set the rest.
void OverviewWindow::putTexts()
{
    namespace texts = storage::texts;
    setWindowTitle(translated(texts::OverviewTitle));
    // The labels stand in the same order as the cells that refresh builds.
    m_order->setHeaderLabels({translated(texts::ColumnCombatant), translated(texts::ColumnHitPoints),
                              translated(texts::Conditions), translated(texts::ColumnState)});
    m_order->setAccessibleName(translated(texts::TurnOrderName));
    m_logLabel->setText(translated(texts::LogName));
    m_log->setAccessibleName(translated(texts::LogName));
    m_export->setText(translated(texts::ExportLog));
    m_export->setAccessibleName(translated(texts::ExportTitle));
}

void OverviewWindow::refresh()
{
    namespace texts = storage::texts;
    const fight::Snapshot& now = m_controller.fight();
    m_round->setText(translated(fight::roundHeading(now.turn.round)));
    m_round->setAccessibleName(m_round->text());

    const int next = fight::nextCombatant(now);
    const QList<int> order = fight::turnOrder(now);
    // Remembers the selection by panel, since a combatant may move to another row. If panel 2 goes
    // from row 0 to row 2, the loop below selects row 2; -1 matches no panel.
    const int selected = m_order->currentItem() ? m_order->currentItem()->data(CombatantColumn, PanelRole).toInt() : -1;
    m_order->setUpdatesEnabled(false);
    // The rows are kept and their texts set anew: a step of the turn changes a few cells of the same rows.
    while (m_order->topLevelItemCount() > order.size())
        delete m_order->takeTopLevelItem(m_order->topLevelItemCount() - 1);
    while (m_order->topLevelItemCount() < order.size())
        new QTreeWidgetItem(m_order);
    for (qsizetype row = 0; row < order.size(); ++row) {
        const int panel = order.at(row);
        const fight::Panel& combatant = now.panels[std::size_t(panel)];
        QStringList conditions;
        for (const fight::Condition& condition : combatant.runningConditions())
            conditions.append(translated(fight::describeCondition(condition, panel, now)));
        QString state;
        // The first match wins: acting, waiting, acted, then next. A combatant who has acted and
        // also comes next therefore reads as acted. The place in the waiting line counts from 1.
        if (now.turn.isMarked() && now.turn.panel == panel)
            state = translated(texts::StateActing);
        else if (const qsizetype line = now.progress.waiting.indexOf(panel); line >= 0)
            state = translated(texts::StateWaiting) + QStringLiteral(" (%1)").arg(line + 1);
        else if (now.turn.isMarked() && now.progress.hasActed(panel))
            state = translated(texts::StateActed);
        else if (panel == next)
            state = translated(texts::StateNext);
        QTreeWidgetItem* item = m_order->topLevelItem(int(row));
        const QStringList cells{fight::combatantName(now, panel), combatant.value(board::Value::HP),
                                conditions.join(QStringLiteral(", ")), state};
        const bool acting = now.turn.isMarked() && now.turn.panel == panel;
        // Doesn't look at the waiting line, so a waiting combatant who has acted is greyed as
        // well.
        const bool acted = !acting && now.turn.isMarked() && now.progress.hasActed(panel);
        QFont font = m_order->font();
        // Set both ways, because a reused row may still be bold from the turn before.
        font.setBold(acting);
        const QBrush ink = palette().color(acted ? QPalette::Disabled : QPalette::Active, QPalette::Text);
        for (int column = 0; column < ColumnCount; ++column) {
            if (item->text(column) != cells.at(column))
                item->setText(column, cells.at(column));
            if (item->font(column) != font)
                item->setFont(column, font);
            if (item->foreground(column) != ink)
                item->setForeground(column, ink);
        }
        // Written at each refresh, as the same row can now stand for another combatant.
        item->setData(CombatantColumn, PanelRole, panel);
        item->setToolTip(ConditionsColumn, conditions.join(u'\n'));
        if (panel == selected)
            m_order->setCurrentItem(item);
    }
    m_order->setUpdatesEnabled(true);
    refreshLog(false);
}

// Keeps the leading lines that the old and new logs share. With 10 lines listed and a new log of 9
// that shares the first 8, two are removed and one is added. With anew set nothing is kept, which
// a change of language needs because kept lines aren't translated again.
void OverviewWindow::refreshLog(bool anew)
{
    const fight::Log& log = m_controller.fight().log;
    // The log grows at its end: only new lines are added, and lines of steps undone are taken away.
    const qsizetype kept = anew ? 0 : std::min<qsizetype>(log.commonLength(m_shownLog), m_log->count());
    // A reader scrolled up stays where they are; otherwise the newest line shows.
    const bool atEnd = m_log->verticalScrollBar()->value() == m_log->verticalScrollBar()->maximum();
    m_log->setUpdatesEnabled(false);
    // takeItem hands the item over to the caller, so it must be deleted here.
    while (m_log->count() > kept)
        delete m_log->takeItem(m_log->count() - 1);
    for (const fight::LogEntry& entry : log.entriesFrom(kept)) {
        auto* item = new QListWidgetItem(translated(fight::logLine(entry)), m_log);
        // A line wider than the window reads whole in its tooltip.
        item->setToolTip(item->text());
        if (entry.kind == fight::LogEntry::Kind::RoundStarted) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
    m_log->setUpdatesEnabled(true);
    // Must match the listed lines, as the next call compares the new log with it.
    m_shownLog = log;
    // An empty list counts as being at its end, so a first filling shows the newest line.
    if (atEnd)
        m_log->scrollToBottom();
}

void OverviewWindow::exportLog()
{
    namespace texts = storage::texts;
    const QString board = m_context.boardName ? m_context.boardName() : QString();
    const QString date = QDate::currentDate().toString(Qt::ISODate);
    // For a board named Keep this suggests "Keep", a space, the ISO date and ".md" in the home
    // directory.
    const QString suggested = QDir::homePath() + u'/' + board + QStringLiteral(" ") + date + QStringLiteral(".md");
    const std::optional<QString> path = ui::Dialogs::current().saveFileName(
        this, translated(texts::ExportTitle), suggested, QStringLiteral("Markdown (*.md)"));
    // Without a chosen path nothing is written.
    if (!path)
        return;
    const QString title = translated(storage::Message(texts::ExportHeading).arg(board).arg(date));
    // Reads the controller's log, not the list's lines. The lambda picks the QString overload of
    // translated.
    const QString markdown =
        fight::logAsMarkdown(m_controller.fight().log, title, [](const QString& source) { return translated(source); });
    storage::writeFileSafely(*path, markdown.toUtf8());
}

// A hidden window needs just its fixed texts here, since toggle lists the log anew. For a visible
// one refreshLog(true) is needed too, because refresh alone would leave the old lines in the
// former language.
void OverviewWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        putTexts();
        if (isVisible()) {
            refreshLog(true);
            refresh();
        }
    }
    QWidget::changeEvent(event);
}
