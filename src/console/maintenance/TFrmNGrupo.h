#pragma once

#include "TFrmMaintenanceDialog.h"

class DbConnection;
class QLineEdit;
class QPushButton;

// "Grupo": the name of a new group, or a new name for one. Writes nothing: OK means the name
// in EditNombre is to be written by the caller (MaintenanceService::addGroup / renameGroup).
class TFrmNGrupo : public TFrmMaintenanceDialog
{
    Q_OBJECT

public:
    static constexpr int NameMaxLength{49};

    TFrmNGrupo(DbConnection &connection, int language = 1, QWidget *parent = nullptr);

    // A new group: newGroup(); a rename: renameGroup(its ID, its name). Sets the caption.
    void newGroup();
    void renameGroup(int id, const QString &name);

    int id_grupo{0};
    QString nombre_anterior;
    QString name() const;

    void BtnOKClick();

private:
    DbConnection &m_connection;
    QLineEdit *m_editNombre{nullptr};
    QPushButton *m_btnOK{nullptr};
    QPushButton *m_btnCancel{nullptr};
};
