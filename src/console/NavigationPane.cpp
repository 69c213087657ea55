/*
 * A navigation panel that stacks its pages above one checkable button per page. The buttons fall
 * into two groups: the first m_maximizados buttons are large, in a column, and the rest are small
 * icons in a bottom row. addPage keeps each page's button and its two icons in lists indexed by
 * page number. A click goes through setActivePage and runChange, which emit changing before
 * switching the stack and changed after it. checkButtons then leaves only the active page's button
 * pressed.
 */
#include "NavigationPane.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

NavigationPane::NavigationPane(QWidget *parent) : QWidget{parent}
{
    setObjectName(QStringLiteral("JvNavegacionUp"));
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    m_paginas = new QStackedWidget(this);
    // Stretch 1 gives the pages all the spare height above the line and buttons.
    columna->addWidget(m_paginas, 1);
    auto *linea = new QFrame(this);
    linea->setFrameShape(QFrame::HLine);
    linea->setFrameShadow(QFrame::Sunken);
    columna->addWidget(linea);
    m_grandes = new QVBoxLayout;
    m_grandes->setSpacing(1);
    columna->addLayout(m_grandes);
    m_pequenas = new QHBoxLayout;
    m_pequenas->setContentsMargins(4, 2, 4, 2);
    // The stretch comes first in the small row, so the small buttons added later line up on its
    // right.
    m_pequenas->addStretch(1);
    columna->addLayout(m_pequenas);
}

int NavigationPane::addPage(QWidget *pagina, const QString &texto, const QIcon &grande, const QIcon &pequena)
{
    const int indice = m_paginas->addWidget(pagina);
    auto *boton = new QToolButton(this);
    // The button's object name is the page's object name followed by "Button".
    boton->setObjectName(pagina->objectName() + QStringLiteral("Button"));
    boton->setText(texto);
    boton->setCheckable(true);
    boton->setAutoRaise(true);
    // Buttons never take keyboard focus, so clicking one leaves the focus where it was.
    boton->setFocusPolicy(Qt::NoFocus);
    // The index is captured when the page is added; pages are only ever appended, so it stays
    // right.
    connect(boton, &QToolButton::clicked, this, [this, indice] { setActivePage(indice); });
    m_botones.append(boton);
    m_iconosGrandes.append(grande);
    m_iconosPequenos.append(pequena);
    // The buttons are re-laid after every addition, so a new button joins the group its position
    // puts it in.
    colocarBotones();
    return indice;
}

void NavigationPane::setPageText(int pagina, const QString &texto)
{
    // value gives null for an unknown page, which is then ignored.
    if (QToolButton *b = m_botones.value(pagina)) {
        b->setText(texto);
        b->setToolTip(texto);
    }
}

int NavigationPane::count() const
{
    return m_paginas->count();
}

int NavigationPane::activePage() const
{
    return m_paginas->currentIndex();
}

QWidget *NavigationPane::page(int pagina) const
{
    return m_paginas->widget(pagina);
}

void NavigationPane::setActivePage(int pagina)
{
    if (pagina < 0 || pagina >= count())
        return;
    if (pagina == activePage()) {
        checkButtons();   // a click on the active page's button leaves it pressed
        return;
    }
    runChange(pagina);
}

void NavigationPane::runChange(int pagina)
{
    if (pagina < 0 || pagina >= count())
        return;
    // changing carries the old and new index and comes before the switch, so its receivers still
    // see the old page as active.
    Q_EMIT changing(activePage(), pagina);
    m_paginas->setCurrentIndex(pagina);
    checkButtons();
    Q_EMIT changed(pagina);
}

void NavigationPane::checkButtons()
{
    for (int i = 0; i < m_botones.size(); ++i)
        m_botones.at(i)->setChecked(i == activePage());
}

void NavigationPane::setMaximizedCount(int n)
{
    // For example, 5 with three buttons becomes 3, and -1 becomes 0.
    m_maximizados = std::clamp(n, 0, int(m_botones.size()));
    colocarBotones();
}

void NavigationPane::colocarBotones()
{
    // A button may sit in either layout, so it is taken out of both. All buttons are then added
    // back in page order.
    for (QToolButton *b : m_botones) {
        m_grandes->removeWidget(b);
        m_pequenas->removeWidget(b);
    }
    for (int i = 0; i < m_botones.size(); ++i) {
        QToolButton *b = m_botones.at(i);
        // Pages with an index below m_maximizados get 24-pixel icons with text in the column; the
        // rest get 16-pixel icons only, in the row.
        if (i < m_maximizados) {
            b->setIcon(m_iconosGrandes.at(i));
            b->setIconSize(QSize(24, 24));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            b->setMinimumHeight(32);
            m_grandes->addWidget(b);
        } else {
            b->setIcon(m_iconosPequenos.at(i));
            b->setIconSize(QSize(16, 16));
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
            b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            b->setMinimumHeight(22);
            m_pequenas->addWidget(b);
        }
    }
}
