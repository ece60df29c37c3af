// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/start/TForm4.h"

#include "storage/Paths.h"
#include "storage/SettingsFile.h"
#include "ui/Translator.h"

#include <QComboBox>
#include <QListWidget>
#include <QScopeGuard>
#include <QSignalBlocker>

// The interface language: the flag list at the top right, the stored choice, and its texts on every window.

namespace {

// The entry of ComboBoxEx1 whose language is in effect, kept so a choice that could not be stored is undone.
const char* const LanguageInEffectProperty = "languageInEffect";

} // namespace

void TForm4::setUpLanguageList()
{
    ImageList1 = {QIcon(QStringLiteral(":/pictures/flag-de.svg")), QIcon(QStringLiteral(":/pictures/flag-en.svg"))};
    ComboBoxEx1->setEditable(false);
    ComboBoxEx1->setIconSize(QSize(25, 15));
    ComboBoxEx1->setMaxVisibleItems(15);
    for (int i = 0; i < ComboBoxEx1->count() && i < ImageList1.size(); ++i)
        ComboBoxEx1->setItemIcon(i, ImageList1.at(i));
    // Its colours are LanguageBox's own.
}

void TForm4::ComboBoxEx1Select(int index)
{
    // The list of boards is what the user came for: Enter opens a board right after a language was picked,
    // whether or not it could be stored.
    const QScopeGuard backToTheList([this] { ListBox1->setFocus(Qt::OtherFocusReason); });
    try {
        storage::SettingsFile::storeLanguage(index);
    } catch (...) {
        // Not stored, so not applied: the list shows the language that stays in effect.
        const QVariant inEffect = ComboBoxEx1->property(LanguageInEffectProperty);
        if (inEffect.isValid()) {
            const QSignalBlocker blocker(ComboBoxEx1);
            ComboBoxEx1->setCurrentIndex(inEffect.toInt());
        }
        throw;
    }
    applyLanguage(ComboBoxEx1->itemText(index));
}

void TForm4::ComboBoxEx1Change()
{
    // Nothing to do: the language changes when the user picks an entry (ComboBoxEx1Select), not when the shown
    // text changes, which the program itself does when it shows the stored choice.
}

void TForm4::applyLanguage(const QString& code)
{
    QString language = code;
    // A stored choice other than 0 or 1 names no entry and leaves the list without a selection: German, the
    // first entry, stands in for it as on a first start. The stored value is left as it is.
    if (language.isEmpty() && ComboBoxEx1->currentIndex() < 0 && ComboBoxEx1->count() > 0) {
        const QSignalBlocker blocker(ComboBoxEx1);
        ComboBoxEx1->setCurrentIndex(0);
        language = ComboBoxEx1->currentText();
    }
    ComboBoxEx1->setProperty(LanguageInEffectProperty, ComboBoxEx1->findText(language));

    const QList<QWidget*> windows = m_context.windows ? m_context.windows() : QList<QWidget*>{this};
    ui::Translator::applyLanguage(windows, storage::folderPath(storage::Folder::Languages), language);
}
