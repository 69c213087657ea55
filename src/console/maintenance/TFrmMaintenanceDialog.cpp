/*
 * Base for the maintenance dialogs. It keeps a form name and built-in texts, and creates a
 * WindowLanguage when the subclass calls loadLanguage. It resolves message keys through the
 * language file first, then the built-in table. Messages and database failures are shown under the
 * Atencion caption.
 */
#include "TFrmMaintenanceDialog.h"

#include "MaintenanceLog.h"
#include "db/DbError.h"
#include "lang/WindowLanguage.h"

TFrmMaintenanceDialog::TFrmMaintenanceDialog(const QString &formName, QHash<QString, QString> builtinTexts,
                                             QWidget *parent)
    : QDialog(parent), m_formName{formName}, m_builtin{std::move(builtinTexts)}
{
    setObjectName(formName);
    setModal(true);
    // Inserted after the caller's texts, so Atencion always has this built-in value whatever was
    // passed.
    m_builtin.insert(QStringLiteral("Atencion"), QStringLiteral("Atención"));
}

void TFrmMaintenanceDialog::loadLanguage(int language)
{
    // The language object is parented to the dialog, which deletes it.
    m_language = new WindowLanguage(this, m_formName);
    m_language->setLanguage(language);
}

QString TFrmMaintenanceDialog::text(const QString &key) const
{
    // Before loadLanguage runs, m_language is null and only the built-in table and the key itself
    // are used.
    if (m_language && m_language->file().contains(LanguageFile::Section::Strings, key))
        return m_language->text(key);
    // A key known nowhere is shown as itself.
    return m_builtin.value(key, key);
}

void TFrmMaintenanceDialog::message(MessageBoxes::Icon icon, const QString &key)
{
    MessageBoxes::show(this, icon, text(QStringLiteral("Atencion")), text(key));
}

void TFrmMaintenanceDialog::databaseFailed(const DbError &error, const char *what)
{
    // what goes only to the log; the dialog shows the database's message alone.
    qCWarning(lcMaintenance) << what << error.message();
    MessageBoxes::show(this, MessageBoxes::Icon::Error, text(QStringLiteral("Atencion")), error.message());
}
