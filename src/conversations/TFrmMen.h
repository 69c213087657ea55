#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTextCharFormat;
class QTextEdit;
class RoundedBox;
class WindowLanguage;

// One conversation with the user of a workstation: the transcript of received and sent lines
// and a box to type the next one. The conversation queue creates, finds and destroys these
// windows; closing one only hides it, so its transcript survives until the queue drops it.
class TFrmMen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Margin{8};                     // left margin of the rounded boxes
    static constexpr int BoxWidth{273};                 // width of the rounded boxes
    static constexpr int ClientWidth{BoxWidth + 2 * Margin};
    static constexpr int PanelUpHeight{260};
    static constexpr int PanelUpMinHeight{200};
    static constexpr int PanelUpMinWidth{265};
    static constexpr int PanelDownHeight{165};
    static constexpr int PanelDownMinHeight{125};
    static constexpr int SplitterWidth{5};
    static constexpr int MessageIndentPoints{10};
    static constexpr QColor Background{212, 223, 244};
    static constexpr QColor TitleColor{0, 64, 128};
    static constexpr QColor HeaderColor{128, 128, 128};
    static constexpr QColor ComposeColor{0, 0, 255};

    // Picks a font, starting from the current one; nothing when the user cancels.
    using FontChooser = std::function<std::optional<QFont>(QWidget *parent, const QFont &current)>;

    TFrmMen(int IdPuesto, const QString &equipo, const QString &usuario, int language);
    ~TFrmMen() override;

    int IdPuesto() const { return m_idPuesto; }
    const QString &Equipo() const { return m_equipo; }
    const QString &Usuario() const { return m_usuario; }

    static QString caption(const QString &equipo, const QString &usuario)
    {
        return equipo + QStringLiteral("  ( ") + usuario + QStringLiteral(")");
    }

    // Appends a sent line and hands it on (enviar), then empties the compose box. Its header
    // says "Enviando" until ConfirmarEnviado reports that a reply carried it to the agent.
    void EnviarMensaje(const QString &texto);
    // The agent has received a line written here: the oldest waiting one with this text
    // now says "Enviado". Nothing when none waits.
    void ConfirmarEnviado(const QString &texto);
    // Appends a received line, whether the window is shown or not.
    void MostrarRecibido(const QString &texto);

    void CambiarIdioma(int language);
    WindowLanguage *language() const { return m_language; }

    // Tests replace the font dialog.
    void setFontChooser(FontChooser chooser) { m_fontChooser = std::move(chooser); }

    // Handlers.
    void BtnOKClick();
    void BtnFontClick();
    void BtnClearClick();
    void PanelUpResize();
    void PanelDownResize();

Q_SIGNALS:
    // A sent line for the workstation's agent; the queue passes it on and updates the entry.
    void enviar(const QString &texto, const QString &equipo, const QString &usuario);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUpperPanel();
    void buildLowerPanel();
    // Returns the number of the line's header paragraph. Paragraphs are only ever added at
    // the end (or all cleared), so the number keeps naming it.
    int appendLine(const QString &header, const QString &texto);
    QTextCharFormat headerFormat() const;
    QString languageText(const QString &key, const QString &builtin) const;

    const int m_idPuesto;
    const QString m_equipo;
    const QString m_usuario;

    QSplitter *m_splitter{nullptr};
    QWidget *m_panelUp{nullptr};
    RoundedBox *m_shape1{nullptr};
    QLabel *m_imgMessenger{nullptr};
    QLabel *m_label1{nullptr};
    RoundedBox *m_shape2{nullptr};
    QLabel *m_label2{nullptr};
    QLabel *m_lblId{nullptr};
    QPushButton *m_btnClear{nullptr};
    RoundedBox *m_shapeUp{nullptr};
    QTextEdit *m_editUp{nullptr};

    QWidget *m_panelDown{nullptr};
    RoundedBox *m_shape4{nullptr};
    QLabel *m_imgFont{nullptr};
    QPushButton *m_btnFont{nullptr};
    QPushButton *m_btnOK{nullptr};
    RoundedBox *m_shapeDown{nullptr};
    QPlainTextEdit *m_editDown{nullptr};

    QColor m_composeColor{ComposeColor};
    WindowLanguage *m_language{nullptr};
    FontChooser m_fontChooser;
    bool m_centred{false};

    // Sent lines that no reply has carried yet, oldest first: their header and text.
    struct LineaEnviada
    {
        int cabecera;
        QString texto;
    };
    std::deque<LineaEnviada> m_porConfirmar;
};
