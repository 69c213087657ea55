#pragma once

#include <QObject>

class QWidget;
class TFrmMain;

// Keyboard navigation of the main window, on an application-wide event filter: Tab moves
// between the group tree, the view, the action bars and the conversation queue; Up, Down
// and Enter move and run the action bars' focus mark; every notch of the wheel becomes Up or Down.
class KeyboardNavigation : public QObject
{
    Q_OBJECT

public:
    static constexpr int kWheelNotch = 120;   // wheel units of one notch: one arrow key

    explicit KeyboardNavigation(TFrmMain &ventana);
    ~KeyboardNavigation() override;

    // The control Tab moves to from the one that has the focus; null: Qt's own Tab.
    QWidget *siguiente(QWidget *foco) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool teclaPulsada(QWidget *foco, int tecla);
    QWidget *vista() const;           // the grid or the list, whichever shows
    QWidget *arbolActivo() const;     // the group tree of the active page
    bool en(QWidget *foco, const QWidget *control) const;

    TFrmMain &m_ventana;
    int m_wheelDelta{0};   // wheel turn gathered towards the next notch
};
