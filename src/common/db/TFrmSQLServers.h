#pragma once

#include "db/SqlServerBrowser.h"

#include <QDialog>
#include <QIcon>

class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class WindowLanguage;

// "Browse for SQL Servers": lists the database servers that answer (SqlServerBrowser) under a
// root entry "Database Engine" and lets the user pick one. The login dialog shows it modally and,
// when it closes with OK and serverSelected(), takes selectedServer().
class TFrmSQLServers : public QDialog
{
    Q_OBJECT

public:
    static constexpr int LoadDelayMs{500};   // lets the dialog paint before browsing starts
    enum class Picture { Engine = 0, Server = 1 };
    // The servers offered: those the chosen connection type can use.
    enum class ServerKind { Any, SqlServer, PostgreSQL };

    explicit TFrmSQLServers(int language = 1, QWidget *parent = nullptr);

    // Before the dialog is shown; the browser's process-wide defaults otherwise.
    void setBrowserOptions(const SqlServerBrowser::Options &options);
    // Before the dialog is shown; narrows whatever options the browser has.
    void setServerKind(ServerKind kind) { m_kind = kind; }
    ServerKind serverKind() const { return m_kind; }

    // TimerLoad's tag: 0 until the list has been filled, then 1.
    bool isLoaded() const;
    // True when the selected entry is a server (below the root).
    bool serverSelected() const;
    // The selected server's name; empty when the root or nothing is selected.
    QString selectedServer() const;

    WindowLanguage *language() const { return m_language; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    QString languageText(const QString &key, const QString &builtin) const;

    void TimerLoadTimer();
    void ListLoaded(const QStringList &servers);
    void JvTreeViewClick();

    QTabWidget *m_pageControl{nullptr};
    QLabel *m_label{nullptr};
    QTreeWidget *m_tree{nullptr};
    QPushButton *m_btnOK{nullptr};
    QPushButton *m_btnCancel{nullptr};
    QPushButton *m_btnHelp{nullptr};
    QTimer *m_timerLoad{nullptr};
    SqlServerBrowser *m_browser{nullptr};
    WindowLanguage *m_language{nullptr};
    ServerKind m_kind{ServerKind::Any};
    QIcon m_pictures[2];
};
