#pragma once

#include <QDialog>

class ReportPreviewWidget;

// The preview window: the preview page in a window of its own, for previewReport().
class TFrmPreview : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmPreview(QWidget *parent = nullptr);

    ReportPreviewWidget *preview() const { return m_preview; }

private:
    ReportPreviewWidget *m_preview{nullptr};
};
