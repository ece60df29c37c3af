// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Translator.h"

#include "storage/Message.h"
#include "storage/TranslationCatalogue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QSignalBlocker>
#include <QTranslator>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <utility>

namespace ui {

namespace {

const char* const DesignTextsProperty = "designTexts";
const char* const NoTranslateProperty = "notranslate";
const QString Caption = QStringLiteral("Caption");
const QString Hint = QStringLiteral("Hint");
const QString Items = QStringLiteral("Items");
const QString AccessibleName = QStringLiteral("AccessibleName");

QString g_programName;
QPointer<QTranslator> g_qtTranslator;
QString g_qtTranslatorCode; // the code g_qtTranslator was loaded for
// The catalogue applyLanguage applied last; a language without a catalogue changes nothing, this included.
std::optional<TranslationCatalogue> g_inEffect;
QString g_codeInEffect;
// The catalogue that translate() is putting on a window, while it does.
const TranslationCatalogue* g_applying = nullptr;

// The catalogue last read, kept until the language (or its folder) changes: the start window applies the language
// every time it is shown, and each read of a PO file costs memory that libgettextpo never gives back.
struct ReadCatalogue {
    QString folder;
    QString programName;
    QString code;
    std::optional<TranslationCatalogue> catalogue;
};
std::optional<ReadCatalogue> g_lastRead;

const std::optional<TranslationCatalogue>& catalogueFor(const QString& folder, const QString& programName,
                                                        const QString& code)
{
    if (!g_lastRead || g_lastRead->folder != folder || g_lastRead->programName != programName ||
        g_lastRead->code != code)
        g_lastRead = ReadCatalogue{folder, programName, code, TranslationCatalogue::find(folder, programName, code)};
    return g_lastRead->catalogue;
}

// True when "notranslate" is true: every text of the control is the program's own.
bool keepsEverything(const QObject* control)
{
    const QVariant mark = control->property(NoTranslateProperty);
    return mark.typeId() == QMetaType::Bool && mark.toBool();
}

QStringList keptProperties(const QObject* control)
{
    const QVariant mark = control->property(NoTranslateProperty);
    if (mark.typeId() == QMetaType::QStringList)
        return mark.toStringList();
    if (mark.typeId() == QMetaType::QString) {
        QStringList names = mark.toString().split(u',', Qt::SkipEmptyParts);
        for (QString& name : names)
            name = name.trimmed();
        return names;
    }
    return {};
}

bool isKept(const QObject* control, const QString& property)
{
    return keepsEverything(control) || keptProperties(control).contains(property, Qt::CaseInsensitive);
}

// The caption of a control, or nullopt for a control without one.
std::optional<QString> captionOf(const QWidget* control, bool isWindow)
{
    if (isWindow)
        return control->windowTitle();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    return std::nullopt;
}

void setCaption(QWidget* control, bool isWindow, const QString& text)
{
    if (isWindow)
        control->setWindowTitle(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
}

// A combo box whose entries are texts of the design; an editable box lists data to pick from.
QComboBox* textListOf(QWidget* control)
{
    auto* combo = qobject_cast<QComboBox*>(control);
    return combo && !combo->isEditable() ? combo : nullptr;
}

// The design texts of control, recorded the first time they are asked for.
QVariantMap designTextsOf(QWidget* control, bool isWindow)
{
    const QVariant recorded = control->property(DesignTextsProperty);
    if (recorded.isValid())
        return recorded.toMap();
    QVariantMap texts;
    if (const std::optional<QString> caption = captionOf(control, isWindow))
        texts.insert(Caption, *caption);
    texts.insert(Hint, control->toolTip());
    texts.insert(AccessibleName, control->accessibleName());
    if (const QComboBox* combo = textListOf(control)) {
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries.append(combo->itemText(i));
        texts.insert(Items, entries);
    }
    control->setProperty(DesignTextsProperty, texts);
    return texts;
}

// The window itself and its controls; Qt's own inner widgets and widgets of other windows are not ours.
QList<QWidget*> controlsOf(QWidget* window)
{
    QList<QWidget*> controls{window};
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    for (QWidget* child : children)
        if (!child->objectName().startsWith(QStringLiteral("qt_")) && child->window() == window)
            controls.append(child);
    return controls;
}

// "TForm4.Label9" for a control, "TForm4" for the window; empty for a control without a name.
QString contextPrefix(const QWidget* window, const QWidget* control)
{
    const QString windowClass = QString::fromLatin1(window->metaObject()->className());
    if (control == window)
        return windowClass;
    if (control->objectName().isEmpty())
        return {};
    return windowClass + u'.' + control->objectName();
}

QString contextOf(const QString& prefix, const QString& property)
{
    return prefix.isEmpty() ? QString() : prefix + u'.' + property;
}

// One text of a window that a language replaces.
struct TextSlot {
    QWidget* control;
    QString property; // Caption, Hint or Items
    int item;         // the entry, for Items
    QString context;
    QString designText;
};

// Every text of window and its controls that a language replaces, with its design text. Texts kept by
// "notranslate" and empty texts are left out, and so are the entries of a combo box that no longer holds the
// entries of its design.
QList<TextSlot> textSlotsOf(QWidget* window)
{
    QList<TextSlot> textSlots;
    const QList<QWidget*> controls = controlsOf(window);
    for (QWidget* control : controls) {
        const QVariantMap design = designTextsOf(control, control == window);
        if (keepsEverything(control))
            continue;
        const QString prefix = contextPrefix(window, control);
        for (const QString& property : {Caption, Hint, AccessibleName}) {
            const QString text = design.value(property).toString();
            if (!text.isEmpty() && !isKept(control, property))
                textSlots.append({control, property, -1, contextOf(prefix, property), text});
        }
        const QStringList entries = design.value(Items).toStringList();
        const QComboBox* combo = textListOf(control);
        if (combo && combo->count() == entries.size() && !isKept(control, Items))
            for (int i = 0; i < entries.size(); ++i)
                if (!entries.at(i).isEmpty())
                    textSlots.append({control, Items, i, contextOf(prefix, Items), entries.at(i)});
    }
    return textSlots;
}

// Puts Qt's own translation of code on the application in place of the previous one; without one, Qt's
// built-in English texts apply.
void installQtTranslation(const QString& code)
{
    if (!QCoreApplication::instance())
        return;
    // The start window applies its language every time it shows; Qt's files are read only on a change.
    if (g_qtTranslator && g_qtTranslatorCode == code)
        return;
    if (g_qtTranslator) {
        QCoreApplication::removeTranslator(g_qtTranslator);
        delete g_qtTranslator;
    }
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        g_qtTranslator = translator.release();
        g_qtTranslatorCode = code;
    }
}

} // namespace

QString Translator::programName()
{
    if (!g_programName.isEmpty())
        return g_programName;
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void Translator::setProgramName(const QString& name)
{
    g_programName = name;
}

bool Translator::applyLanguage(const QList<QWidget*>& windows, const QString& languagesFolder, const QString& code)
{
    const std::optional<TranslationCatalogue>& catalogue = catalogueFor(languagesFolder, programName(), code);
    if (!catalogue)
        return false;
    // In effect before Qt's translation goes on, whose installing tells every window of a language change.
    g_inEffect = catalogue;
    g_codeInEffect = code;
    for (QWidget* window : windows)
        translate(window, *catalogue);
    installQtTranslation(code);
    return true;
}

void Translator::applyLanguageInEffect(QWidget* window)
{
    if (g_inEffect)
        translate(window, *g_inEffect);
}

void Translator::forgetLanguageInEffect()
{
    g_inEffect.reset();
    g_codeInEffect.clear();
}

void Translator::translate(QWidget* window, const TranslationCatalogue& catalogue)
{
    const QList<TextSlot> textSlots = textSlotsOf(window);
    for (const TextSlot& slot : textSlots) {
        const QString text = catalogue.lookup(slot.context, slot.designText).value_or(slot.designText);
        if (slot.property == Caption) {
            setCaption(slot.control, slot.control == window, text);
        } else if (slot.property == Hint) {
            slot.control->setToolTip(text);
        } else if (slot.property == AccessibleName) {
            slot.control->setAccessibleName(text);
        } else if (auto* combo = qobject_cast<QComboBox*>(slot.control)) {
            const QSignalBlocker blocker(combo);
            combo->setItemText(slot.item, text);
        }
    }
    const TranslationCatalogue* previous = std::exchange(g_applying, &catalogue);
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(window, &languageChange);
    g_applying = previous;
}

QString Translator::text(const QString& context, const QString& designText)
{
    const TranslationCatalogue* catalogue = g_applying ? g_applying : g_inEffect ? &*g_inEffect : nullptr;
    return catalogue ? catalogue->lookup(context, designText).value_or(designText) : designText;
}

QLocale Translator::localeInEffect()
{
    // Dates and numbers follow the language on the windows; without one, the program's own texts are English.
    return QLocale(g_codeInEffect.isEmpty() ? QStringLiteral("en") : g_codeInEffect);
}

QString Translator::text(const storage::Message& message)
{
    return message.toString([](const QString& source) { return text(QString(), source); });
}

void Translator::keepUntranslated(QObject* control, const QString& property)
{
    if (!control || isKept(control, property))
        return;
    QStringList names = keptProperties(control);
    names.append(property);
    control->setProperty(NoTranslateProperty, names);
}

QList<Translator::Text> Translator::texts(QWidget* window)
{
    QList<Text> result;
    const QList<TextSlot> textSlots = textSlotsOf(window);
    for (const TextSlot& slot : textSlots)
        result.append({slot.context, slot.designText});
    return result;
}

} // namespace ui
