#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class WindowLanguage;

// The viewer's settings: the port of the workstations' VNC servers.
class TFrmConfigVNC : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DefaultPort = 5900;

    TFrmConfigVNC(int language, QWidget *parent = nullptr);

    // config.ini, section VNC, key VNCPort.
    static int storedPort();
    static void storePort(const QString &port);

    QLineEdit *EditPort{nullptr};
    QPushButton *BtnOK{nullptr};
    QPushButton *BtnCancel{nullptr};

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
};
