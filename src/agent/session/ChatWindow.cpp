#include "ChatWindow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTime>
#include <QVBoxLayout>

ChatWindow::ChatWindow(QWidget *parent)
    : QWidget{parent, Qt::Window | Qt::WindowStaysOnTopHint}
{
    setObjectName(QStringLiteral("ChatWindow"));
    setWindowTitle(QStringLiteral("Mensajes del supervisor"));
    m_log = new QTextBrowser{this};
    m_log->setObjectName(QStringLiteral("ChatLog"));
    m_line = new QLineEdit{this};
    m_line->setObjectName(QStringLiteral("ChatLine"));
    m_line->setPlaceholderText(QStringLiteral("Escriba su respuesta"));
    m_line->setMaxLength(1000);
    m_send = new QPushButton{QStringLiteral("Enviar"), this};
    m_send->setObjectName(QStringLiteral("ChatSend"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_line, 1);
    row->addWidget(m_send);
    auto *layout = new QVBoxLayout{this};
    layout->addWidget(m_log, 1);
    layout->addLayout(row);
    connect(m_send, &QPushButton::clicked, this, &ChatWindow::send);
    connect(m_line, &QLineEdit::returnPressed, this, &ChatWindow::send);
    resize(420, 300);
}

void ChatWindow::append(const QString &who, const QString &text, const QString &color)
{
    m_log->append(QStringLiteral("<span style=\"color:%1\"><b>%2</b> %3:</span> %4")
                      .arg(color, QTime::currentTime().toString(QStringLiteral("HH:mm")), who.toHtmlEscaped(),
                           text.toHtmlEscaped()));
}

void ChatWindow::showSupervisorLine(const QString &text)
{
    append(QStringLiteral("Supervisor"), text, QStringLiteral("#1a4f8b"));
    open();
}

void ChatWindow::showNotice(const QString &text)
{
    append(QStringLiteral("Aviso"), text, QStringLiteral("#a01010"));
    open();
}

void ChatWindow::open()
{
    show();
    raise();
    activateWindow();
    m_line->setFocus();
}

void ChatWindow::send()
{
    const QString text = m_line->text().trimmed();
    if (text.isEmpty())
        return;
    append(QStringLiteral("Usted"), text, QStringLiteral("#2e6b2e"));
    m_line->clear();
    Q_EMIT lineTyped(text);
}
