/*
 * Builds the wake-on-LAN dialog and runs one task at a time. BtnOKClick reads the jobs from the
 * puestos table on the user-interface thread and hands them to a WolWorker thread. The worker's
 * signals come back to onLookupStarted, onLookupDone, onWolDone and onTaskEnded, which add
 * progress lines to the tree and, when learning, store each address found. m_state goes from Idle
 * to Running to Finished, and OK is ignored while Running. reject and the destructor detach a
 * running worker through abandonWorker, so no later signal reaches the dialog.
 */
#include "TFrmWol.h"

#include "ActionsLog.h"
#include "ActionsResources.h"
#include "WakeOnLan.h"
#include "config/ProgramFolder.h"
#include "config/ProgramSettings.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "lang/WindowLanguage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A lookup result equal to this after trimming counts as not learnt, the same as a blank one.
constexpr char kZeroMac[] = "00-00-00-00-00-00";

bool isLearnt(const QString &mac)
{
    return !mac.trimmed().isEmpty() && mac.trimmed() != QLatin1String(kZeroMac);
}

} // namespace

// All four labels are built and stacked, and only the first shows until showLabel picks another.
// The destination address comes from the program settings and the lookup gets default options;
// setDestination, setLookupOptions and setLookup can replace them before OK.
TFrmWol::TFrmWol(DbConnection &connection, int language, QWidget *parent)
    : QDialog(parent), m_connection{connection}
{
    // Runs before any ":/actions/" icon below is loaded.
    initActionsResources();
    setObjectName(QStringLiteral("FrmWol"));
    setWindowTitle(QStringLiteral("Encendido remoto W.O.L."));
    setWindowIcon(QIcon(QStringLiteral(":/actions/wake-on-lan.png")));
    setModal(true);
    resize(480, 360);

    const QString intro = QStringLiteral("Para configurar y habilitar el sistema de encendido remoto Wake on\r\n"
                                         "Lan (W.O.L.), ");
    // The order of texts and names matches Label (One, All, WolOne, WolAll), because showLabel
    // uses int(label) as the index.
    const QString texts[4] = {
        intro % QStringLiteral("este puesto debe estar encendido."),
        intro % QStringLiteral("los puestos de la sala deben estar todos encendidos."),
        QStringLiteral("Pulse Comenzar para iniciar el arranque W.O.L. del equipo seleccionado..."),
        QStringLiteral("Pulse Comenzar para iniciar el arranque W.O.L. de los equipos de la sala"),
    };
    const char *names[4] = {"lbl_one", "lbl_all", "lbl_wol_one", "lbl_wol"};
    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setPixmap(QIcon(QStringLiteral(":/actions/wake-on-lan.png")).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    header->addWidget(picture);
    auto *labels = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(texts[i], this);
        m_labels[i]->setObjectName(QLatin1String(names[i]));
        m_labels[i]->setWordWrap(true);
        m_labels[i]->setVisible(i == 0);
        labels->addWidget(m_labels[i]);
    }
    header->addLayout(labels, 1);
    layout->addLayout(header);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->setFocusPolicy(Qt::NoFocus);
    m_tree->setUniformRowHeights(true);
    layout->addWidget(m_tree, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("Co&menzar"), this);
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_ok->setIcon(QIcon(QStringLiteral(":/actions/power-on.png")));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TFrmWol::BtnOKClick);
    connect(m_cancel, &QPushButton::clicked, this, &TFrmWol::BtnCancelClick);

    // m_port keeps its default of 9 unless setDestination changes it.
    m_address = WakeOnLan::configuredAddress(ProgramSettings().path());
    // Gives m_lookup a working default, so a task can start without the opener setting options.
    setLookupOptions({});
    m_idioma = new WindowLanguage(this, QStringLiteral("FrmWol"));
    m_idioma->setLanguage(language);
}

TFrmWol::~TFrmWol()
{
    // A worker still running is detached and deletes itself later, so it never calls back into a
    // destroyed dialog.
    abandonWorker();
}

void TFrmWol::showLabel(Label label)
{
    // Exactly one label stays visible: for example, Label::WolAll is index 3, which is "lbl_wol".
    for (int i = 0; i < 4; ++i)
        m_labels[i]->setVisible(i == int(label));
}

void TFrmWol::setDestination(const QString &address, quint16 port)
{
    m_address = address;
    m_port = port;
}

void TFrmWol::setLookupOptions(const MacLookupOptions &options)
{
    // The options are captured by value, because the lambda runs later on the worker's thread and
    // must not depend on the caller's object.
    m_lookup = [options](const QString &host) { return ObtenerMAC(host, options); };
}

QString TFrmWol::tr2(const char *key) const
{
    return m_idioma->text(QLatin1String(key));
}

void TFrmWol::showEvent(QShowEvent *event)
{
    // A reshow keeps the lines of a running task; any other state starts with an empty tree.
    if (m_state != State::Running)
        m_tree->clear();
    QDialog::showEvent(event);
}

QTreeWidgetItem *TFrmWol::addLine(QTreeWidgetItem *parent, const QString &text, const QString &icon)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, text);
    if (!icon.isEmpty())
        item->setIcon(0, QIcon(QStringLiteral(":/actions/") + icon));
    // Expanding the parent keeps each new child visible, and scrolling keeps the newest line in
    // view.
    if (parent)
        parent->setExpanded(true);
    m_tree->scrollToItem(item);
    return item;
}

QList<WolJob> TFrmWol::learnJobs()
{
    QList<WolJob> jobs;
    // Single workstation: the host is read from puestos, and the list is empty when the row is
    // gone.
    if (m_registroPuesto > 0) {
        QSqlQuery row = m_connection.run(QStringLiteral("SELECT id, host FROM puestos WHERE id = :id"),
                                         {{QStringLiteral("id"), m_registroPuesto}});
        if (row.next())
            jobs.append({row.value(0).toInt(), row.value(1).toString(), {}});
        return jobs;
    }
    // Many workstations: an entry is kept only if its id is still in puestos, and its trimmed
    // caption is used as the host to look up.
    for (const ListEntry &entry : std::as_const(m_list)) {
        QSqlQuery row = m_connection.run(QStringLiteral("SELECT id FROM puestos WHERE id = :id"),
                                         {{QStringLiteral("id"), entry.id}});
        if (row.next())
            jobs.append({entry.id, entry.caption.trimmed(), {}});
    }
    return jobs;
}

QList<WolJob> TFrmWol::powerOnJobs()
{
    QList<WolJob> jobs;
    QSqlQuery rows;
    // If the group has a grupos row with a non-empty nombre, only its workstations are used;
    // otherwise every workstation is. For example, a group id with no row selects all.
    if (!m_varios) {
        rows = m_connection.run(QStringLiteral("SELECT id, host, mac FROM puestos WHERE id = :id"),
                                {{QStringLiteral("id"), m_registroPuesto}});
    } else {
        QSqlQuery group = m_connection.run(QStringLiteral("SELECT nombre FROM grupos WHERE id = :id"),
                                           {{QStringLiteral("id"), m_groupId}});
        if (group.next() && !group.value(0).toString().isEmpty())
            rows = m_connection.run(QStringLiteral("SELECT id, host, mac FROM puestos WHERE grupo = :grupo ORDER BY id"),
                                    {{QStringLiteral("grupo"), m_groupId}});
        else
            rows = m_connection.run(QStringLiteral("SELECT id, host, mac FROM puestos ORDER BY id"));
    }
    // mac is passed on as stored; the worker reports a blank one as not sent.
    while (rows.next())
        jobs.append({rows.value(0).toInt(), rows.value(1).toString(), rows.value(2).toString()});
    return jobs;
}

void TFrmWol::BtnOKClick()
{
    if (m_state == State::Running)
        return;
    // Drops any worker left over and resets the tree and m_current before m_jobs is replaced,
    // because the signal handlers index into m_jobs.
    abandonWorker();
    m_tree->clear();
    m_current = nullptr;
    try {
        // On a database error the message is shown, no worker starts, and m_state keeps its
        // previous value.
        m_jobs = m_task == WolWorker::Task::Learn ? learnJobs() : powerOnJobs();
    } catch (const DbError &error) {
        qCWarning(lcActions) << "wake-on-LAN dialog:" << error.message();
        addLine(nullptr, error.message());
        return;
    }
    m_cancel->setText(tr2("cancel1"));
    // Every power-on result line is added under this line.
    m_habilitando = addLine(nullptr, tr2("Habilitando"), QStringLiteral("wake-on-lan.png"));
    m_state = State::Running;

    // The sender lambda gets copies, so the worker's thread never reads dialog members, and a
    // later setDestination does not affect a running task.
    const QString address = m_address;
    const quint16 port = m_port;
    auto *worker = new WolWorker(m_task, m_jobs, m_lookup,
                                 [address, port](const QString &mac) { return EnviarWOL(mac, address, port); }, this);
    m_worker = worker;
    // The signals are connected before start, so no signal from the first job can be missed.
    connect(worker, &WolWorker::lookupStarted, this, &TFrmWol::onLookupStarted);
    connect(worker, &WolWorker::lookupDone, this, &TFrmWol::onLookupDone);
    connect(worker, &WolWorker::wolDone, this, &TFrmWol::onWolDone);
    connect(worker, &WolWorker::taskEnded, this, &TFrmWol::onTaskEnded);
    worker->start();
}

void TFrmWol::onLookupStarted(int job)
{
    // Guards against an index that does not match the current m_jobs.
    if (job < 0 || job >= m_jobs.size())
        return;
    // Each lookup opens a top-level line, and its result goes under it through m_current.
    m_current = addLine(nullptr, tr2("puesto") % u' ' % m_jobs[job].host, QStringLiteral("computer-16.png"));
}

QString TFrmWol::storeMac(const WolJob &job, const QString &mac)
{
    // The comparison ignores case and skips the job's own row. If another row holds the address,
    // nothing is written and its host is returned; a blank host becomes "?", so the caller's
    // isEmpty test still sees the conflict.
    QSqlQuery holder = m_connection.run(
        QStringLiteral("SELECT host FROM puestos WHERE UPPER(mac) = UPPER(:mac) AND id <> :id"),
        {{QStringLiteral("mac"), mac}, {QStringLiteral("id"), job.id}});
    if (holder.next())
        return holder.value(0).toString().isEmpty() ? QStringLiteral("?") : holder.value(0).toString();
    m_connection.execute(QStringLiteral("UPDATE puestos SET mac = :mac WHERE id = :id"),
                         {{QStringLiteral("mac"), mac}, {QStringLiteral("id"), job.id}});
    return {};
}

void TFrmWol::onLookupDone(int job, const QString &found)
{
    if (job < 0 || job >= m_jobs.size())
        return;
    const WolJob &entry = m_jobs[job];
    // With one workstation, a line reads as the key's text, the host and "..."; with many, the
    // key's text alone is enough, since it sits under that host's line.
    const bool one = m_registroPuesto > 0;
    // The address is trimmed and uppercased before it is tested and stored, so puestos.mac
    // receives the uppercase form.
    const QString mac = found.trimmed().toUpper();
    const auto line = [&](const char *key) {
        return one ? tr2(key) % u' ' % entry.host % QStringLiteral("...") : tr2(key);
    };
    if (!isLearnt(mac)) {
        addLine(m_current, line("fail"), QStringLiteral("not-connected.png"));
        return;
    }
    try {
        const QString holder = storeMac(entry, mac);
        if (!holder.isEmpty()) {
            addLine(m_current, tr2("macduplicada") % u' ' % mac % u' ' % holder, QStringLiteral("not-connected.png"));
            return;
        }
    } catch (const DbError &error) {
        qCWarning(lcActions) << "wake-on-LAN dialog: cannot store the address of" << entry.host << error.message();
        addLine(m_current, line("fail") % u' ' % error.message(), QStringLiteral("not-connected.png"));
        return;
    }
    addLine(m_current, line("success"), QStringLiteral("connected.png"));
    // Seventeen characters are six two-character pairs with five separators, and mid(i * 3, 2)
    // takes positions 0, 3, ..., 15: "AA-BB-CC-DD-EE-FF" gives AA, BB, CC, DD, EE and FF.
    if (m_macBoxes && mac.size() == 17) {
        QStringList pairs;
        for (int i = 0; i < 6; ++i)
            pairs << mac.mid(i * 3, 2);
        m_macBoxes(pairs);
    }
}

void TFrmWol::onWolDone(int job, bool sent)
{
    if (job < 0 || job >= m_jobs.size())
        return;
    const WolJob &entry = m_jobs[job];
    // A sent packet is reported with its address; a failure is reported with its host, since the
    // address may be blank.
    if (sent)
        addLine(m_habilitando, tr2("wolsuccess") % QStringLiteral("  ") % entry.mac.trimmed() % QStringLiteral("..."),
                QStringLiteral("power-on.png"));
    else
        addLine(m_habilitando, tr2("wolfail") % QStringLiteral("  ") % entry.host % QStringLiteral("..."),
                QStringLiteral("not-connected.png"));
}

void TFrmWol::onTaskEnded()
{
    addLine(nullptr, tr2("fin"));
    m_cancel->setText(tr2("cancel2"));
    m_state = State::Finished;
    // taskEnded is the last thing run() emits, so wait() returns promptly. Deleting the worker
    // also clears the QPointer.
    if (m_worker) {
        m_worker->wait();
        delete m_worker.data();
    }
    Q_EMIT taskFinished();
}

void TFrmWol::BtnCancelClick()
{
    reject();
}

void TFrmWol::reject()
{
    // A running task stops after its current workstation; the window closes at once even when
    // that workstation's lookup is still waiting for its timeout.
    abandonWorker();
    QDialog::reject();
}

void TFrmWol::abandonWorker()
{
    // Clears the pointer and disconnects first, so no queued signal reaches the dialog afterwards.
    // The worker checks the interruption request only between workstations.
    if (!m_worker)
        return;
    WolWorker *worker = m_worker.data();
    m_worker.clear();
    worker->disconnect(this);
    worker->requestInterruption();
    if (m_state == State::Running)
        m_state = State::Finished;
    // A finished worker can be deleted at once. A running one is unparented, so deleting the
    // dialog does not destroy a QThread that is still running, and it is deleted through the event
    // loop when it finishes.
    if (worker->isFinished()) {
        delete worker;
        return;
    }
    // It ends on its own within the lookup's timeouts and then deletes itself.
    worker->setParent(nullptr);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
}
