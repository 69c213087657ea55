#pragma once

#include "ReportTemplate.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QTableWidget;
class ReportData;

// The layout designer ("Template"): page size, orientation, margins, font size, header and
// footer texts, and the columns (order, visibility, titles, widths, alignment, totals).
// BtnSave writes the template to its file and closes with Accepted; BtnSaveAs writes a copy
// elsewhere; a failed save says why and keeps the dialog open.
class TFrmDesigner : public QDialog
{
    Q_OBJECT

public:
    // data (may be null) names the columns a template without columns starts from and
    // gives the titles shown for columns that keep the grid's title.
    TFrmDesigner(QWidget *parent, const ReportTemplate &layout, const QString &path, const ReportData *data);

    ReportTemplate layout() const;      // the template as the controls show it
    QString savedPath() const { return m_savedPath; }

    // Saves to path; false (after a message box) when it fails.
    bool saveTo(const QString &path);

private:
    void buildUi();
    void fillColumns();
    void readColumns();
    void moveColumn(int delta);
    void BtnSaveClick();
    void BtnSaveAsClick();
    QString dataTitle(const QString &field) const;

    ReportTemplate m_layout;
    QString m_path;
    QString m_savedPath;
    const ReportData *m_data{nullptr};

    QComboBox *m_pageSize{nullptr};
    QComboBox *m_orientation{nullptr};
    QDoubleSpinBox *m_marginLeft{nullptr};
    QDoubleSpinBox *m_marginTop{nullptr};
    QDoubleSpinBox *m_marginRight{nullptr};
    QDoubleSpinBox *m_marginBottom{nullptr};
    QDoubleSpinBox *m_fontSize{nullptr};
    QLineEdit *m_title{nullptr};
    QLineEdit *m_headerLeft{nullptr};
    QLineEdit *m_headerRight{nullptr};
    QLineEdit *m_footerLeft{nullptr};
    QLineEdit *m_footerCenter{nullptr};
    QLineEdit *m_footerRight{nullptr};
    QCheckBox *m_totals{nullptr};
    QCheckBox *m_zebra{nullptr};
    QTableWidget *m_grid{nullptr};
};
