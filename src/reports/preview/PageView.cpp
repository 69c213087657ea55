/*
 * Shows one report page at a time, painted directly from a borrowed document at a zoom taken
 * either from the fit mode or from a chosen percentage. Changes to the document, page or fit pass
 * through applyFit, which may rewrite m_zoom, and then through updateScrollBars, which sizes the
 * scroll ranges to the page plus margins. paintEvent centres or scrolls the page and lets the
 * document draw it. pageChanged and zoomChanged report the page and the zoom in use to listeners.
 */
#include "PageView.h"

#include "ReportDocument.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

PageView::PageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("Viewer"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
}

// pageChanged is emitted even when the number stays 1, so listeners refresh for the new document.
void PageView::setDocument(const ReportDocument *document)
{
    m_document = document;
    m_page = document ? 1 : 0;
    documentChanged();
    Q_EMIT pageChanged(m_page);
}

void PageView::documentChanged()
{
    // Keeps the page valid when the page count shrinks: page 7 of a document now 5 pages long
    // becomes 5.
    if (m_document)
        m_page = std::clamp(m_page, 1, m_document->pageCount());
    applyFit();
    updateScrollBars();
    viewport()->update();
}

int PageView::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

void PageView::setPage(int page)
{
    if (!m_document)
        return;
    page = std::clamp(page, 1, m_document->pageCount());
    if (page == m_page)
        return;
    m_page = page;
    verticalScrollBar()->setValue(0);
    viewport()->update();
    Q_EMIT pageChanged(m_page);
}

void PageView::setFit(Fit fit)
{
    m_fit = fit;
    applyFit();
    updateScrollBars();
    viewport()->update();
}

void PageView::setZoomPercent(int percent)
{
    m_fit = Fit::None;
    // zoomChanged is emitted even when the clamped value is unchanged, so a typed 800 still shows
    // back as 500.
    const int zoom = std::clamp(percent, MinZoom, MaxZoom);
    if (zoom != m_zoom) {
        m_zoom = zoom;
        updateScrollBars();
        viewport()->update();
    }
    Q_EMIT zoomChanged(m_zoom);
}

double PageView::pixelsPerPoint() const
{
    // Points are 1/72 inch. At 100 % and 96 dpi a point is 1.333 pixels, so an A4 width of 595 pt
    // spans about 793 pixels.
    return m_zoom / 100.0 * logicalDpiX() / 72.0;
}

QSize PageView::pagePixels() const
{
    if (!m_document)
        return {};
    const QSizeF pt = m_document->pageSizePt() * pixelsPerPoint();
    return {qRound(pt.width()), qRound(pt.height())};
}

void PageView::applyFit()
{
    if (m_fit == Fit::None || !m_document)
        return;
    const QSizeF pt = m_document->pageSizePt() * (logicalDpiX() / 72.0);   // pixels at 100 %
    const double w = std::max(1, viewport()->width() - 2 * Margin);
    double h = std::max(1, viewport()->height() - 2 * Margin);
    double zoom = w / pt.width();
    // Example: a 600x400 viewport and an A4 page at 96 dpi leave 576x376 pixels against 793x1123.
    // Width gives 0.726 and height 0.335, and WholePage takes the smaller, 33 %.
    if (m_fit == Fit::WholePage)
        zoom = std::min(zoom, h / pt.height());
    else if (pt.height() * zoom > viewport()->height() - 2 * Margin)
        // The vertical scroll bar takes width from the viewport: fit what is left.
        zoom = std::max(1.0, w - verticalScrollBar()->sizeHint().width()) / pt.width();
    // Floored so the fitted page never overflows, e.g. 72.6 becomes 72 %; only a real change emits
    // zoomChanged.
    const int percent = std::clamp(int(std::floor(zoom * 100)), MinZoom, MaxZoom);
    if (percent != m_zoom) {
        m_zoom = percent;
        Q_EMIT zoomChanged(m_zoom);
    }
}

void PageView::updateScrollBars()
{
    const QSize page = pagePixels();
    const QSize view = viewport()->size();
    // A page that fits together with its margins gives a range of 0, so there is no scrolling.
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * Margin - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, page.height() + 2 * Margin - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void PageView::paintEvent(QPaintEvent *)
{
    if (!m_document || m_page < 1)
        return;
    QPainter painter(viewport());
    const QSize page = pagePixels();
    const QSize view = viewport()->size();
    // A fitting page is centred; a larger one starts Margin pixels in and moves with the scroll
    // bar.
    const int x = page.width() + 2 * Margin <= view.width() ? (view.width() - page.width()) / 2
                                                             : Margin - horizontalScrollBar()->value();
    const int y = page.height() + 2 * Margin <= view.height() ? (view.height() - page.height()) / 2
                                                               : Margin - verticalScrollBar()->value();
    const QRect paper(x, y, page.width(), page.height());
    painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
    painter.fillRect(paper, Qt::white);
    // The clip and translation let the document draw in page coordinates without spilling onto the
    // grey border.
    painter.setClipRect(paper);
    painter.translate(x, y);
    m_document->paintPage(painter, m_page, pixelsPerPoint());
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    applyFit();
    updateScrollBars();
}

void PageView::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_PageDown:
        // PageDown scrolls within the page and turns the page only at its bottom; setPage then
        // scrolls back to the top.
        if (bar->value() >= bar->maximum())
            setPage(m_page + 1);
        else
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return;
    case Qt::Key_PageUp:
        if (bar->value() <= bar->minimum() && m_page > 1) {
            setPage(m_page - 1);
            // After going back a page, jump to its bottom so that paging backwards reads
            // continuously.
            bar->setValue(bar->maximum());
        } else {
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        }
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            setPage(1);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            setPage(pageCount());
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}
