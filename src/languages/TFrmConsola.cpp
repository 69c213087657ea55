/*
 * Builds the preferences dialog and puts both of its links behind the handed-in permission check.
 * The operators link calls the handed-in opener. The language link opens a TFrmOpciones dialog,
 * made once under the options owner and reused at later openings. Signals from that dialog first
 * update this window's own texts and are then re-emitted for the console, and OK runs the
 * handed-in callback before closing.
 */
#include "TFrmConsola.h"

#include "LanguagesLog.h"
#include "LinkLabel.h"
#include "TFrmOpciones.h"
#include "config/IniFile.h"
#include "config/ProgramFolder.h"
#include "config/ProgramSettings.h"
#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a label showing a picture from icon/languages in the program folder, aligned to the top
// centre so it lines up with the first text row beside it.
QLabel *picture(const QString &file, const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(QPixmap(ProgramFolder::file(QStringLiteral("icon/languages/") + file)));
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return label;
}

} // namespace

// The options owner starts as this window, so unless setOptionsOwner is called, the options dialog
// is destroyed along with it.
TFrmConsola::TFrmConsola(QWidget *parent)
    : QDialog(parent), m_optionsOwner{this}
{
    setObjectName(QStringLiteral("FrmConsola"));
    setWindowTitle(QStringLiteral("Palvorin 2009"));

    // Banner across the top.
    auto *banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("JvBanner"));
    banner->setStyleSheet(QStringLiteral("#JvBanner { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                                         " stop:0 #1c4f9c, stop:1 #6f9bd8); }"
                                         "#JvBanner QLabel { color: white; }"));
    auto *bannerTitle = new QLabel(QStringLiteral("Palvorin 2009"), banner);
    bannerTitle->setObjectName(QStringLiteral("JvBannerTitle"));
    QFont bannerFont = bannerTitle->font();
    bannerFont.setPointSizeF(bannerFont.pointSizeF() * 1.6);
    bannerFont.setBold(true);
    bannerTitle->setFont(bannerFont);
    auto *bannerLayout = new QHBoxLayout(banner);
    bannerLayout->setContentsMargins(14, 10, 14, 10);
    bannerLayout->addWidget(picture(QStringLiteral("preferences.png"), "JvBannerImage", banner));
    bannerLayout->addWidget(bannerTitle, 1);

    // The page: heading and the two entries.
    auto *heading = new QLabel(QStringLiteral("Consola de configuración de Palvorin 2009"), this);
    heading->setObjectName(QStringLiteral("JvLabelTitulo"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    heading->setFont(headingFont);

    auto *operatorsLink = new LinkLabel(QStringLiteral("Lista de Supervisores"), this);
    operatorsLink->setObjectName(QStringLiteral("JvLabel11"));
    auto *operatorsText = new QLabel(QStringLiteral("Configure los permisos de uso para cada area de Palvorin"), this);
    operatorsText->setObjectName(QStringLiteral("JvLabel12"));
    operatorsText->setWordWrap(true);
    m_languageLink = new LinkLabel(QStringLiteral("Idioma"), this);
    m_languageLink->setObjectName(QStringLiteral("JvLabel1"));
    auto *languageText = new QLabel(QStringLiteral("Selección de idioma de la aplicación..."), this);
    languageText->setObjectName(QStringLiteral("JvLabel2"));
    languageText->setWordWrap(true);

    auto *entries = new QGridLayout;
    entries->setHorizontalSpacing(12);
    entries->setVerticalSpacing(2);
    // Each picture spans two rows, beside a link and its explanation; row 2 stays empty with a
    // minimum height to separate the two entries.
    entries->addWidget(picture(QStringLiteral("operators.png"), "ImageSupervisores", this), 0, 0, 2, 1);
    entries->addWidget(operatorsLink, 0, 1);
    entries->addWidget(operatorsText, 1, 1);
    entries->setRowMinimumHeight(2, 16);
    entries->addWidget(picture(QStringLiteral("language.png"), "ImageIdioma", this), 3, 0, 2, 1);
    entries->addWidget(m_languageLink, 3, 1);
    entries->addWidget(languageText, 4, 1);
    entries->setColumnStretch(1, 1);

    auto *page = new QVBoxLayout;
    page->setContentsMargins(20, 16, 20, 16);
    page->addWidget(heading);
    page->addSpacing(14);
    page->addLayout(entries);
    page->addStretch();

    // Bottom bar.
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *ok = new QPushButton(QStringLiteral("Aceptar"), this);
    ok->setObjectName(QStringLiteral("JvXPButtonAceptar"));
    ok->setDefault(true);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(10, 6, 10, 10);
    bottom->addStretch();
    bottom->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(banner);
    layout->addLayout(page, 1);
    layout->addWidget(line);
    layout->addLayout(bottom);
    resize(480, 320);

    connect(operatorsLink, &LinkLabel::clicked, this, &TFrmConsola::JvLabel11Click);
    connect(m_languageLink, &LinkLabel::clicked, this, &TFrmConsola::JvLabel1Click);
    connect(ok, &QPushButton::clicked, this, &TFrmConsola::JvXPButtonAceptarClick);

    // Made after all child widgets, with the language stored in the program settings;
    // onLanguageChosen and onCatalogueChanged keep it current afterwards.
    m_language = new WindowLanguage(this, QStringLiteral("FrmConsola"));
    m_language->setLanguage(ProgramSettings().language());
}

// Only the owner's direct children are searched; once the owner is destroyed the QPointer is null
// and no dialog is returned.
TFrmOpciones *TFrmConsola::optionsDialog() const
{
    return m_optionsOwner ? m_optionsOwner->findChild<TFrmOpciones *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// With no check handed in, every configuration entry is refused, with only a log warning and no
// message for the user.
bool TFrmConsola::comprobar_permiso_configuracion()
{
    if (!m_permissionCheck) {
        qCWarning(lcLanguages) << "no permission check handed in: configuration refused";
        return false;
    }
    return m_permissionCheck(this);
}

void TFrmConsola::JvLabel11Click()
{
    if (!comprobar_permiso_configuracion())
        return;
    // The opener gets this window's current language, so the operators dialog opens in it.
    if (m_operatorsDialog)
        m_operatorsDialog(this, m_language->language());
    else
        qCWarning(lcLanguages) << "no operators dialog handed in";
}

void TFrmConsola::JvLabel1Click()
{
    if (!comprobar_permiso_configuracion())
        return;
    // Reuses the options dialog kept under the owner; if the owner is gone by now, a new dialog
    // gets this window as its parent instead.
    TFrmOpciones *options = optionsDialog();
    if (!options)
        options = new TFrmOpciones(m_optionsOwner ? m_optionsOwner.data() : this);
    // The options may outlive this window: their signals reach it while it exists.
    connect(options, &TFrmOpciones::languageChosen, this, &TFrmConsola::onLanguageChosen, Qt::UniqueConnection);
    // Qt::UniqueConnection keeps a reused dialog from being connected again at every opening,
    // which would deliver each signal several times.
    connect(options, &TFrmOpciones::catalogueChanged, this, &TFrmConsola::onCatalogueChanged, Qt::UniqueConnection);

    QString error;
    // Once loadCatalogue has succeeded it returns at once, so only the first opening reads
    // config.ini; on failure its message is shown and the options stay closed.
    if (!options->loadCatalogue(&error)) {
        MessageBoxes::show(this, MessageBoxes::Icon::Error, m_language->text(QStringLiteral("Atencion")), error);
        return;
    }
    // The active language is read fresh from the settings as a number from 1. The options' texts
    // follow this window's language, and the link's text becomes their title.
    const int active = ProgramSettings().language();
    options->language()->setLanguage(m_language->language());
    options->prepare(m_languageLink->text(), active);
    options->exec();
}

void TFrmConsola::onLanguageChosen(int language)
{
    m_language->setLanguage(language);
    Q_EMIT languageChosen(language);
}

void TFrmConsola::onCatalogueChanged()
{
    // Reloads this window's texts because the language files were rewritten, then relays the
    // signal.
    m_language->reload();
    Q_EMIT catalogueChanged();
}

void TFrmConsola::JvXPButtonAceptarClick()
{
    // The callback runs while the window is still open, before accept() closes it.
    if (m_onAccepted)
        m_onAccepted();
    accept();
}
