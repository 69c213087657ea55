/*
 * Hosts a report preview: a PageView above a toolbar of zoom, page navigation, designer, print and
 * PDF controls. setReport builds a ReportDocument from a template and shared data. The widget owns
 * both while the view only borrows the document, so every replacement detaches the view first.
 * Zoom and page changes, including keyboard paging inside the view, end in updateControls, which
 * rewrites the percentage field, the page box and the buttons' enabled state. Button handlers
 * catch errors and show them in a message box, while setReport and printToPdf throw to their
 * caller.
 */
#include "ReportPreviewWidget.h"

#include "PageView.h"
#include "ReportDocument.h"
#include "ReportPreview.h"
#include "ReportTemplate.h"
#include "TFrmDesigner.h"

#include "config/IniDocument.h"
#include "config/ProgramFolder.h"
#include "config/ProgramSettings.h"
#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

// Resources of a static library: registered by name, outside any namespace.
static void initPreviewResources()
{
    Q_INIT_RESOURCE(preview);
}

ReportPreviewWidget::ReportPreviewWidget(QWidget *parent) : QWidget(parent)
{
    // Registers the icons before buildUi loads them from the preview resources.
    initPreviewResources();
    setObjectName(QStringLiteral("ReportPreview"));
    buildUi();
    // Created after the controls exist; until then say() falls back to the built-in texts because
    // m_language is still null.
    m_language = new WindowLanguage(this, QStringLiteral("FrmPreview"));
    m_language->setLanguage(ProgramSettings().language());
    updateControls();
}

ReportPreviewWidget::~ReportPreviewWidget()
{
    // The viewer points at the document: detach it before the document goes.
    m_view->setDocument(nullptr);
}

// Looks up key among the strings of the window's language file, and returns the built-in UTF-8
// text when the file lacks it or no language is attached yet.
QString ReportPreviewWidget::say(const char *key, const char *builtin) const
{
    const QString k = QLatin1String(key);
    if (m_language && m_language->file().contains(LanguageFile::Section::Strings, k))
        return m_language->text(k);
    return QString::fromUtf8(builtin);
}

void ReportPreviewWidget::buildUi()
{
    m_view = new PageView(this);
    // Each toolbar button gets an object name, an icon from the preview resources named after its
    // icon argument, and a tool tip.
    auto button = [this](const char *name, const char *icon, const char *hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(QIcon(QStringLiteral(":/preview/icons/%1.png").arg(QLatin1String(icon))));
        b->setToolTip(QString::fromUtf8(hint));
        b->setAutoRaise(true);
        return b;
    };
    m_zoomButton = button("BtnZoom", "zoom-fit-best", "Zoom");
    m_zoomButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_zoomButton);
    menu->setObjectName(QStringLiteral("PopupZoom"));
    // Each zoom menu entry is a named action whose triggered signal runs the given slot on this
    // widget.
    auto zoomAction = [&](const char *name, const QString &text, auto slot) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    zoomAction("Toda", QStringLiteral("&Toda la página"), [this] { setZoom(ZoomMode::WholePage); });
    zoomAction("Ancho", QStringLiteral("Ancho de página"), [this] { setZoom(ZoomMode::PageWidth); });
    menu->addSeparator();
    for (int percent : {50, 75, 100, 150, 200, 300}) {
        // Actions are named N followed by the percentage, e.g. N150 for 150%.
        const QByteArray name = percent == 100 ? QByteArray("N100") : "N" + QByteArray::number(percent);
        zoomAction(name.constData(), QStringLiteral("%1%").arg(percent), [this, percent] { setZoom(ZoomMode::Percent, percent); });
    }
    m_zoomButton->setMenu(menu);

    m_percentage = new QLineEdit(this);
    m_percentage->setObjectName(QStringLiteral("mskPreviewPercentage"));
    // Up to three digits followed by " %".
    m_percentage->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\s*\\d{0,3}\\s*%?\\s*")), m_percentage));
    m_percentage->setMaxLength(6);
    m_percentage->setFixedWidth(m_percentage->fontMetrics().horizontalAdvance(QStringLiteral("0000 %")) + 12);
    connect(m_percentage, &QLineEdit::returnPressed, this, &ReportPreviewWidget::percentageEntered);

    m_first = button("BtnFirst", "go-first", "Primera página");
    m_previous = button("BtnPrevious", "go-previous", "Página anterior");
    m_pageNumber = new QSpinBox(this);
    m_pageNumber->setObjectName(QStringLiteral("edPageNumber"));
    // The range is 0..0 until a report is loaded. With keyboard tracking off, valueChanged fires
    // once the number is committed, not on each digit typed.
    m_pageNumber->setRange(0, 0);
    m_pageNumber->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_pageNumber->setKeyboardTracking(false);
    m_pageNumber->setMinimumWidth(m_pageNumber->fontMetrics().horizontalAdvance(QStringLiteral("000000 / 000000")) + 12);
    m_next = button("BtnNext", "go-next", "Página siguiente");
    m_last = button("BtnLast", "go-last", "Última página");
    m_design = button("BtnDesign", "document-properties", "Diseño de la plantilla");
    m_printer = button("BtnPrinter", "document-print", "Imprimir");
    m_pdf = button("BtnPdf", "document-save-as", "Guardar como PDF");

    connect(m_first, &QToolButton::clicked, this, [this] { setCurrentPage(1); });
    connect(m_previous, &QToolButton::clicked, this, [this] { setCurrentPage(currentPage() - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { setCurrentPage(currentPage() + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { setCurrentPage(pageCount()); });
    // The box shows 0 without a report, so only values from 1 upward turn the page.
    connect(m_pageNumber, &QSpinBox::valueChanged, this, [this](int page) {
        if (page >= 1)
            setCurrentPage(page);
    });
    connect(m_design, &QToolButton::clicked, this, &ReportPreviewWidget::openDesigner);
    connect(m_printer, &QToolButton::clicked, this, &ReportPreviewWidget::print);
    connect(m_pdf, &QToolButton::clicked, this, &ReportPreviewWidget::savePdf);
    // The view's signals keep the toolbar in step however the page changed, including keys pressed
    // inside the view.
    connect(m_view, &PageView::pageChanged, this, [this](int page) {
        updateControls();
        Q_EMIT pageChanged(page);
    });
    connect(m_view, &PageView::zoomChanged, this, [this](int) { updateControls(); });

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    for (QWidget *w : std::initializer_list<QWidget *>{m_zoomButton, m_percentage, m_first, m_previous, m_pageNumber,
                                                       m_next, m_last, m_design, m_printer, m_pdf})
        bar->addWidget(w);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addLayout(bar);
}

void ReportPreviewWidget::setReport(const QString &templateName, std::shared_ptr<const ReportData> data,
                                    const ReportHeader &header)
{
    // Everything that can fail runs before any member changes, so a failed call leaves the current
    // report on screen.
    if (!data)
        throw std::runtime_error("No report data.");
    const QString path = reportTemplatePath(templateName);
    ReportTemplate layout = ReportTemplate::load(path, data.get());   // throws before anything changes
    auto document = std::make_unique<ReportDocument>(std::move(layout), *data, header);
    // The view is detached before the assignment destroys the old document, so it never paints
    // from a freed one. The old data is released only after the document that reads it is gone.
    m_view->setDocument(nullptr);
    m_document = std::move(document);
    m_data = std::move(data);
    m_templatePath = path;
    m_view->setDocument(m_document.get());
    updateControls();
}

void ReportPreviewWidget::clearReport()
{
    // Same order as setReport: detach the view, then drop the document, then the data it reads.
    m_view->setDocument(nullptr);
    m_document.reset();
    m_data.reset();
    m_templatePath.clear();
    updateControls();
}

bool ReportPreviewWidget::hasReport() const
{
    return m_document != nullptr;
}

int ReportPreviewWidget::pageCount() const
{
    return m_view->pageCount();
}

int ReportPreviewWidget::currentPage() const
{
    return m_view->page();
}

void ReportPreviewWidget::setCurrentPage(int page)
{
    m_view->setPage(page);
}

int ReportPreviewWidget::zoomPercent() const
{
    return m_view->zoomPercent();
}

void ReportPreviewWidget::setZoom(ZoomMode mode, int percent)
{
    // The fit modes recompute the percentage from the viewport size. A Percent value is clamped by
    // the view to 10..500.
    switch (mode) {
    case ZoomMode::WholePage:
        m_view->setFit(PageView::Fit::WholePage);
        break;
    case ZoomMode::PageWidth:
        m_view->setFit(PageView::Fit::PageWidth);
        break;
    case ZoomMode::Percent:
        m_view->setZoomPercent(percent);
        break;
    }
    updateControls();
}

void ReportPreviewWidget::percentageEntered()
{
    // Takes the first run of digits, e.g. " 75 %" gives 75. A field with no digits falls back to
    // 100.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch m = digits.match(m_percentage->text());
    setZoom(ZoomMode::Percent, m.hasMatch() ? m.captured(0).toInt() : 100);
}

void ReportPreviewWidget::updateControls()
{
    const int pages = pageCount();
    const int page = currentPage();
    // The percentage field always shows the zoom actually used, which is not always what was
    // typed.
    m_percentage->setText(QStringLiteral("%1 %").arg(zoomPercent()));
    {
        // The block keeps the rewritten range and value from emitting valueChanged and calling
        // setCurrentPage back.
        const QSignalBlocker block(m_pageNumber);
        // With no report the range is 0..0 and there is no suffix; with 12 pages on page 3 the box
        // reads "3 / 12".
        m_pageNumber->setRange(pages > 0 ? 1 : 0, pages);
        m_pageNumber->setValue(page);
        m_pageNumber->setSuffix(pages > 0 ? QStringLiteral(" / %1").arg(pages) : QString());
    }
    // On page 1 of 1 all four navigation buttons are disabled, and the number box is enabled only
    // when there is more than one page.
    m_first->setEnabled(page > 1);
    m_previous->setEnabled(page > 1);
    m_next->setEnabled(page > 0 && page < pages);
    m_last->setEnabled(page > 0 && page < pages);
    m_pageNumber->setEnabled(pages > 1);
    m_design->setEnabled(hasReport());
    m_printer->setEnabled(hasReport());
    m_pdf->setEnabled(hasReport());
}

void ReportPreviewWidget::showError(const std::exception &error)
{
    MessageBoxes::show(this, MessageBoxes::Icon::Error, say("Error", "Error"), QString::fromStdString(error.what()));
}

void ReportPreviewWidget::printToPdf(const QString &file)
{
    // Unlike the button handlers, this reports a missing report by throwing, for callers that
    // drive it directly.
    if (!m_document)
        throw std::runtime_error("There is no report to save.");
    m_document->writePdf(file);
}

void ReportPreviewWidget::savePdf()
{
    if (!m_document)
        return;
    // Suggests the template's base name plus .pdf; an empty result means the dialog was cancelled.
    QString file = QFileDialog::getSaveFileName(this, say("GuardarPdf", "Guardar como PDF"),
                                                QFileInfo(m_templatePath).completeBaseName() + QStringLiteral(".pdf"),
                                                QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    // Appends .pdf when the chosen name lacks it in any letter case, e.g. "informe" becomes
    // "informe.pdf" and "A.PDF" stays.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    try {
        // The wait cursor is restored on both the success path and the exception path, so an error
        // never leaves it set.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        printToPdf(file);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        showError(e);
    }
}

void ReportPreviewWidget::print()
{
    if (!m_document)
        return;
    // The printer starts with the template's page size and orientation and no margins, and the
    // document name is the header title expanded for page 1.
    QPrinter printer(QPrinter::HighResolution);
    const ReportTemplate &layout = m_document->layoutTemplate();
    printer.setPageLayout(QPageLayout(QPageSize(layout.pageSize), layout.orientation, QMarginsF()));
    printer.setDocName(m_document->expand(layout.headerTitle, 1));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    // The dialog offers pages 1 to the page count and printing to a file. Without a chosen range
    // printReport gets 0 and 0, meaning every page.
    dialog.setMinMax(1, pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintToFile);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool range = printer.printRange() == QPrinter::PageRange;
        printReport(*m_document, printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        showError(e);
    }
}

void ReportPreviewWidget::openDesigner()
{
    if (!m_document)
        return;
    // The designer edits a copy of the current layout and reads the data for column names and
    // titles; a cancelled dialog changes nothing.
    TFrmDesigner designer(this, m_document->layoutTemplate(), m_templatePath, m_data.get());
    if (designer.exec() != QDialog::Accepted)
        return;
    // A copy saved elsewhere leaves this report's template as it was.
    if (designer.savedPath() != m_templatePath)
        return;
    try {
        // A layout the document rejects is reported, but the file was already written, so the view
        // is refreshed and templateSaved is emitted all the same.
        m_document->setLayoutTemplate(designer.layout());
    } catch (const std::exception &e) {
        showError(e);
    }
    // The new layout can change the page count, so the view re-clamps its page and refits before
    // the toolbar is refreshed.
    m_view->documentChanged();
    updateControls();
    Q_EMIT templateSaved(m_templatePath);
}
