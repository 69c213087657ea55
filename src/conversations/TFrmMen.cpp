/*
 * Builds and runs one conversation window: an upper panel with a title, the addressee, a Limpiar
 * button and a read-only transcript, and a lower panel with a font button, Enviar and the compose
 * box, stacked in a vertical splitter at a fixed size. Sending appends a line headed "Enviando",
 * records that header's paragraph number in m_porConfirmar and emits enviar; ConfirmarEnviado
 * later rewrites the header to "Enviado". Received lines come in through MostrarRecibido and share
 * appendLine's layout. Both panels are laid out by hand in PanelUpResize and PanelDownResize,
 * which the window runs from filtered resize events, and the transcript frame's height depends on
 * where the lower panel's first box sits.
 */
#include "TFrmMen.h"

#include "RoundedBox.h"
#include "config/ProgramFolder.h"
#include "lang/WindowLanguage.h"

#include <QFontDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Pixel layout of the hand-placed controls; with the 289-pixel client width the right-hand buttons
// land at x = 289 - 8 - 4 - 70 = 207.
constexpr int ButtonWidth{70};
constexpr int ButtonHeight{24};
constexpr int ButtonRightGap{4};   // between a button and the right edge of its box
constexpr int TitleBoxHeight{44};
constexpr int ToBoxTop{58};
constexpr int ToBoxHeight{32};
constexpr int ShapeUpTop{96};
constexpr int FontBoxHeight{34};
constexpr int ShapeDownTop{48};
constexpr int ShapeDownBottomGap{10};
constexpr int EditInset{5};        // left and right, inside a frame
constexpr int EditTopGap{6};       // the edit box sits this far below its frame's top
constexpr int EditHeightLoss{10};  // and is this much lower than the frame

// Delphi-style trimming: blanks and control characters at both ends.
bool isBlankOrControl(QChar c)
{
    // Code points up to 0x20 cover space, tab, CR and LF; the category test adds the other control
    // characters, such as DEL and the C1 range.
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control;
}

QString trimBlanksAndControls(const QString &text)
{
    // Walks inward from both ends: for " \t hi\r\n" the range ends up covering just "hi", and an
    // all-blank text gives begin == end and an empty result.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QPixmap picture(const QString &name)
{
    // Pictures are read from the program folder's icon/conversations directory; a missing file
    // gives a null pixmap, so its label shows nothing.
    return QPixmap(ProgramFolder::file(QStringLiteral("icon/conversations/") + name));
}

} // namespace

TFrmMen::TFrmMen(int IdPuesto, const QString &equipo, const QString &usuario, int language)
    // No parent: the window has its own task-bar button, like a top-level program window.
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      m_idPuesto{IdPuesto},
      m_equipo{equipo},
      m_usuario{usuario}
{
    setObjectName(QStringLiteral("FrmMen"));
    // A conversation left open must not keep the console running after its main window closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Tahoma 8 is the window's base font; headerFormat copies font() for every transcript header,
    // so changing it changes the headers too.
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    QPalette background = palette();
    background.setColor(QPalette::Window, Background);
    setPalette(background);
    // Without auto-fill the palette's Window colour would not be painted behind the panels.
    setAutoFillBackground(true);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    // Neither panel can be collapsed to nothing; their minimum sizes limit how far the handle
    // moves.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(SplitterWidth);
    buildUpperPanel();
    buildLowerPanel();
    m_splitter->addWidget(m_panelUp);
    m_splitter->addWidget(m_panelDown);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setSizes({PanelUpHeight, PanelDownHeight});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    // The user cannot resize the window; its width is the boxes' width plus their margins.
    setFixedSize(ClientWidth, PanelUpHeight + SplitterWidth + PanelDownHeight);
    // A workstation "PC01" and user "user1" give the title "PC01  ( user1)".
    setWindowTitle(caption(equipo, usuario));

    // Escape anywhere in the window closes (hides) it, whichever control has the focus.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // The default chooser is the standard font dialog; setFontChooser can replace it, and
    // BtnFontClick does nothing when the chooser is empty.
    m_fontChooser = [](QWidget *parent, const QFont &current) -> std::optional<QFont> {
        bool ok = false;
        // Owned by the conversation window, the dialog stays above it although the window
        // is always on top.
        const QFont chosen = QFontDialog::getFont(&ok, current, parent);
        return ok ? std::optional<QFont>(chosen) : std::nullopt;
    };

    // The language is applied only after every control exists, and both panels are laid out again
    // because translated texts change label widths, such as Label2's, which PanelUpResize
    // measures.
    m_language = new WindowLanguage(this, QStringLiteral("FrmMen"));
    m_language->setLanguage(language);
    PanelUpResize();
    PanelDownResize();
}

TFrmMen::~TFrmMen() = default;

void TFrmMen::buildUpperPanel()
{
    m_panelUp = new QWidget(m_splitter);
    m_panelUp->setObjectName(QStringLiteral("PanelUp"));
    m_panelUp->setMinimumSize(PanelUpMinWidth, PanelUpMinHeight);
    // The filter runs PanelUpResize on every size change of this panel.
    m_panelUp->installEventFilter(this);

    m_shape1 = new RoundedBox(m_panelUp);
    m_shape1->setObjectName(QStringLiteral("Shape1"));
    m_imgMessenger = new QLabel(m_panelUp);
    m_imgMessenger->setObjectName(QStringLiteral("Img_messenger"));
    m_imgMessenger->setPixmap(picture(QStringLiteral("messenger.png")));
    m_imgMessenger->setAlignment(Qt::AlignCenter);
    m_label1 = new QLabel(QStringLiteral("Conversación con el usuario"), m_panelUp);
    m_label1->setObjectName(QStringLiteral("Label1"));
    QFont titleFont = font();
    titleFont.setPointSize(10);
    titleFont.setBold(true);
    m_label1->setFont(titleFont);
    QPalette titlePalette = m_label1->palette();
    titlePalette.setColor(QPalette::WindowText, TitleColor);
    m_label1->setPalette(titlePalette);

    m_shape2 = new RoundedBox(m_panelUp);
    m_shape2->setObjectName(QStringLiteral("Shape2"));
    m_label2 = new QLabel(QStringLiteral("Para: "), m_panelUp);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_lblId = new QLabel(m_usuario, m_panelUp);
    m_lblId->setObjectName(QStringLiteral("lbl_ID"));
    // Plain text keeps a user name that looks like markup from being rendered as rich text.
    m_lblId->setTextFormat(Qt::PlainText);
    QFont bold = font();
    bold.setBold(true);
    m_lblId->setFont(bold);
    m_btnClear = new QPushButton(QStringLiteral("&Limpiar"), m_panelUp);
    m_btnClear->setObjectName(QStringLiteral("BtnClear"));
    connect(m_btnClear, &QPushButton::clicked, this, &TFrmMen::BtnClearClick);

    m_shapeUp = new RoundedBox(m_panelUp);
    m_shapeUp->setObjectName(QStringLiteral("ShapeUp"));
    m_editUp = new QTextEdit(m_panelUp);
    m_editUp->setObjectName(QStringLiteral("EditUp"));
    m_editUp->setReadOnly(true);
    m_editUp->setFrameShape(QFrame::NoFrame);
    m_editUp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Click focus only: Tab skips the transcript and moves between the compose box and the
    // buttons.
    m_editUp->setFocusPolicy(Qt::ClickFocus);
}

void TFrmMen::buildLowerPanel()
{
    m_panelDown = new QWidget(m_splitter);
    m_panelDown->setObjectName(QStringLiteral("PanelDown"));
    m_panelDown->setMinimumHeight(PanelDownMinHeight);
    m_panelDown->installEventFilter(this);

    m_shape4 = new RoundedBox(m_panelDown);
    m_shape4->setObjectName(QStringLiteral("Shape4"));
    m_imgFont = new QLabel(m_panelDown);
    m_imgFont->setObjectName(QStringLiteral("Img_font"));
    m_imgFont->setPixmap(picture(QStringLiteral("fuente.png")));
    m_btnFont = new QPushButton(QStringLiteral("&Fuente"), m_panelDown);
    m_btnFont->setObjectName(QStringLiteral("BtnFont"));
    connect(m_btnFont, &QPushButton::clicked, this, &TFrmMen::BtnFontClick);
    m_btnOK = new QPushButton(QStringLiteral("&Enviar"), m_panelDown);
    m_btnOK->setObjectName(QStringLiteral("BtnOK"));
    connect(m_btnOK, &QPushButton::clicked, this, &TFrmMen::BtnOKClick);

    m_shapeDown = new RoundedBox(m_panelDown);
    m_shapeDown->setObjectName(QStringLiteral("ShapeDown"));
    m_editDown = new QPlainTextEdit(m_panelDown);
    m_editDown->setObjectName(QStringLiteral("EditDown"));
    m_editDown->setFrameShape(QFrame::NoFrame);
    // Tab moves the focus instead of being typed into the line.
    m_editDown->setTabChangesFocus(true);
    QFont composeFont(QStringLiteral("Tahoma"), 8);
    composeFont.setBold(true);
    m_editDown->setFont(composeFont);
    QPalette composePalette = m_editDown->palette();
    // The same colour is given to message text in the transcript, so sent and received lines look
    // alike there.
    composePalette.setColor(QPalette::Text, m_composeColor);
    m_editDown->setPalette(composePalette);
    // The filter turns Enter in the compose box into a send; see eventFilter.
    m_editDown->installEventFilter(this);

    // The frames lie under the controls drawn on them.
    for (RoundedBox *box : {m_shape4, m_shapeDown})
        box->lower();
}

QString TFrmMen::languageText(const QString &key, const QString &builtin) const
{
    // Looks the key up in the Strings section of the current language file; when the key is absent
    // there, the built-in text is returned.
    return m_language->file().contains(LanguageFile::Section::Strings, key) ? m_language->text(key) : builtin;
}

void TFrmMen::CambiarIdioma(int language)
{
    // A new language changes label texts and thus widths, so both panels are laid out again.
    m_language->setLanguage(language);
    PanelUpResize();
    PanelDownResize();
}

void TFrmMen::BtnOKClick()
{
    // The untrimmed text is what gets sent; trimming only decides whether there is anything to
    // send, and a box of blanks and breaks is neither sent nor cleared here.
    const QString texto = m_editDown->toPlainText();
    if (trimBlanksAndControls(texto).isEmpty())
        return;
    EnviarMensaje(texto);
}

void TFrmMen::EnviarMensaje(const QString &texto)
{
    // Written, not yet sent: the line waits for the agent's next message.
    m_porConfirmar.push_back(
        {appendLine(languageText(QStringLiteral("Enviando"), QStringLiteral("Enviando")), texto), texto});
    // The line is recorded before the signal, so a confirmation raised while the signal is handled
    // can still find it.
    Q_EMIT enviar(texto, m_equipo, m_lblId->text());
    m_editDown->clear();
    m_editDown->setFocus();
}

void TFrmMen::ConfirmarEnviado(const QString &texto)
{
    // Matching is by text alone and find_if takes the first, so with two waiting copies of "ok"
    // the older header changes first and the newer one keeps waiting.
    const auto linea = std::find_if(m_porConfirmar.begin(), m_porConfirmar.end(),
                                    [&](const LineaEnviada &l) { return l.texto == texto; });
    if (linea == m_porConfirmar.end())
        return;
    // The header paragraph is found by the number appendLine returned; it stays valid because
    // BtnClearClick empties m_porConfirmar whenever it empties the transcript.
    QTextCursor cabecera{m_editUp->document()->findBlockByNumber(linea->cabecera)};
    m_porConfirmar.erase(linea);
    // Selecting from the block's start to its end covers the whole header, so insertText replaces
    // "Enviando" (or its translation) instead of appending to it.
    cabecera.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cabecera.insertText(languageText(QStringLiteral("Enviado"), QStringLiteral("Enviado")), headerFormat());
}

void TFrmMen::MostrarRecibido(const QString &texto)
{
    // An agent may end its line with CR or CR LF; the break is not part of what the user
    // wrote, and the transcript would show it as an empty line.
    qsizetype fin = texto.size();
    // For "hola\r\n" fin stops at 4; a line made only of breaks becomes empty but is still
    // appended with its header.
    while (fin > 0 && (texto.at(fin - 1) == u'\r' || texto.at(fin - 1) == u'\n'))
        --fin;
    appendLine(languageText(QStringLiteral("Recibido"), QStringLiteral("Recibido")), texto.first(fin));
}

QTextCharFormat TFrmMen::headerFormat() const
{
    QTextCharFormat headerChars;
    headerChars.setFont(font());
    headerChars.setForeground(HeaderColor);
    return headerChars;
}

int TFrmMen::appendLine(const QString &header, const QString &texto)
{
    QTextCursor cursor(m_editUp->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document still has one paragraph; formatting that one instead of inserting another
    // keeps the transcript from starting with a blank line.
    const bool empty = m_editUp->document()->isEmpty();

    QTextBlockFormat headerBlock;
    headerBlock.setLeftMargin(0);
    const QTextCharFormat headerChars = headerFormat();
    if (empty) {
        cursor.setBlockFormat(headerBlock);
        cursor.setBlockCharFormat(headerChars);
    } else {
        cursor.insertBlock(headerBlock, headerChars);
    }
    // Each line adds a header paragraph and a message paragraph, so headers are numbered 0, 2, 4
    // and so on.
    const int cabecera = cursor.blockNumber();
    cursor.insertText(header, headerChars);

    // Received lines take the compose font too: only the header tells the directions apart.
    QTextBlockFormat messageBlock;
    // Points to pixels: 10 points at 96 logical dpi is 10 * 96 / 72, about 13.3 pixels of indent.
    messageBlock.setLeftMargin(MessageIndentPoints * m_editUp->logicalDpiX() / 72.0);
    QTextCharFormat messageChars;
    messageChars.setFont(m_editDown->font());
    messageChars.setForeground(m_composeColor);
    cursor.insertBlock(messageBlock, messageChars);
    // Plain text: whatever an agent sends is never taken as markup.
    cursor.insertText(texto, messageChars);

    // Placing the view's cursor at the end and making it visible scrolls the transcript to the
    // newest line.
    m_editUp->setTextCursor(cursor);
    m_editUp->ensureCursorVisible();
    return cabecera;
}

void TFrmMen::BtnFontClick()
{
    if (!m_fontChooser)
        return;
    if (const std::optional<QFont> chosen = m_fontChooser(this, m_editDown->font()))
        m_editDown->setFont(*chosen);
}

void TFrmMen::BtnClearClick()
{
    // Transcript and waiting lines are emptied together; otherwise stale header numbers would
    // point into the paragraphs of later lines.
    m_editUp->clear();
    m_porConfirmar.clear();
}

void TFrmMen::PanelUpResize()
{
    // With the fixed 289-pixel width the boxes come out 273 wide.
    const int width = m_panelUp->width() - 2 * Margin;
    const int buttonLeft = m_panelUp->width() - Margin - ButtonRightGap - ButtonWidth;

    m_shape1->setGeometry(Margin, Margin, width, TitleBoxHeight);
    m_imgMessenger->setGeometry(Margin + 6, Margin + 6, 32, 32);
    m_label1->setGeometry(Margin + 46, Margin, width - 52, TitleBoxHeight);

    m_shape2->setGeometry(Margin, ToBoxTop, width, ToBoxHeight);
    // Label2's width follows its translated text, and the user name starts right after it, at 16
    // plus that width.
    const int labelWidth = m_label2->sizeHint().width();
    m_label2->setGeometry(Margin + 8, ToBoxTop, labelWidth, ToBoxHeight);
    const int idLeft = Margin + 8 + labelWidth;
    // The user name stops 4 pixels before the button; max keeps a wide label from giving a
    // negative width.
    m_lblId->setGeometry(idLeft, ToBoxTop, std::max(0, buttonLeft - 4 - idLeft), ToBoxHeight);
    // Centres the button in the To box: 58 + (32 - 24) / 2 = 62.
    m_btnClear->setGeometry(buttonLeft, ToBoxTop + (ToBoxHeight - ButtonHeight) / 2, ButtonWidth, ButtonHeight);

    // The transcript frame ends as far above the panel's bottom as the lower box lies
    // below the lower panel's top.
    const int lowerBoxTop = m_shape4 ? m_shape4->y() : Margin;
    // At the starting 260 pixels, with the lower box at 8, the frame is 260 - 8 - 96 = 156 high
    // and the edit box inside it 146; when the lower box does not exist yet, Margin is used.
    const int frameHeight = std::max(0, m_panelUp->height() - lowerBoxTop - ShapeUpTop);
    m_shapeUp->setGeometry(Margin, ShapeUpTop, width, frameHeight);
    m_editUp->setGeometry(Margin + EditInset, ShapeUpTop + EditTopGap, std::max(0, width - 2 * EditInset),
                          std::max(0, frameHeight - EditHeightLoss));
    // Lowering the frames after each layout keeps them under the labels, buttons and edit box
    // placed on them.
    for (RoundedBox *box : {m_shape1, m_shape2, m_shapeUp})
        box->lower();
}

void TFrmMen::PanelDownResize()
{
    const int width = m_panelDown->width() - 2 * Margin;
    const int buttonLeft = m_panelDown->width() - Margin - ButtonRightGap - ButtonWidth;
    // 8 + (34 - 24) / 2 = 13, which centres both buttons in the font box.
    const int buttonTop = Margin + (FontBoxHeight - ButtonHeight) / 2;

    m_shape4->setGeometry(Margin, Margin, width, FontBoxHeight);
    m_imgFont->setGeometry(Margin + 8, Margin + (FontBoxHeight - 16) / 2, 16, 16);
    m_btnFont->setGeometry(Margin + 30, buttonTop, ButtonWidth, ButtonHeight);
    m_btnOK->setGeometry(buttonLeft, buttonTop, ButtonWidth, ButtonHeight);

    // At the starting 165 pixels the frame is 165 - 48 - 10 = 107 high and the compose box 97.
    const int frameHeight = std::max(0, m_panelDown->height() - ShapeDownTop - ShapeDownBottomGap);
    m_shapeDown->setGeometry(Margin, ShapeDownTop, width, frameHeight);
    m_editDown->setGeometry(Margin + EditInset, ShapeDownTop + EditTopGap, std::max(0, width - 2 * EditInset),
                            std::max(0, frameHeight - EditHeightLoss));
}

bool TFrmMen::eventFilter(QObject *watched, QEvent *event)
{
    // A resize of either panel re-runs that panel's layout; the event still goes on to the base
    // class.
    if (event->type() == QEvent::Resize) {
        if (watched == m_panelUp)
            PanelUpResize();
        else if (watched == m_panelDown)
            PanelDownResize();
    } else if (watched == m_editDown && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter never breaks the line: it sends, and the box is emptied even when nothing was sent.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // click() runs BtnOKClick as a mouse click would, blank check included; returning true
            // keeps the key from reaching the box as a line break.
            m_btnOK->click();
            m_editDown->clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmMen::showEvent(QShowEvent *event)
{
    // The window is centred on the primary screen's available area only at its first show; later
    // shows keep it wherever the user moved it.
    if (!m_centred) {
        m_centred = true;
        // Without a primary screen the window stays where the system puts it.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(event);
}
