// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QLocale>
#include <QString>

class QObject;
class QWidget;

namespace storage {
class Message;
}

namespace ui {

class TranslationCatalogue;

// Puts an interface language on the program's windows, the list of which the application hands over, hidden
// controls included.
//
// Each control's design texts are recorded once, before its first translation, and every language is applied
// to them; so switching languages back and forth never translates a translation, and a text the catalogue
// lacks falls back to its design text. The texts handled, by property name:
//   "Caption"  the window title of a window; the text of a label, button or check box; a group box's title
//   "Hint"     the tool tip of any control
//   "Items"    the entries of a combo box that cannot be typed into (an editable box lists data, not texts)
//   "AccessibleName"  what a screen reader calls a control, for controls whose caption does not say it
// A text is looked up first under the context "<window class>.<control>.<property>" ("TForm4.Label9.Caption";
// "TForm2.Caption" for the window title), then without context by its design text. Empty texts are left alone.
//
// After its texts, each window receives a QEvent::LanguageChange, so that it can redo the texts it builds itself
// (through text()).
//
// The dynamic property "notranslate" keeps texts that are data or that the program builds itself: true keeps
// every text of the control, a property name (QString, comma-separated names, or QStringList) keeps only those.
class Translator {
public:
    // Base name of the translation files: the executable's file name without extension unless set otherwise.
    static QString programName();
    // Sets the base name (tests use "vitrack"); an empty name restores the executable's name.
    static void setProgramName(const QString& name);

    // Applies the language code: its catalogue from languagesFolder (see TranslationCatalogue::find) goes on
    // each of windows, and Qt's own texts (Yes, No, Cancel, OK) follow through Qt's "qtbase_<code>" translation
    // when it is installed. Without a readable catalogue nothing changes at all and the result is false. The
    // catalogue is read once per language: applying the same code from the same folder again reuses it.
    static bool applyLanguage(const QList<QWidget*>& windows, const QString& languagesFolder, const QString& code);

    // The language in effect goes on a window built after it was applied, so the window looks as if it had been
    // there all along: the catalogue that applyLanguage applied last, or nothing when none has been applied.
    static void applyLanguageInEffect(QWidget* window);
    // No language in effect any more: for a new set of windows, which start with their design texts.
    static void forgetLanguageInEffect();

    // Sets every text of window and its controls from catalogue, falling back to the design texts.
    static void translate(QWidget* window, const TranslationCatalogue& catalogue);

    // The translation of designText in the language on the windows (while a language goes on a window: that
    // language), looked up as a control's text is; designText itself when no language is in effect or the
    // catalogue lacks it. For texts a window builds itself from words of its design.
    static QString text(const QString& context, const QString& designText);
    // A message of the program's own in the language on the windows: its sources (see storage::texts) looked up
    // as texts without context, each falling back to its English source.
    static QString text(const storage::Message& message);
    // The locale of the language on the windows, for the dates and numbers the program writes into its texts.
    static QLocale localeInEffect();

    // Marks property of control as the program's own: it is never translated.
    static void keepUntranslated(QObject* control, const QString& property);

    // One text the translator handles: its context and its design text.
    struct Text {
        QString context;
        QString designText;
    };
    // Every text of window and its controls that a language replaces (texts kept by "notranslate" and empty
    // texts are not listed). Records the design texts if that has not happened yet.
    static QList<Text> texts(QWidget* window);
};

} // namespace ui
