/*
 * Runs PermissionRule for the current supervisor and turns its verdict into a bool for the console
 * windows. A database error and a plain refusal each show a dialog. A supervisor without an
 * operator row is refused with only a log line.
 */
#include "PermissionCheck.h"

#include "MaintenanceLog.h"
#include "db/DbError.h"
#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"

PermissionCheck::PermissionCheck(DbConnection &connection, SupervisorSource supervisor, QWidget *window)
    : m_connection{connection}, m_supervisor{std::move(supervisor)}, m_window{window}
{
}

QString PermissionCheck::refusalText(const QString &supervisor, const QString &noPermiso)
{
    // With supervisor "OPER1" and noPermiso "No permitido" this gives "OPER1:\n\nNo permitido".
    return supervisor + u":\n\n" + noPermiso;
}

bool PermissionCheck::check(PermissionRule::Permission permission)
{
    // The supervisor is read anew at each check; with no source set, an empty name is checked.
    const QString supervisor = m_supervisor ? m_supervisor() : QString();
    const QString caption = WindowLanguage::lookup(m_window, QStringLiteral("Atencion"));
    PermissionRule::Verdict verdict{PermissionRule::Verdict::Refused};
    try {
        verdict = PermissionRule::evaluate(m_connection, supervisor, permission);
    } catch (const DbError &error) {
        qCWarning(lcMaintenance) << "permission check failed:" << error.message();
        MessageBoxes::show(m_window, MessageBoxes::Icon::Error, caption, error.message());
        // A read failure counts as a refusal; the database's message has already been shown.
        return false;
    }
    switch (verdict) {
    case PermissionRule::Verdict::Allowed:
        return true;
    case PermissionRule::Verdict::NoOperator:
        qCInfo(lcMaintenance) << "no operator row for" << supervisor << "- refused";
        return false;
    case PermissionRule::Verdict::Refused:
        // Only Refused breaks out of the switch to reach the warning below.
        break;
    }
    MessageBoxes::show(m_window, MessageBoxes::Icon::Warning, caption,
                       refusalText(supervisor, WindowLanguage::lookup(m_window, QStringLiteral("NoPermiso"))));
    return false;
}
