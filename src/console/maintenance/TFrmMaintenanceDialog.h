#pragma once

#include "ui/MessageBoxes.h"

#include <QDialog>
#include <QHash>

class DbError;
class WindowLanguage;

// What the workstation and group dialogs share: their language object, message texts with
// built-in Spanish stand-ins, and the report of a database failure.
class TFrmMaintenanceDialog : public QDialog
{
    Q_OBJECT

public:
    WindowLanguage *language() const { return m_language; }
    // A message text: the language file's, else the built-in one, else the key.
    QString text(const QString &key) const;

protected:
    TFrmMaintenanceDialog(const QString &formName, QHash<QString, QString> builtinTexts, QWidget *parent);
    // Call once the widgets exist.
    void loadLanguage(int language);
    void message(MessageBoxes::Icon icon, const QString &key);
    void databaseFailed(const DbError &error, const char *what);

private:
    QString m_formName;
    QHash<QString, QString> m_builtin;
    WindowLanguage *m_language{nullptr};
};
