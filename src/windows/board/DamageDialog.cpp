// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/board/DamageDialog.h"

#include "model/board/FieldText.h"
#include "model/fight/FightController.h"
#include "storage/Message.h"
#include "storage/MessageTexts.h"
#include "ui/Errors.h"
#include "ui/Translator.h"
#include "ui/TypedInputFilter.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString translated(const storage::Message& message)
{
    return ui::Translator::text(message);
}

// Plain text is wrapped in a Message, so both overloads go through the same translator call.
QString translated(const QString& source)
{
    return translated(storage::Message(source));
}

} // namespace

// Builds only the fixed parts: the amount line, an empty grid and the two buttons. The rows depend
// on the chosen panels, so openFor() makes them each time. The controller is held by reference and
// must outlive the dialog.
DamageDialog::DamageDialog(QWidget* board, fight::FightController& controller)
    : QDialog(board), m_controller(controller)
{
    setObjectName(QStringLiteral("DamageDialog"));
    setModal(false);
    m_amountLabel = new QLabel(this);
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("DamageAmount"));
    TypedInputFilter::singleLine(m_amount);
    m_amountLabel->setBuddy(m_amount);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(14);
    m_apply = new QPushButton(this);
    m_apply->setObjectName(QStringLiteral("DamageApply"));
    // As the default button it also answers Enter in the amount field; while it is disabled, Enter
    // applies nothing.
    m_apply->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("DamageCancel"));

    auto* layout = new QVBoxLayout(this);
    auto* amount = new QHBoxLayout;
    amount->addWidget(m_amountLabel);
    amount->addWidget(m_amount, 1);
    layout->addLayout(amount);
    layout->addLayout(m_grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_amount, &QLineEdit::textChanged, this, [this] { preview(); });
    ui::connectGuarded(m_apply, &QPushButton::clicked, this, [this] { apply(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::close);
    // The fight can change while this modeless window is open, so the numbers are worked out
    // again. A hidden window can skip this, because openFor() previews afresh.
    connect(&m_controller, &fight::FightController::changed, this, [this] {
        if (isVisible())
            preview();
    });
    connect(&m_controller, &fight::FightController::ended, this, &QDialog::close);
    putTexts();
}

// The rows must exist before putTexts() and preview(), which fill their labels. preview() is
// called outright because clearing a field that is already empty sends no textChanged. The size is
// adjusted last, once the labels hold their texts.
void DamageDialog::openFor(const QList<int>& panels)
{
    m_panels = panels;
    buildRows();
    m_amount->clear();
    putTexts();
    preview();
    adjustSize();
    show();
    raise();
    activateWindow();
    m_amount->setFocus();
}

void DamageDialog::buildRows()
{
    // Deleting a widget also takes it out of the grid and drops its connections, so the rows of
    // the previous opening leave nothing behind.
    for (const Row& row : std::as_const(m_rows)) {
        delete row.name;
        delete row.half;
        delete row.after;
    }
    m_rows.clear();
    int line = 0;
    for (const int panel : std::as_const(m_panels)) {
        Row row{panel, new QLabel(this), new QCheckBox(this), new QLabel(this)};
        row.half->setObjectName(QStringLiteral("DamageHalf_%1").arg(panel));
        row.after->setObjectName(QStringLiteral("DamageAfter_%1").arg(panel));
        // Room for two three-digit numbers is reserved, so the column does not change width while
        // an amount is typed.
        row.after->setMinimumWidth(row.after->fontMetrics().horizontalAdvance(QStringLiteral("000 → 000")));
        m_grid->addWidget(row.name, line, 0);
        m_grid->addWidget(row.half, line, 1);
        m_grid->addWidget(row.after, line, 2);
        connect(row.half, &QCheckBox::toggled, this, [this] { preview(); });
        m_rows.append(row);
        ++line;
    }
}

// Sets everything that depends on the language except the result labels, whose accessible names
// come from preview(). It runs in the constructor too, when there are no rows yet.
void DamageDialog::putTexts()
{
    namespace texts = storage::texts;
    setWindowTitle(translated(texts::DamageTitle));
    m_amountLabel->setText(translated(texts::DamageAmount));
    m_amount->setAccessibleName(translated(texts::DamageAmount));
    m_apply->setText(translated(texts::DamageApply));
    m_apply->setAccessibleName(m_apply->text());
    m_cancel->setText(translated(texts::DamageCancel));
    m_cancel->setAccessibleName(m_cancel->text());
    for (const Row& row : std::as_const(m_rows)) {
        const QString name = fight::combatantName(m_controller.fight(), row.panel);
        row.name->setText(name);
        row.half->setText(translated(texts::DamageHalf));
        row.half->setAccessibleName(translated(storage::Message(texts::DamageHalfOf).arg(name)));
    }
}

// Reads the amount, the ticks and the fight anew on each call and keeps nothing, so any signal may
// trigger it. It only shows the result; the fight itself is changed in apply().
void DamageDialog::preview()
{
    namespace texts = storage::texts;
    const std::optional<int> change = board::hitPointChange(m_amount->text());
    for (const Row& row : std::as_const(m_rows)) {
        const fight::Snapshot& now = m_controller.fight();
        const QString name = fight::combatantName(now, row.panel);
        // The panel number is used directly as an index, so openFor() must be given valid panel
        // numbers; the -1 a Row starts with would not be one.
        const QString before = now.panels[std::size_t(row.panel)].value(board::Value::HP);
        // Without a readable amount the controller is not asked, and the row shows its present
        // value on both sides.
        const std::optional<int> after =
            change ? m_controller.hitPointsAfter({row.panel, row.half->isChecked()}, *change) : std::nullopt;
        // Hit points that are no whole number are left as they are.
        const QString shown = after ? QString::number(*after) : before;
        row.name->setText(name);
        // With "20" before and 3 after, this reads "20 → 3"; with no result it reads "20 → 20". A
        // dash stands alone only when the field is empty and there is no result either.
        row.after->setText(before.isEmpty() && !after ? QStringLiteral("–") : before + QStringLiteral(" → ") + shown);
        row.after->setAccessibleName(translated(storage::Message(texts::DamagePreviewOf).arg(name).arg(shown)));
    }
    // An amount that comes to zero, such as "0", is readable but changes nothing, so it cannot be
    // applied.
    m_apply->setEnabled(change.has_value() && *change != 0);
}

void DamageDialog::apply()
{
    // The amount is parsed again from the field, by the same rule as in preview(), so what is
    // applied matches what was shown.
    const std::optional<int> change = board::hitPointChange(m_amount->text());
    if (!change || *change == 0)
        return;
    QList<fight::FightController::Hit> hits;
    for (const Row& row : std::as_const(m_rows))
        hits.append({row.panel, row.half->isChecked()});
    // All hits go over in one call. If it throws, close() is not reached and the window stays open
    // with the amount still in it.
    m_controller.changeHitPoints(hits, *change);
    close();
}

void DamageDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        putTexts();
        // putTexts() leaves out the accessible names of the result labels, so the preview has to
        // follow it.
        preview();
    }
    QDialog::changeEvent(event);
}
