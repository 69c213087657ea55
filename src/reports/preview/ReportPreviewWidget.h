#pragma once

#include "ReportData.h"
#include "ReportHeader.h"

#include <QWidget>

#include <memory>

class ReportDocument;
class PageView;
class QLineEdit;
class QSpinBox;
class QToolButton;
class WindowLanguage;

// The preview page: the page viewer "Viewer" above a toolbar with the zoom menu button
// (BtnZoom: "&Toda la página" Toda, "Ancho de página" Ancho, "100%" N100 and a few
// percentages), mskPreviewPercentage, BtnFirst, BtnPrevious, the page number box
// edPageNumber, BtnNext, BtnLast, BtnDesign, BtnPrinter (print dialog) and BtnPdf.
// Embeddable (the reports window's preview page) and used by TFrmPreview.
// Errors of the buttons (printer, PDF file, template save) are shown in a message box.
class ReportPreviewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ReportPreviewWidget(QWidget *parent = nullptr);
    ~ReportPreviewWidget() override;

    // Loads the template (throws std::runtime_error when it cannot) and shows page 1. The
    // data is read while the preview shows it; the widget keeps it alive.
    void setReport(const QString &templateName, std::shared_ptr<const ReportData> data,
                   const ReportHeader &header);
    void clearReport();     // an empty viewer, no report object
    bool hasReport() const;

    int pageCount() const;
    int currentPage() const;        // 1-based; 0 without a report
    void setCurrentPage(int page);  // clamped
    int zoomPercent() const;        // the zoom the viewer actually uses

    enum class ZoomMode { WholePage, PageWidth, Percent };
    void setZoom(ZoomMode mode, int percent = 100);

    void printToPdf(const QString &file);   // throws std::runtime_error
    void print();                           // the print dialog, then the printer
    void openDesigner();                    // BtnDesign: the layout designer; saving re-renders
    void savePdf();                         // BtnPdf: asks for a file, then printToPdf

    const ReportDocument *document() const { return m_document.get(); }
    QString templatePath() const { return m_templatePath; }

Q_SIGNALS:
    void pageChanged(int page);
    void templateSaved(const QString &path);

private:
    void buildUi();
    void updateControls();
    void percentageEntered();
    void showError(const std::exception &error);
    QString say(const char *key, const char *builtin) const;

    std::unique_ptr<ReportDocument> m_document;
    std::shared_ptr<const ReportData> m_data;
    QString m_templatePath;
    WindowLanguage *m_language{nullptr};
    PageView *m_view{nullptr};
    QToolButton *m_zoomButton{nullptr};
    QLineEdit *m_percentage{nullptr};
    QSpinBox *m_pageNumber{nullptr};
    QToolButton *m_first{nullptr};
    QToolButton *m_previous{nullptr};
    QToolButton *m_next{nullptr};
    QToolButton *m_last{nullptr};
    QToolButton *m_design{nullptr};
    QToolButton *m_printer{nullptr};
    QToolButton *m_pdf{nullptr};
};
