#pragma once

#include "db/TDatos.h"

#include <QTimer>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;
class TFrmAcceso;
class VncView;
class WindowLanguage;

// The viewer's main window: fourteen panes on three pages (nine, four and one), each showing
// one workstation's screen, started and stopped on its own and opened large in a zoom window.
class TFrmMainVNC : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PaneCount = 14;
    static constexpr int ClientWidth = 825;
    static constexpr int ClientHeight = 647;
    static constexpr int PictureStart = 2;   // play_n's pictures
    static constexpr int PictureStop = 3;

    explicit TFrmMainVNC(QWidget *parent = nullptr);
    ~TFrmMainVNC() override;

    TDatos &datos() { return m_datos; }
    int vncPort() const { return m_vncPort; }
    int language() const;
    // A message text of the active language (Strings of FrmMainVNC.sil).
    QString text(const QString &key) const;
    // After the login: the tables, the workstation boxes and the port.
    void CargarPuestos();

    // A pane's control by its composed name ("lbl_" and n...), names compared without case.
    template <typename T> T *control(const QString &prefix, int n) const
    {
        return qobject_cast<T *>(findControl(prefix + QString::number(n)));
    }
    int playPicture(int n) const;

    void Btn_6Click();
    void Btn_4Click();
    void Btn_1Click();
    void BtnParametersClick();
    void ToolButton17Click();
    void BtnSalirClick();
    void cmbChange(int n);
    void playClick(int n);
    void resizeClick(int n);

Q_SIGNALS:
    void zoomOpened(QWidget *zoomWindow);   // tests find the window through it

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    QWidget *buildPage(int page, int firstPane, int columns, int rows, QSize paneSize, QSize pictureSize);
    QFrame *buildPane(QWidget *page, int n, QSize paneSize, QSize pictureSize);
    void FormCreate();
    void TimerLoadTimer();
    QObject *findControl(const QString &name) const;
    void setPlayPicture(int n, int picture);
    VncView *createViewer(int n);
    QString passwordOf(const QString &host);
    void storePassword(const QString &host, const QString &password);

    void VNCViewerConnected(VncView *sender, const QString &serverName);
    void VNCViewerDisconnected(VncView *sender);
    void VNCViewerPassword(VncView *sender);
    void VNCViewerError(VncView *sender, int number, const QString &message, const QString &detail);

    TDatos m_datos{TDatos::Program::Viewer};
    TFrmAcceso *m_acceso{nullptr};
    WindowLanguage *m_language{nullptr};
    QTimer TimerLoad;
    bool m_loaded{false};
    int m_vncPort{5900};

    QWidget *PanelLeft{nullptr};
    QStackedWidget *Pages{nullptr};
};
