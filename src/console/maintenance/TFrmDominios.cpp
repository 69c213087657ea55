/*
 * Builds a picker tree filled by NetworkProvider signals. browse asks every provider for its
 * domains. Each listed domain becomes a top-level node with a waiting child and triggers a request
 * for its computers, and the answer replaces the waiting child. Every node carries its provider
 * under ProviderRole, and notes are marked under NoteRole so they can never be chosen.
 * PTShellTreeChange enables OK only for a real node at the depth the mode wants.
 */
#include "TFrmDominios.h"

#include "MaintenanceLog.h"
#include "NetworkProvider.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Item data slots: the answering provider as a QObject pointer, and a flag marking waiting and
// unavailable notes.
constexpr int ProviderRole{Qt::UserRole};
constexpr int NoteRole{Qt::UserRole + 1};

} // namespace

TFrmDominios::TFrmDominios(const QList<NetworkProvider *> &providers, Mode mode, int language, QWidget *parent)
    : TFrmMaintenanceDialog(QStringLiteral("FrmDominios"),
                            {{QStringLiteral("Buscando"), QStringLiteral("Buscando...")},
                             {QStringLiteral("NoDisponible"), QStringLiteral("no disponible")}},
                            parent),
      m_providers{providers}, m_mode{mode}
{
    setWindowTitle(QStringLiteral("Seleccionar un equipo o dominio"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("PTShellTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_btnOK = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnOK->setEnabled(false);
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_btnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    resize(380, 420);

    // Double-click goes through btnOKClick, so it accepts only where the OK button would.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TFrmDominios::PTShellTreeChange);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &TFrmDominios::btnOKClick);
    connect(m_btnOK, &QPushButton::clicked, this, &TFrmDominios::btnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Each lambda captures its provider so the handlers know which one answered.
    for (NetworkProvider *provider : m_providers) {
        connect(provider, &NetworkProvider::domainsListed, this,
                [this, provider](const QStringList &domains) { domainsListed(provider, domains); });
        connect(provider, &NetworkProvider::computersListed, this,
                [this, provider](const QString &domain, const QStringList &computers) {
                    computersListed(provider, domain, computers);
                });
        connect(provider, &NetworkProvider::unavailable, this,
                [this, provider](const QString &note) { unavailable(provider, note); });
    }
    loadLanguage(language);
}

void TFrmDominios::showEvent(QShowEvent *event)
{
    TFrmMaintenanceDialog::showEvent(event);
    // Called on every show; the m_browsing guard in browse makes only the first one ask the
    // providers.
    browse();
}

void TFrmDominios::browse()
{
    // m_browsing is never reset, so the providers are asked once per dialog.
    if (m_browsing)
        return;
    m_browsing = true;
    for (NetworkProvider *provider : m_providers)
        provider->requestDomains();
}

int TFrmDominios::depthOf(const QTreeWidgetItem *item) const
{
    int depth = 0;
    // Counts the item and its ancestors: a top-level domain gives 1, a computer under it 2.
    for (; item; item = item->parent())
        ++depth;
    return depth;
}

QTreeWidgetItem *TFrmDominios::domainNode(NetworkProvider *provider, const QString &domain) const
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = m_tree->topLevelItem(i);
        // Matching on provider, note flag and text means the same domain name from two providers
        // gives two nodes, and an unavailable note is never taken for a domain.
        if (node->data(0, ProviderRole).value<QObject *>() == provider && !node->data(0, NoteRole).toBool()
            && node->text(0) == domain)
            return node;
    }
    return nullptr;
}

void TFrmDominios::domainsListed(NetworkProvider *provider, const QStringList &domains)
{
    for (const QString &domain : domains) {
        // A domain already in the tree is skipped, so a repeated answer neither duplicates the
        // node nor asks for its computers again.
        if (domainNode(provider, domain))
            continue;
        auto *node = new QTreeWidgetItem(m_tree, {domain});
        node->setData(0, ProviderRole, QVariant::fromValue<QObject *>(provider));
        node->setIcon(0, style()->standardIcon(QStyle::SP_DriveNetIcon));
        node->setToolTip(0, provider->kindName());
        auto *waiting = new QTreeWidgetItem(node, {text(QStringLiteral("Buscando"))});
        waiting->setData(0, NoteRole, true);
        // Enabled without ItemIsSelectable, so the waiting text shows but can't be picked.
        waiting->setFlags(Qt::ItemIsEnabled);
        node->setExpanded(true);
        provider->requestComputers(domain);
    }
}

void TFrmDominios::computersListed(NetworkProvider *provider, const QString &domain, const QStringList &computers)
{
    QTreeWidgetItem *node = domainNode(provider, domain);
    // Computers for a domain that has no node are dropped.
    if (!node)
        return;
    // Walking backwards keeps the remaining indexes valid while notes are removed; takeChild
    // detaches and delete frees.
    for (int i = node->childCount() - 1; i >= 0; --i) {
        if (node->child(i)->data(0, NoteRole).toBool())
            delete node->takeChild(i);
    }
    for (const QString &computer : computers) {
        auto *child = new QTreeWidgetItem(node, {computer});
        child->setData(0, ProviderRole, QVariant::fromValue<QObject *>(provider));
        child->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
    }
    // The children changed, so the OK button's state is worked out again.
    PTShellTreeChange();
}

void TFrmDominios::unavailable(NetworkProvider *provider, const QString &note)
{
    qCInfo(lcMaintenance) << provider->kindName() << "not available:" << note;
    // Shown as the provider's kind name, ": ", the "NoDisponible" text, then the note in brackets.
    auto *node = new QTreeWidgetItem(m_tree, {provider->kindName() + u": " + text(QStringLiteral("NoDisponible"))
                                              + u" (" + note + u')'});
    node->setData(0, ProviderRole, QVariant::fromValue<QObject *>(provider));
    node->setData(0, NoteRole, true);
    node->setFlags(Qt::ItemIsEnabled);
    node->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxInformation));
    node->setToolTip(0, note);
}

QString TFrmDominios::selectedName() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    // A note item gives an empty name, like no selection.
    return item && !item->data(0, NoteRole).toBool() ? item->text(0) : QString();
}

NetworkProvider *TFrmDominios::selectedProvider() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    // qobject_cast gives null when the stored object is not a NetworkProvider.
    return item ? qobject_cast<NetworkProvider *>(item->data(0, ProviderRole).value<QObject *>()) : nullptr;
}

void TFrmDominios::PTShellTreeChange()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    const int wanted = m_mode == Mode::Computer ? ComputerDepth : DomainDepth;
    // In mode Computer wanted is 2, so a domain node at depth 1 keeps OK disabled even though it
    // is a real node.
    m_btnOK->setEnabled(item && !item->data(0, NoteRole).toBool() && depthOf(item) == wanted);
}

void TFrmDominios::btnOKClick()
{
    // Double-clicking a node that OK would refuse does nothing.
    if (m_btnOK->isEnabled() && m_tree->currentItem())
        accept();
}
