#pragma once

#include <QAbstractScrollArea>

class ReportDocument;

// The preview's page viewer ("Viewer"): one page at a time, painted straight from the
// document at the current zoom, so a page costs only its own rows and no page image is kept.
class PageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class Fit { None, WholePage, PageWidth };
    static constexpr int MinZoom{10};
    static constexpr int MaxZoom{500};

    explicit PageView(QWidget *parent = nullptr);

    void setDocument(const ReportDocument *document);   // null: an empty viewer
    void documentChanged();                             // layout or page count changed

    int page() const { return m_page; }
    void setPage(int page);                             // clamped to the document's pages
    int pageCount() const;

    void setFit(Fit fit);
    void setZoomPercent(int percent);                   // clamped; leaves fit mode
    Fit fit() const { return m_fit; }
    int zoomPercent() const { return m_zoom; }          // the zoom actually used

Q_SIGNALS:
    void pageChanged(int page);
    void zoomChanged(int percent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    static constexpr int Margin{12};   // grey border around the page, pixels

    double pixelsPerPoint() const;
    QSize pagePixels() const;
    void applyFit();
    void updateScrollBars();

    const ReportDocument *m_document{nullptr};
    int m_page{0};
    Fit m_fit{Fit::WholePage};
    int m_zoom{100};
};
