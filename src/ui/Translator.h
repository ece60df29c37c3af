#pragma once

#include <QList>
#include <QString>

class QObject;
class QWidget;

namespace ui {

class TranslationCatalogue;

// Puts an interface language on the program's windows: every top-level widget whose object name starts with
// "Form", hidden controls included.
//
// Each control's design texts are recorded once, before its first translation, and every language is applied
// to them; so switching languages back and forth never translates a translation, and a text the catalogue
// lacks falls back to its design text. The texts handled, by property name:
//   "Caption"  the window title of a window; the text of a label, button or check box; a group box's title
//   "Hint"     the tool tip of any control
//   "Items"    the entries of a combo box that cannot be typed into (an editable box lists data, not texts)
// A text is looked up first under the context "<window class>.<control>.<property>" ("TForm4.Label9.Caption";
// "TForm2.Caption" for the window title), then without context by its design text. Empty texts are left alone.
//
// The dynamic property "notranslate" keeps texts that are data or that the program builds itself: true keeps
// every text of the control, a property name (QString, comma-separated names, or QStringList) keeps only those.
class Translator {
public:
    // Base name of the translation files: the executable's file name without extension unless set otherwise.
    static QString programName();
    // Sets the base name (tests use "vitrack"); an empty name restores the executable's name.
    static void setProgramName(const QString& name);

    // The windows a language applies to, in no particular order.
    static QList<QWidget*> windows();

    // Applies the language code: its catalogue from languagesFolder (see TranslationCatalogue::find) goes on
    // every window, and Qt's own texts (Yes, No, Cancel, OK) follow through Qt's "qtbase_<code>" translation
    // when it is installed. Without a readable catalogue nothing changes at all and the result is false. The
    // catalogue is read once per language: applying the same code from the same folder again reuses it.
    static bool applyLanguage(const QString& languagesFolder, const QString& code);

    // Sets every text of window and its controls from catalogue, falling back to the design texts.
    static void translate(QWidget* window, const TranslationCatalogue& catalogue);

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
