// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/setup/TForm2.h"

#include "model/board/BoardLayout.h"
#include "model/colors/ColorScheme.h"
#include "storage/Errors.h"
#include "storage/IniFile.h"
#include "storage/Keys.h"
#include "storage/MessageTexts.h"
#include "storage/Text.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Errors.h"
#include "ui/Tag.h"
#include "windows/setup/ColorSwatch.h"

#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>

#include <array>
#include <utility>

namespace {

namespace keys = storage::keys;
using appearance::ColorSwatch;
using board::CombatantKind;

constexpr int kClientWidth = 392;
constexpr int kHeightWithoutDownload = 167;
constexpr int kHeightWithDownload = 202;
constexpr int kLabelColor = 8404992; // dark blue

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(left, top, width, 15);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, board::colorFromValue(kLabelColor));
    label->setPalette(palette);
    return label;
}

ColorSwatch* makeSwatch(QWidget* parent, int number, int left, int top)
{
    auto* swatch = new ColorSwatch(parent);
    swatch->setObjectName(QStringLiteral("Shape") + QString::number(number));
    swatch->setGeometry(left, top, 65, 17);
    return swatch;
}

QPushButton* makeEditButton(QWidget* parent, int tag, int left, int top)
{
    auto* button = new QPushButton(QStringLiteral("Edit"), parent);
    button->setObjectName(QStringLiteral("Button") + QString::number(tag));
    button->setGeometry(left, top, 78, 17);
    ui::setTag(button, tag);
    return button;
}

QCheckBox* makeBoldBox(QWidget* parent, int number, int top)
{
    auto* box = new QCheckBox(QStringLiteral("Bold"), parent);
    box->setObjectName(QStringLiteral("CheckBox") + QString::number(number));
    box->setGeometry(336, top, 44, 19);
    return box;
}

// The design's rows, one per kind of combatant in the order of board::Kinds: the numbers of their two labels, the
// top of the labels (swatches and Edit buttons sit 18 pixels lower) and the top of the bold box. Row k holds
// Shape, Edit button and Tag 2k - 1 (background) and 2k (font), and CheckBox k.
struct RowDesign {
    int backgroundLabel;
    int fontLabel;
    int top;
    int boldTop;
};
constexpr std::array<RowDesign, board::KindCount> RowDesigns = {{
    {1, 2, 24, 41},
    {5, 6, 73, 91},
    {3, 4, 121, 137},
}};

QString withKind(const char* text, QStringView kind)
{
    QString named = QString::fromLatin1(text);
    return named += kind;
}

// What follows the last "/", "\" or ":"; the whole text when it has none of them.
QString lastSegment(const QString& address)
{
    qsizetype cut = -1;
    for (const QChar separator : {u'/', u'\\', u':'})
        cut = qMax(cut, address.lastIndexOf(separator));
    return address.mid(cut + 1);
}

// Edit buttons 1..6 take turns: background and font of players, NPCs, monsters; empty for any other tag.
QString colorKeyOfTag(int tag)
{
    if (tag < 1 || tag > int(2 * board::KindCount))
        return {};
    const CombatantKind kind = board::Kinds[std::size_t(tag - 1) / 2].kind;
    return tag % 2 == 1 ? appearance::backgroundKey(kind) : appearance::fontKey(kind);
}

} // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Setup"));
    // A fixed frame with a title only: no close box, nothing to resize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    // The small dialog font the control sizes are made for ("Bold" fits its 44-pixel box).
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(kClientWidth, kHeightWithoutDownload);
    createControls();
    m_controls.rebuild(this);
}

TForm2::~TForm2() = default;

void TForm2::createControls()
{
    // The controls by their numbers, made row by row in the order of Tab.
    QLabel** labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6};
    ColorSwatch** swatches[] = {&Shape1, &Shape2, &Shape3, &Shape4, &Shape5, &Shape6};
    QPushButton** editButtons[] = {&Button1, &Button2, &Button3, &Button4, &Button5, &Button6};
    QCheckBox** boldBoxes[] = {&CheckBox1, &CheckBox2, &CheckBox3};
    for (std::size_t k = 0; k < board::KindCount; ++k) {
        const board::KindFacts& kind = board::Kinds[k];
        const RowDesign& design = RowDesigns[k];
        const int background = int(2 * k + 1);
        const int font = background + 1;
        const int top = design.top + 18;
        QLabel* backgroundLabel = makeLabel(this, QStringLiteral("Label") + QString::number(design.backgroundLabel),
                                            withKind("Background Color ", kind.name), 8, design.top, 160);
        ColorSwatch* backgroundSwatch = makeSwatch(this, background, 9, top);
        QPushButton* backgroundButton = makeEditButton(this, background, 80, top);
        QLabel* fontLabel = makeLabel(this, QStringLiteral("Label") + QString::number(design.fontLabel),
                                      withKind("Font Color ", kind.name), 176, design.top, 200);
        ColorSwatch* fontSwatch = makeSwatch(this, font, 176, top);
        QPushButton* fontButton = makeEditButton(this, font, 248, top);
        QCheckBox* bold = makeBoldBox(this, int(k + 1), design.boldTop);

        // A screen reader names each swatch and its Edit button after the label above them, and each bold box
        // after its kind, instead of six times "Edit" and three times "Bold".
        backgroundSwatch->setAccessibleName(backgroundLabel->text());
        backgroundButton->setAccessibleName(backgroundLabel->text());
        fontSwatch->setAccessibleName(fontLabel->text());
        fontButton->setAccessibleName(fontLabel->text());
        bold->setAccessibleName(withKind("Fett ", kind.word));

        *labels[design.backgroundLabel - 1] = backgroundLabel;
        *labels[design.fontLabel - 1] = fontLabel;
        *swatches[background - 1] = backgroundSwatch;
        *swatches[font - 1] = fontSwatch;
        *editButtons[background - 1] = backgroundButton;
        *editButtons[font - 1] = fontButton;
        *boldBoxes[k] = bold;
        m_rows[k] = KindRow{kind.kind, backgroundSwatch, fontSwatch, bold};
    }

    for (QPushButton* button : {Button1, Button2, Button3, Button4, Button5, Button6})
        ui::connectGuarded(button, &QPushButton::clicked, this, [this, button] { Button1Click(button); });
    // Every change of state is written, also the one FormShow makes when it sets a box from the file.
    ui::connectGuarded(CheckBox1, &QCheckBox::stateChanged, this, [this] { CheckBox1Click(); });
    ui::connectGuarded(CheckBox2, &QCheckBox::stateChanged, this, [this] { CheckBox2Click(); });
    ui::connectGuarded(CheckBox3, &QCheckBox::stateChanged, this, [this] { CheckBox3Click(); });

    Button7 = new QPushButton(QStringLiteral("Download new Derarader.csv"), this);
    Button7->setObjectName(QStringLiteral("Button7"));
    Button7->setGeometry(9, 168, 372, 25);
    // FormShow builds this caption from the download address; the translator must leave it alone.
    Button7->setProperty("notranslate", true);
    ui::connectGuarded(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });

    SpeedButton1 = new QPushButton(QIcon(QStringLiteral(":/pictures/ok.svg")), QStringLiteral("OK"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(332, 3, 56, 22);
    SpeedButton1->setIconSize(QSize(14, 14));
    SpeedButton1->setFlat(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    // Enter closes the window unless an Edit button has the focus.
    SpeedButton1->setDefault(true);
    ui::connectGuarded(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TForm2::setContext(SetupWindowContext context)
{
    m_context = std::move(context);
}

storage::IniFile& TForm2::boardFile() const
{
    storage::IniFile* file = m_context.boardFile ? m_context.boardFile() : nullptr;
    if (!file)
        throw storage::Error(storage::Message(storage::texts::NoBoardOpen));
    return *file;
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    ui::guarded(this, [this] { FormShow(); });
    // FormShow may change the height, so the window is centred afterwards.
    centreOnScreen();
}

void TForm2::centreOnScreen()
{
    const QSize screen = ui::Screens::current().primaryScreenSize();
    const QSize frame = frameGeometry().size();
    move((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2);
}

void TForm2::FormShow()
{
    storage::IniFile& file = boardFile();
    for (const KindRow& row : m_rows) {
        const appearance::KindScheme scheme = appearance::readKindScheme(file, row.kind);
        row.background->setFillColor(scheme.background);
        row.font->setFillColor(scheme.font);
        // Writes the flag back only when the box changes state.
        row.bold->setChecked(scheme.bold);
    }

    downloadAddress = storage::trimmedText(file.readString(keys::CsvSection, keys::HttpUrl, QString()));
    Button7->setText(QStringLiteral("Download \"") + lastSegment(downloadAddress) + u'"');
    // The button lies below the short window; hidden there, it cannot be reached with Tab either.
    const bool hasAddress = !downloadAddress.isEmpty();
    Button7->setVisible(hasAddress);
    const QSize clientSize(kClientWidth, hasAddress ? kHeightWithDownload : kHeightWithoutDownload);
    if (size() != clientSize)
        setFixedSize(clientSize);
}

void TForm2::Button1Click(QAbstractButton* button)
{
    editColour(ui::tagOf(button));
}

void TForm2::editColour(int tag)
{
    const QString key = colorKeyOfTag(tag);
    auto* swatch = findControl<ColorSwatch>(QString(QStringLiteral("Shape") + QString::number(tag)));
    if (key.isEmpty() || !swatch)
        return;
    storage::IniFile& file = boardFile();
    const auto chosen = ui::Dialogs::current().chooseColor(this, swatch->fillColor(), appearance::presetCustomColors());
    if (!chosen)
        return;
    const int value = board::valueOfColor(*chosen);
    // Written first: a failed write leaves the swatch showing what the file still holds.
    file.writeInteger(keys::ColorsSection, key, value);
    swatch->setFillColor(board::colorFromValue(value));
}

void TForm2::CheckBox1Click()
{
    writeBoldFlag(CombatantKind::Player);
}

void TForm2::CheckBox2Click()
{
    writeBoldFlag(CombatantKind::Npc);
}

void TForm2::CheckBox3Click()
{
    writeBoldFlag(CombatantKind::Monster);
}

void TForm2::writeBoldFlag(CombatantKind kind)
{
    QCheckBox* box = m_rows[std::size_t(kind)].bold;
    try {
        boardFile().writeBool(keys::ColorsSection, appearance::boldKey(kind), box->isChecked());
    } catch (...) {
        // The box goes back to what the file still holds; the error is reported as usual.
        const QSignalBlocker blocker(box);
        box->setChecked(!box->isChecked());
        throw;
    }
}

void TForm2::SpeedButton1Click()
{
    accept();
}

void TForm2::reject()
{
    accept();
}
