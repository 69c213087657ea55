/*
 * Builds the preview dialog: a resizable, maximizable window filled edge to edge by one
 * ReportPreviewWidget, whose texts a WindowLanguage then translates into the language chosen in
 * the program settings.
 */
#include "TFrmPreview.h"

#include "ReportPreviewWidget.h"

#include "config/IniDocument.h"
#include "config/ProgramFolder.h"
#include "config/ProgramSettings.h"
#include "lang/WindowLanguage.h"

#include <QVBoxLayout>

TFrmPreview::TFrmPreview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPreview"));
    setWindowTitle(QStringLiteral("Vista preliminar"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(820, 900);
    m_preview = new ReportPreviewWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_preview);
    auto *language = new WindowLanguage(this, QStringLiteral("FrmPreview"));
    language->setLanguage(ProgramSettings().language());
}
