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

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(left, top, width, 15);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, board::colorFromValue(kLabelColor));
    label->setPalette(palette);
    return label;
}

ColorSwatch* makeSwatch(QWidget* parent, const char* name, int left, int top)
{
    auto* swatch = new ColorSwatch(parent);
    swatch->setObjectName(QString::fromLatin1(name));
    swatch->setGeometry(left, top, 65, 17);
    return swatch;
}

QPushButton* makeEditButton(QWidget* parent, const char* name, int tag, int left, int top)
{
    auto* button = new QPushButton(QStringLiteral("Edit"), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, top, 78, 17);
    ui::setTag(button, tag);
    return button;
}

QCheckBox* makeBoldBox(QWidget* parent, const char* name, int top)
{
    auto* box = new QCheckBox(QStringLiteral("Bold"), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(336, top, 44, 19);
    return box;
}

// What follows the last "/", "\" or ":"; the whole text when it has none of them.
QString lastSegment(const QString& address)
{
    qsizetype cut = -1;
    for (const QChar separator : {u'/', u'\\', u':'})
        cut = qMax(cut, address.lastIndexOf(separator));
    return address.mid(cut + 1);
}

// Edit buttons 1..6 take turns: background and font of players, NPCs, monsters.
const QString* colorKeyOfTag(int tag)
{
    if (tag < 1 || tag > 6)
        return nullptr;
    static constexpr CombatantKind kinds[] = {CombatantKind::Player, CombatantKind::Npc, CombatantKind::Monster};
    const CombatantKind kind = kinds[(tag - 1) / 2];
    return tag % 2 == 1 ? &appearance::backgroundKey(kind) : &appearance::fontKey(kind);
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
    Label1 = makeLabel(this, "Label1", QStringLiteral("Background Color Player"), 8, 24, 160);
    Shape1 = makeSwatch(this, "Shape1", 9, 42);
    Button1 = makeEditButton(this, "Button1", 1, 80, 42);
    Label2 = makeLabel(this, "Label2", QStringLiteral("Font Color Player"), 176, 24, 200);
    Shape2 = makeSwatch(this, "Shape2", 176, 42);
    Button2 = makeEditButton(this, "Button2", 2, 248, 42);
    CheckBox1 = makeBoldBox(this, "CheckBox1", 41);

    Label5 = makeLabel(this, "Label5", QStringLiteral("Background Color NPC"), 8, 73, 160);
    Shape3 = makeSwatch(this, "Shape3", 9, 91);
    Button3 = makeEditButton(this, "Button3", 3, 80, 91);
    Label6 = makeLabel(this, "Label6", QStringLiteral("Font Color NPC"), 176, 73, 200);
    Shape4 = makeSwatch(this, "Shape4", 176, 91);
    Button4 = makeEditButton(this, "Button4", 4, 248, 91);
    CheckBox2 = makeBoldBox(this, "CheckBox2", 91);

    Label3 = makeLabel(this, "Label3", QStringLiteral("Background Color Monster"), 8, 121, 160);
    Shape5 = makeSwatch(this, "Shape5", 9, 139);
    Button5 = makeEditButton(this, "Button5", 5, 80, 139);
    Label4 = makeLabel(this, "Label4", QStringLiteral("Font Color Monster"), 176, 121, 200);
    Shape6 = makeSwatch(this, "Shape6", 176, 139);
    Button6 = makeEditButton(this, "Button6", 6, 248, 139);
    CheckBox3 = makeBoldBox(this, "CheckBox3", 137);

    // A screen reader names each swatch and its Edit button after the label above them, and each bold box after
    // its row, instead of six times "Edit" and three times "Bold".
    const std::array<std::pair<QWidget*, QLabel*>, 12> labelled = {{
        {Shape1, Label1},
        {Button1, Label1},
        {Shape2, Label2},
        {Button2, Label2},
        {Shape3, Label5},
        {Button3, Label5},
        {Shape4, Label6},
        {Button4, Label6},
        {Shape5, Label3},
        {Button5, Label3},
        {Shape6, Label4},
        {Button6, Label4},
    }};
    for (const auto& [control, label] : labelled)
        control->setAccessibleName(label->text());
    CheckBox1->setAccessibleName(QStringLiteral("Fett Spieler"));
    CheckBox2->setAccessibleName(QStringLiteral("Fett NSC"));
    CheckBox3->setAccessibleName(QStringLiteral("Fett Monster"));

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
    struct Row {
        CombatantKind kind;
        ColorSwatch* background;
        ColorSwatch* font;
        QCheckBox* bold;
    };
    const Row rows[] = {
        {CombatantKind::Player, Shape1, Shape2, CheckBox1},
        {CombatantKind::Npc, Shape3, Shape4, CheckBox2},
        {CombatantKind::Monster, Shape5, Shape6, CheckBox3},
    };
    for (const Row& row : rows) {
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
    const QString* key = colorKeyOfTag(tag);
    auto* swatch = findControl<ColorSwatch>(QString(QStringLiteral("Shape") + QString::number(tag)));
    if (!key || !swatch)
        return;
    storage::IniFile& file = boardFile();
    const auto chosen = ui::Dialogs::current().chooseColor(this, swatch->fillColor(), appearance::presetCustomColors());
    if (!chosen)
        return;
    const int value = board::valueOfColor(*chosen);
    // Written first: a failed write leaves the swatch showing what the file still holds.
    file.writeInteger(keys::ColorsSection, *key, value);
    swatch->setFillColor(board::colorFromValue(value));
}

void TForm2::CheckBox1Click()
{
    writeBoldFlag(CheckBox1, keys::FontPlayerBold);
}

void TForm2::CheckBox2Click()
{
    writeBoldFlag(CheckBox2, keys::FontNPCBold);
}

void TForm2::CheckBox3Click()
{
    writeBoldFlag(CheckBox3, keys::FontMonsterBold);
}

void TForm2::writeBoldFlag(QCheckBox* box, const QString& key)
{
    try {
        boardFile().writeBool(keys::ColorsSection, key, box->isChecked());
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
