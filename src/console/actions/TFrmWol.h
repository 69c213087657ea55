#pragma once

#include "MacLookup.h"
#include "WolWorker.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

class DbConnection;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class WindowLanguage;

// The wake-on-LAN dialog: learns the MAC addresses of switched-on workstations and stores
// them in puestos.mac, or powers workstations on, one or many, with the progress shown line
// by line. The opener sets the task, the target and the visible label, shows it modally and
// releases it afterwards.
//
//   TFrmWol dlg(datos.ADOConnection, idioma, this);
//   dlg.setTask(WolWorker::Task::PowerOn);
//   dlg.setVarios(true);
//   dlg.setGroupId(grupoSeleccionado);      // data of the second tree's selected node
//   dlg.showLabel(TFrmWol::Label::WolAll);
//   dlg.exec();
class TFrmWol : public QDialog
{
    Q_OBJECT

public:
    enum class Label { One, All, WolOne, WolAll };   // lbl_one, lbl_all, lbl_wol_one, lbl_wol
    enum class State { Idle, Running, Finished };
    // An entry of the main window's workstation list, in list order.
    struct ListEntry
    {
        int id{0};            // IdPuesto
        QString caption;
    };
    using MacBoxes = std::function<void(const QStringList &sixPairs)>;

    TFrmWol(DbConnection &connection, int language, QWidget *parent = nullptr);
    ~TFrmWol() override;

    void setTask(WolWorker::Task task) { m_task = task; }
    WolWorker::Task task() const { return m_task; }
    // puestos.id of the one workstation; 0 when the task covers many.
    void setRegistroPuesto(int puestoId) { m_registroPuesto = puestoId; }
    void setVarios(bool varios) { m_varios = varios; }
    void showLabel(Label label);
    // Learning for many: the workstation list as the main window shows it.
    void setWorkstationList(QList<ListEntry> entries) { m_list = std::move(entries); }
    // Powering on many: the Grupos ID of the second tree's selected node (anything else: all).
    void setGroupId(int groupId) { m_groupId = groupId; }
    // Opened from the modify-workstation dialog: a learnt address also goes into its six boxes.
    void setMacBoxes(MacBoxes fill) { m_macBoxes = std::move(fill); }
    // Where the packets go; by default config.ini's [WOL] Broadcast or 255.255.255.255, port 9.
    void setDestination(const QString &address, quint16 port);
    void setLookupOptions(const MacLookupOptions &options);
    void setLookup(WolWorker::Lookup lookup) { m_lookup = std::move(lookup); }

    State state() const { return m_state; }
    WindowLanguage *language() const { return m_idioma; }

    void BtnOKClick();
    void BtnCancelClick();

Q_SIGNALS:
    void taskFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    QList<WolJob> learnJobs();
    QList<WolJob> powerOnJobs();
    QTreeWidgetItem *addLine(QTreeWidgetItem *parent, const QString &text, const QString &icon = {});
    void onLookupStarted(int job);
    void onLookupDone(int job, const QString &mac);
    void onWolDone(int job, bool sent);
    void onTaskEnded();
    // Stores mac for the job's row unless another workstation holds it; the holder's host
    // otherwise. Throws DbError.
    QString storeMac(const WolJob &job, const QString &mac);
    void abandonWorker();
    QString tr2(const char *key) const;

    DbConnection &m_connection;
    WindowLanguage *m_idioma{nullptr};
    QLabel *m_labels[4]{};
    QTreeWidget *m_tree{nullptr};
    QPushButton *m_ok{nullptr};
    QPushButton *m_cancel{nullptr};
    QTreeWidgetItem *m_habilitando{nullptr};
    QTreeWidgetItem *m_current{nullptr};

    WolWorker::Task m_task{WolWorker::Task::Learn};
    int m_registroPuesto{0};
    bool m_varios{false};
    int m_groupId{0};
    QList<ListEntry> m_list;
    MacBoxes m_macBoxes;
    QString m_address;
    quint16 m_port{9};
    WolWorker::Lookup m_lookup;
    QList<WolJob> m_jobs;
    QPointer<WolWorker> m_worker;
    State m_state{State::Idle};
};
