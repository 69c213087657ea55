#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The navigation pane (JvNavegacionUp): pages chosen by buttons at its foot, the first
// MaximizedCount of them large (24-pixel picture and caption), the others small in one row.
class NavigationPane : public QWidget
{
    Q_OBJECT

public:
    explicit NavigationPane(QWidget *parent = nullptr);

    int addPage(QWidget *pagina, const QString &texto, const QIcon &grande, const QIcon &pequena);
    void setPageText(int pagina, const QString &texto);
    int count() const;
    int activePage() const;
    // Makes the page active and runs the change handlers; the active page changes nothing.
    void setActivePage(int pagina);
    // Runs the change handlers for the page, also when it is already the active one.
    void runChange(int pagina);
    QWidget *page(int pagina) const;
    QToolButton *button(int pagina) const { return m_botones.value(pagina); }

    int maximizedCount() const { return m_maximizados; }
    void setMaximizedCount(int n);

Q_SIGNALS:
    void changing(int desde, int hacia);
    void changed(int pagina);

private:
    void colocarBotones();
    void checkButtons();

    QStackedWidget *m_paginas{nullptr};
    QVBoxLayout *m_grandes{nullptr};
    QHBoxLayout *m_pequenas{nullptr};
    QList<QToolButton *> m_botones;
    QList<QIcon> m_iconosGrandes;
    QList<QIcon> m_iconosPequenos;
    int m_maximizados{2};
};
