// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/start/TForm4.h"

#include "model/board/BoardName.h"
#include "storage/Errors.h"
#include "storage/FileAccess.h"
#include "storage/MessageTexts.h"
#include "storage/Paths.h"
#include "storage/SettingsFile.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Errors.h"
#include "ui/PictureBox.h"
#include "ui/Translator.h"
#include "windows/start/BoardList.h"
#include "windows/start/LanguageBox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <utility>

namespace {

QFont fixedPitchFont(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

QLabel* makeHiddenLabel(QWidget* parent, const char* name, const QString& text)
{
    QLabel* label = makeLabel(parent, name, text, QRect(0, 0, 0, 0));
    label->hide();
    return label;
}

// The list of boards draws its entries itself (ListBox1DrawItem). Its scroll bar, for more boards than fit, is
// thin and of translucent white over the dark picture, with a faint track, and grows brighter under the mouse
// and while it is dragged; it has no arrow buttons.
QString boardListStyleSheet()
{
    return QStringLiteral("QListWidget { background: transparent; color: white; }"
                          "QScrollBar:vertical { background: rgba(255, 255, 255, 28); width: 8px; margin: 0;"
                          " border: none; border-radius: 4px; }"
                          "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 130); min-height: 24px;"
                          " margin: 1px; border-radius: 3px; }"
                          "QScrollBar::handle:vertical:hover { background: rgba(255, 255, 255, 190); }"
                          "QScrollBar::handle:vertical:pressed { background: rgba(255, 255, 255, 230); }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none;"
                          " background: none; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");
}

// The board file an entry of the board list stands for ("Goblins" -> "Goblins.ini").
QString boardFileNameOf(const QListWidgetItem& entry)
{
    return board::boardFileName(start::BoardListItem::boardNameOf(entry));
}

// Hands the drawing of every list entry to the window's ListBox1DrawItem.
class OwnerDrawDelegate final : public QStyledItemDelegate {
public:
    explicit OwnerDrawDelegate(TForm4* form) : QStyledItemDelegate(form), m_form(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        m_form->ListBox1DrawItem(*painter, index.row(), option.rect, option.state.testFlag(QStyle::State_Selected));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), 22);
    }

private:
    TForm4* m_form;
};

} // namespace

TForm4::TForm4(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Vitrack"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(579, 326);
    // Centred on the screen.
    const QSize screen = ui::Screens::current().primaryScreenSize();
    if (screen.isValid())
        move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
    createControls();
    setUpLanguageList();
    setUpKeyboard();
    m_controls.rebuild(this);
}

void TForm4::setUpKeyboard()
{
    // The picture buttons take the focus by Tab only: a click leaves it where it was, as before.
    for (ui::PictureBox* button : {Image2, Image3})
        button->setFocusPolicy(Qt::TabFocus);
    setTabOrder(ListBox1, Image2);
    setTabOrder(Image2, Image3);
    setTabOrder(Image3, ComboBoxEx1);
    setTabOrder(ComboBoxEx1, Button1);
    describeKeys();
}

void TForm4::describeKeys()
{
    // After the hint a control shows, which a description of its own would hide from a screen reader.
    const auto describe = [](QWidget* control, const QString& keys) {
        const QString text = ui::Translator::text(storage::Message(keys));
        const QString hint = control->toolTip();
        control->setAccessibleDescription(hint.isEmpty() ? text : hint + QStringLiteral(". ") + text);
    };
    describe(Image2, storage::texts::NewBoardKey);
    describe(Image3, storage::texts::DeleteBoardKey);
    ListBox1->setAccessibleDescription(ui::Translator::text(storage::Message(storage::texts::BoardListKeys)));
}

void TForm4::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        describeKeys();
    QWidget::changeEvent(event);
}

TForm4::~TForm4() = default;

void TForm4::createControls()
{
    Image1 = new ui::PictureBox(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 579, 326);
    Image1->loadPicture(QStringLiteral(":/pictures/background.svg"));

    Label1 = makeLabel(this, "Label1", QStringLiteral("Vitrack"), QRect(8, 0, 144, 22));
    Label1->setFont(fixedPitchFont(19));
    Label1->setStyleSheet(QStringLiteral("color: white;"));

    Button1 = new QPushButton(QStringLiteral("X"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(546, 5, 27, 25);
    Button1->setToolTip(QStringLiteral("Close Application"));
    // A screen reader would say "X" otherwise; the pictures and lists below have no caption at all.
    Button1->setAccessibleName(QStringLiteral("Close Application"));
    ui::connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    ComboBoxEx1 = new start::LanguageBox(this);
    ComboBoxEx1->setObjectName(QStringLiteral("ComboBoxEx1"));
    ComboBoxEx1->setGeometry(480, 7, 52, 21);
    ComboBoxEx1->addItem(QStringLiteral("de"));
    ComboBoxEx1->addItem(QStringLiteral("en"));
    ComboBoxEx1->setAccessibleName(QStringLiteral("Sprache"));
    // Language codes are data, not texts to translate.
    ui::Translator::keepUntranslated(ComboBoxEx1, QStringLiteral("Items"));
    ui::connectGuarded(ComboBoxEx1, &QComboBox::activated, this, [this](int index) { ComboBoxEx1Select(index); });
    ui::connectGuarded(ComboBoxEx1, &QComboBox::currentTextChanged, this, [this] { ComboBoxEx1Change(); });

    Image2 = new ui::PictureBox(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(8, 28, 16, 16);
    Image2->setToolTip(QStringLiteral("Eintrag zufügen"));
    Image2->setAccessibleName(QStringLiteral("Eintrag zufügen"));
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->loadPicture(QStringLiteral(":/pictures/add.svg"));
    ui::connectGuarded(Image2, &ui::PictureBox::clicked, this, [this] { Image2Click(); });

    Image3 = new ui::PictureBox(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(36, 28, 16, 16);
    Image3->setToolTip(QStringLiteral("Eintrag löschen"));
    Image3->setAccessibleName(QStringLiteral("Eintrag löschen"));
    Image3->setCursor(Qt::PointingHandCursor);
    Image3->loadPicture(QStringLiteral(":/pictures/delete.svg"));
    ui::connectGuarded(Image3, &ui::PictureBox::clicked, this, [this] { Image3Click(); });

    Label4 = makeLabel(this, "Label4", QStringLiteral("loading Files..."), QRect(8, 20, 191, 19));
    Label4->setStyleSheet(QStringLiteral("color: white;"));
    QFont loadingFont = Label4->font();
    loadingFont.setPixelSize(16);
    Label4->setFont(loadingFont);
    Label4->hide();

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 48, 191, 246);
    ListBox1->setToolTip(QStringLiteral("Select INI Double Click or Enter to select "));
    ListBox1->setAccessibleName(QStringLiteral("Spielbretter"));
    ListBox1->setFrameShape(QFrame::NoFrame);
    ListBox1->setFont(fixedPitchFont(12));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setSortingEnabled(true);
    ListBox1->setItemDelegate(new OwnerDrawDelegate(this));
    // The entries are drawn over the window's background picture; the list paints nothing of its own.
    ListBox1->setAttribute(Qt::WA_TranslucentBackground);
    ListBox1->viewport()->setAutoFillBackground(false);
    ListBox1->setAutoFillBackground(false);
    ListBox1->setStyleSheet(boardListStyleSheet());
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && m_context.boardSelected)
            m_context.boardSelected(boardFileNameOf(*ListBox1->item(row)));
    });

    Label5 = makeLabel(this, "Label5", QStringLiteral("double Click or Enter to select"), QRect(8, 296, 194, 15));
    Label5->setStyleSheet(QStringLiteral("color: white;"));

    Label6 = makeHiddenLabel(this, "Label6", QStringLiteral("Neuen Namen eingeben"));
    Label7 = makeHiddenLabel(this, "Label7", QStringLiteral("Neuer Eintrag"));
    Label8 = makeHiddenLabel(this, "Label8", QStringLiteral("Datei existiert bereits!"));
    Label9 = makeHiddenLabel(this, "Label9", QStringLiteral("Soll der ausgewählte Eintrag gelöscht werden?"));
    Label10 = makeHiddenLabel(this, "Label10", QStringLiteral("Abfrage"));
    Label11 = makeHiddenLabel(this, "Label11", QStringLiteral("Ungültiger Name!"));
    Label12 = makeHiddenLabel(this, "Label12",
                              QStringLiteral("The new list has been downloaded successfully.\n"
                                             "Do you want to activate the new list?"));
    Label13 = makeHiddenLabel(this, "Label13", QStringLiteral("Can't download CSV File!"));
    Label14 = makeHiddenLabel(this, "Label14", QStringLiteral("Maybe OPEN-SSL is missing!"));
    Label15 = makeHiddenLabel(this, "Label15",
                              QStringLiteral("Der Eintrag konnte nicht gespeichert werden. Ohne Speichern schließen?"));
}

void TForm4::setContext(StartWindowContext context)
{
    m_context = std::move(context);
}

int TForm4::listTopIndex() const
{
    return ListBox1->verticalScrollBar()->value();
}

void TForm4::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        ui::guarded(this, [this] { FormShow(); });
}

void TForm4::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}

bool TForm4::isOutsideEntries(const QEvent* event) const
{
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    return !ListBox1->indexAt(mouse->position().toPoint()).isValid();
}

bool TForm4::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1->viewport()) {
        // A double click anywhere on the list, below the last entry too, opens the selected board.
        if (event->type() == QEvent::MouseButtonDblClick) {
            ui::guarded(this, [this] { ListBox1DblClick(); });
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease)
            ListBox1Click();
        // The list would clear its selection for a press below the last entry, and then neither a double
        // click, Enter nor the delete button would know the board: the list keeps what is selected.
        const bool mouseEvent = event->type() == QEvent::MouseButtonPress ||
                                event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseMove;
        if (mouseEvent && isOutsideEntries(event))
            return true;
    } else if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ui::guarded(this, [this, key] { ListBox1KeyDown(key->key(), key->modifiers()); });
            return true;
        }
        // The keyboard's "+" and "-".
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Insert) {
                ui::guarded(this, [this] { Image2Click(); });
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                ui::guarded(this, [this] { Image3Click(); });
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm4::FormShow()
{
    // 1-3: the board window goes away; the list is ready for the user.
    if (m_context.hideBoard)
        m_context.hideBoard();
    Label4->hide();
    Image2->show();
    Image3->show();
    ListBox1->setEnabled(true);
    ListBox1->setFocus();
    lastTopIndex = listTopIndex();

    // 4: the four working folders. One that cannot be made ends the show here, as any error of a handler does;
    // the language stored goes on the windows first, so that the message and the window speak it.
    for (const QString& folder :
         {storage::Folder::Languages, storage::Folder::Ini, storage::Folder::Csv, storage::Folder::Setup}) {
        const QString path = storage::folderPath(folder);
        if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) {
            applyStoredLanguage();
            throw storage::IoError(storage::Message(storage::texts::CannotCreateFolder).arg(path));
        }
    }
    // What a killed save left in csv and setup goes now, as in ini when the boards are listed.
    for (const QString& folder : {storage::Folder::Csv, storage::Folder::Setup})
        storage::removeStaleTemporaryFiles(storage::folderPath(folder));

    // 5: settings; reading never creates the file.
    readSettings();

    // 6: the interface language of the selected entry.
    applyLanguage(ComboBoxEx1->currentText());

    // 7: the board window has saved its panels already; its board file is released.
    if (m_context.releaseBoardFile)
        m_context.releaseBoardFile();

    // 8-10: the boards.
    const QStringList names = start::boardNamesIn(storage::folderPath(storage::Folder::Ini));
    if (names.isEmpty()) {
        ui::Dialogs::current().message(this, QStringLiteral("No INI File availible!") + QChar(13) +
                                                 QStringLiteral("Application will be closed!"));
        ui::setNormalCursor();
        // Closed once the show has completed: a window cannot be closed from inside its own show.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    ListBox1->clear();
    for (const QString& name : names)
        ListBox1->addItem(new start::BoardListItem(name));
    ListBox1->sortItems();
    ListBox1->setCurrentRow(0);
}

void TForm4::applyStoredLanguage()
{
    // Nothing else can be reported now: a settings file that cannot be read gives the default language.
    int language = 0;
    try {
        language = storage::SettingsFile::read().languageIndex();
    } catch (const std::exception&) {
    }
    {
        const QSignalBlocker blocker(ComboBoxEx1);
        ComboBoxEx1->setCurrentIndex(language);
    }
    try {
        applyLanguage(ComboBoxEx1->currentText());
    } catch (const std::exception&) {
    }
}

void TForm4::readSettings()
{
    int language = 0;
    QPoint boardPlace(0, 0);
    try {
        const storage::SettingsFile settings = storage::SettingsFile::read();
        language = settings.languageIndex();
        boardPlace = settings.boardPosition();
    } catch (const std::exception& error) {
        // Reported once and read as defaults: the list and the language still come, and the user can go on.
        ui::reportError(this, error);
    }
    const QSignalBlocker blocker(ComboBoxEx1);
    ComboBoxEx1->setCurrentIndex(language);
    if (m_context.placeBoard)
        m_context.placeBoard(boardPlace);
}

void TForm4::Button1Click()
{
    close();
}

void TForm4::Image2Click()
{
    addBoard();
}

void TForm4::Image3Click()
{
    deleteSelectedBoard();
}

void TForm4::ListBox1Click()
{
    ListBox1->viewport()->update();
}

void TForm4::ListBox1DblClick()
{
    openSelectedBoard();
}

void TForm4::ListBox1KeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        openSelectedBoard();
}

void TForm4::openSelectedBoard()
{
    const int selected = ListBox1->currentRow();
    if (selected < 0 || !ListBox1->currentItem() || !ListBox1->currentItem()->isSelected())
        return;
    ui::setWaitCursor();
    Image2->hide();
    Image3->hide();
    Label4->show();
    ListBox1->setEnabled(false);
    ui::processPendingEvents();

    const QString boardFileName = boardFileNameOf(*ListBox1->item(selected));
    if (!m_context.openBoard || !m_context.openBoard(boardFileName)) {
        // The board could not be opened (its error was shown): stay here, ready for another try.
        restoreAfterFailedOpen();
        return;
    }
    hide();
    // Until it is called back the window needs no pixels: its window-system window and backing store go now,
    // and show() makes them anew.
    destroy();
    ui::setNormalCursor();
}

void TForm4::restoreAfterFailedOpen()
{
    if (m_context.hideBoard)
        m_context.hideBoard();
    if (m_context.releaseBoardFile)
        m_context.releaseBoardFile();
    Label4->hide();
    Image2->show();
    Image3->show();
    ListBox1->setEnabled(true);
    ListBox1->setFocus();
    ui::setNormalCursor();
}
