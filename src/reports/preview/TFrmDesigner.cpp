/*
 * A modal editor for a report template: page setup, header and footer texts, and one grid row per
 * column. The constructor copies the layout, seeds columns from the data when the template has
 * none, builds the controls from that copy and fills the grid. fillColumns writes the grid from
 * m_layout.columns and readColumns reads it back. layout() merges those rows with the page and
 * text controls into a new template, and saveTo writes it. A successful save records the path and
 * accepts the dialog, so callers compare savedPath() with their own path to see where it went.
 */
#include "TFrmDesigner.h"

#include "ReportData.h"

#include "config/IniDocument.h"
#include "config/ProgramFolder.h"
#include "config/ProgramSettings.h"
#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column indexes of the grid; ColCount, last, is the number of columns the table is created with.
enum GridColumn { ColVisible, ColField, ColTitle, ColWidth, ColAlign, ColFormat, ColTotal, ColCount };

// A language string of the window, or the built-in text when the file lacks it.
QString say(const QWidget *window, const char *key, const char *builtin)
{
    // The language is found through the window, so texts read before it is attached fall back to
    // the built-in strings.
    const WindowLanguage *lang = WindowLanguage::of(window);
    const QString k = QLatin1String(key);
    if (lang && lang->file().contains(LanguageFile::Section::Strings, k))
        return lang->text(k);
    return QString::fromUtf8(builtin);
}

// Every spin box shows one decimal; only the range, step and suffix differ between the millimetre
// and point fields.
QDoubleSpinBox *spin(QWidget *parent, const char *name, double lo, double hi, double step, const QString &suffix)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(lo, hi);
    box->setDecimals(1);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    return box;
}

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // Text fields are limited to the template's maximum text length, the same limit readColumns
    // applies to titles.
    e->setMaxLength(ReportTemplate::MaxTextLength);
    return e;
}

} // namespace

TFrmDesigner::TFrmDesigner(QWidget *parent, const ReportTemplate &layout, const QString &path, const ReportData *data)
    : QDialog(parent), m_layout(layout), m_path(path), m_data(data)
{
    setObjectName(QStringLiteral("FrmDesigner"));
    setWindowTitle(QStringLiteral("Template"));
    // A template without columns starts from the data's columns.
    if (m_layout.columns.empty() && m_data) {
        for (int c = 0; c < std::min(m_data->columnCount(), ReportTemplate::MaxColumns); ++c) {
            ReportTemplate::Column col;
            col.field = m_data->columnName(c).isEmpty() ? m_data->columnTitle(c) : m_data->columnName(c);
            m_layout.columns.push_back(col);
        }
    }
    // Controls are built from m_layout before the language is attached. fillColumns runs last so
    // the grid's combo texts come from the loaded language.
    buildUi();
    auto *language = new WindowLanguage(this, QStringLiteral("FrmDesigner"));
    language->setLanguage(ProgramSettings().language());
    fillColumns();
}

void TFrmDesigner::buildUi()
{
    resize(820, 560);
    auto *page = new QGroupBox(QStringLiteral("Página"), this);
    page->setObjectName(QStringLiteral("GrpPage"));
    m_pageSize = new QComboBox(page);
    m_pageSize->setObjectName(QStringLiteral("cmbPageSize"));
    m_pageSize->addItems(ReportTemplate::pageSizeNames());
    m_pageSize->setCurrentText(ReportTemplate::pageSizeName(m_layout.pageSize));
    m_orientation = new QComboBox(page);
    m_orientation->setObjectName(QStringLiteral("cmbOrientation"));
    m_orientation->addItems({QStringLiteral("Vertical"), QStringLiteral("Horizontal")});
    // Index 1 means Landscape and any other index Portrait; layout() reads it back the same way.
    m_orientation->setCurrentIndex(m_layout.orientation == QPageLayout::Landscape ? 1 : 0);
    const QString mm = QStringLiteral(" mm");
    m_marginLeft = spin(page, "edMarginLeft", ReportTemplate::MinMarginMm, ReportTemplate::MaxMarginMm, 1, mm);
    m_marginTop = spin(page, "edMarginTop", ReportTemplate::MinMarginMm, ReportTemplate::MaxMarginMm, 1, mm);
    m_marginRight = spin(page, "edMarginRight", ReportTemplate::MinMarginMm, ReportTemplate::MaxMarginMm, 1, mm);
    m_marginBottom = spin(page, "edMarginBottom", ReportTemplate::MinMarginMm, ReportTemplate::MaxMarginMm, 1, mm);
    m_fontSize = spin(page, "edFontSize", ReportTemplate::MinFontPt, ReportTemplate::MaxFontPt, 0.5, QStringLiteral(" pt"));
    m_marginLeft->setValue(m_layout.marginLeftMm);
    m_marginTop->setValue(m_layout.marginTopMm);
    m_marginRight->setValue(m_layout.marginRightMm);
    m_marginBottom->setValue(m_layout.marginBottomMm);
    m_fontSize->setValue(m_layout.fontSizePt);
    auto *pageForm = new QGridLayout(page);
    auto label = [this](const char *name, const char *text) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    pageForm->addWidget(label("lblPageSize", "Tamaño:"), 0, 0);
    pageForm->addWidget(m_pageSize, 0, 1);
    pageForm->addWidget(label("lblOrientation", "Orientación:"), 0, 2);
    pageForm->addWidget(m_orientation, 0, 3);
    pageForm->addWidget(label("lblFontSize", "Letra:"), 0, 4);
    pageForm->addWidget(m_fontSize, 0, 5);
    pageForm->addWidget(label("lblMarginLeft", "Margen izquierdo:"), 1, 0);
    pageForm->addWidget(m_marginLeft, 1, 1);
    pageForm->addWidget(label("lblMarginRight", "Margen derecho:"), 1, 2);
    pageForm->addWidget(m_marginRight, 1, 3);
    pageForm->addWidget(label("lblMarginTop", "Margen superior:"), 2, 0);
    pageForm->addWidget(m_marginTop, 2, 1);
    pageForm->addWidget(label("lblMarginBottom", "Margen inferior:"), 2, 2);
    pageForm->addWidget(m_marginBottom, 2, 3);

    auto *texts = new QGroupBox(QStringLiteral("Textos"), this);
    texts->setObjectName(QStringLiteral("GrpTexts"));
    m_title = edit(texts, "edTitle");
    // The placeholder only shows while the title field is empty; layout() stores that empty title
    // as it is.
    m_title->setPlaceholderText(QStringLiteral("{title}"));
    m_title->setText(m_layout.title);
    m_headerLeft = edit(texts, "edHeaderLeft");
    m_headerLeft->setText(m_layout.headerLeft);
    m_headerRight = edit(texts, "edHeaderRight");
    m_headerRight->setText(m_layout.headerRight);
    m_footerLeft = edit(texts, "edFooterLeft");
    m_footerLeft->setText(m_layout.footerLeft);
    m_footerCenter = edit(texts, "edFooterCenter");
    m_footerCenter->setText(m_layout.footerCenter);
    m_footerRight = edit(texts, "edFooterRight");
    m_footerRight->setText(m_layout.footerRight);
    m_totals = new QCheckBox(QStringLiteral("Totales al final"), texts);
    m_totals->setObjectName(QStringLiteral("chkTotals"));
    m_totals->setChecked(m_layout.showTotals);
    m_zebra = new QCheckBox(QStringLiteral("Filas alternas sombreadas"), texts);
    m_zebra->setObjectName(QStringLiteral("chkZebra"));
    m_zebra->setChecked(m_layout.zebra);
    auto *textForm = new QGridLayout(texts);
    textForm->addWidget(label("lblTitle", "Título:"), 0, 0);
    textForm->addWidget(m_title, 0, 1, 1, 3);
    textForm->addWidget(label("lblHeader", "Cabecera:"), 1, 0);
    textForm->addWidget(m_headerLeft, 1, 1, 1, 2);
    textForm->addWidget(m_headerRight, 1, 3);
    textForm->addWidget(label("lblFooter", "Pie:"), 2, 0);
    textForm->addWidget(m_footerLeft, 2, 1);
    textForm->addWidget(m_footerCenter, 2, 2);
    textForm->addWidget(m_footerRight, 2, 3);
    textForm->addWidget(m_totals, 3, 1);
    textForm->addWidget(m_zebra, 3, 2, 1, 2);
    // Columns 1 to 3 share the extra width, while column 0 keeps the labels at their natural size.
    for (int column = 1; column <= 3; ++column)
        textForm->setColumnStretch(column, 1);

    auto *columns = new QGroupBox(QStringLiteral("Columnas"), this);
    columns->setObjectName(QStringLiteral("GrpColumns"));
    // Rows are added by fillColumns, one per template column and in the same order.
    m_grid = new QTableWidget(0, ColCount, columns);
    m_grid->setObjectName(QStringLiteral("GridColumns"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Visible"), QStringLiteral("Campo"), QStringLiteral("Título"),
                                       QStringLiteral("Ancho"), QStringLiteral("Alineación"), QStringLiteral("Formato"),
                                       QStringLiteral("Total")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setSectionResizeMode(ColTitle, QHeaderView::Stretch);
    auto *up = new QPushButton(QStringLiteral("Subir"), columns);
    up->setObjectName(QStringLiteral("BtnUp"));
    auto *down = new QPushButton(QStringLiteral("Bajar"), columns);
    down->setObjectName(QStringLiteral("BtnDown"));
    connect(up, &QPushButton::clicked, this, [this] { moveColumn(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveColumn(1); });
    auto *moveButtons = new QVBoxLayout;
    moveButtons->addWidget(up);
    moveButtons->addWidget(down);
    moveButtons->addStretch();
    auto *columnsLayout = new QHBoxLayout(columns);
    columnsLayout->addWidget(m_grid);
    columnsLayout->addLayout(moveButtons);

    auto *save = new QPushButton(QStringLiteral("&Guardar"), this);
    save->setObjectName(QStringLiteral("BtnSave"));
    save->setDefault(true);
    auto *saveAs = new QPushButton(QStringLiteral("Guardar &como..."), this);
    saveAs->setObjectName(QStringLiteral("BtnSaveAs"));
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    // Save writes to the template's own path and Save as asks for another path. Both accept the
    // dialog only when the write succeeds; Cancel rejects without writing.
    connect(save, &QPushButton::clicked, this, &TFrmDesigner::BtnSaveClick);
    connect(saveAs, &QPushButton::clicked, this, &TFrmDesigner::BtnSaveAsClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(saveAs);
    buttons->addWidget(cancel);

    auto *top = new QHBoxLayout;
    top->addWidget(page);
    top->addWidget(texts, 1);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(columns, 1);
    main->addLayout(buttons);
}

QString TFrmDesigner::dataTitle(const QString &field) const
{
    if (!m_data)
        return {};
    // The field may list alternatives separated by '|'. Each is tried in order, trimmed and
    // ignoring case, against every data column's name and then its title, and the first match
    // returns that column's title. For example "Fecha|Date" with a column named "date" titled
    // "Day" returns "Day". Without data or a match the result is empty.
    for (const QString &alt : field.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        for (int c = 0; c < m_data->columnCount(); ++c)
            if (m_data->columnName(c).compare(alt.trimmed(), Qt::CaseInsensitive) == 0
                || m_data->columnTitle(c).compare(alt.trimmed(), Qt::CaseInsensitive) == 0)
                return m_data->columnTitle(c);
    return {};
}

void TFrmDesigner::fillColumns()
{
    // The entries must follow the enum order of Align, Format and Total, because the combo indexes
    // are converted to and from those enums directly.
    const QStringList aligns{say(this, "AlignLeft", "Izquierda"), say(this, "AlignCenter", "Centro"),
                             say(this, "AlignRight", "Derecha")};
    const QStringList formats{say(this, "FormatText", "Texto"), say(this, "FormatNumber", "Número"),
                              say(this, "FormatDuration", "Duración"), say(this, "FormatDate", "Fecha"),
                              say(this, "FormatTime", "Hora")};
    const QStringList totals{say(this, "TotalNone", "Ninguno"), say(this, "TotalCount", "Cuenta"),
                             say(this, "TotalSum", "Suma")};
    // Dropping to zero rows first discards the old items and cell widgets before the new rows are
    // created.
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(m_layout.columns.size()));
    for (int r = 0; r < int(m_layout.columns.size()); ++r) {
        const ReportTemplate::Column &c = m_layout.columns[size_t(r)];
        auto *visible = new QTableWidgetItem;
        visible->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        visible->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(r, ColVisible, visible);
        auto *field = new QTableWidgetItem(c.field);
        field->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_grid->setItem(r, ColField, field);
        // A column that keeps the grid's title shows that title; saved empty while unchanged.
        auto *title = new QTableWidgetItem(c.title.isEmpty() ? dataTitle(c.field) : c.title);
        m_grid->setItem(r, ColTitle, title);
        auto *width = spin(m_grid, "edWidth", ReportTemplate::MinWidthMm, ReportTemplate::MaxWidthMm, 1, QStringLiteral(" mm"));
        width->setValue(c.widthMm);
        m_grid->setCellWidget(r, ColWidth, width);
        auto combo = [this](const QStringList &items, int current) {
            auto *box = new QComboBox(m_grid);
            box->addItems(items);
            box->setCurrentIndex(current);
            return box;
        };
        m_grid->setCellWidget(r, ColAlign, combo(aligns, int(c.align)));
        m_grid->setCellWidget(r, ColFormat, combo(formats, int(c.format)));
        m_grid->setCellWidget(r, ColTotal, combo(totals, int(c.total)));
    }
    // Resizing to contents resets every section, so the title column's stretch is set again
    // afterwards.
    m_grid->resizeColumnsToContents();
    m_grid->horizontalHeader()->setSectionResizeMode(ColTitle, QHeaderView::Stretch);
}

void TFrmDesigner::readColumns()
{
    // Rows map to m_layout.columns by index, which holds because fillColumns builds the grid from
    // the same vector.
    for (int r = 0; r < m_grid->rowCount() && r < int(m_layout.columns.size()); ++r) {
        ReportTemplate::Column &c = m_layout.columns[size_t(r)];
        c.visible = m_grid->item(r, ColVisible)->checkState() == Qt::Checked;
        const QString title = m_grid->item(r, ColTitle)->text().trimmed().left(ReportTemplate::MaxTextLength);
        // The comparison is made after trimming and truncation, so a title that differs from the
        // data's only in surrounding spaces is also stored empty.
        c.title = title == dataTitle(c.field) ? QString() : title;
        // The casts rely on fillColumns having placed a spin box in the width column and combo
        // boxes in the other three.
        c.widthMm = static_cast<QDoubleSpinBox *>(m_grid->cellWidget(r, ColWidth))->value();
        c.align = ReportTemplate::Align(static_cast<QComboBox *>(m_grid->cellWidget(r, ColAlign))->currentIndex());
        c.format = ReportTemplate::Format(static_cast<QComboBox *>(m_grid->cellWidget(r, ColFormat))->currentIndex());
        c.total = ReportTemplate::Total(static_cast<QComboBox *>(m_grid->cellWidget(r, ColTotal))->currentIndex());
    }
}

void TFrmDesigner::moveColumn(int delta)
{
    const int row = m_grid->currentRow();
    const int to = row + delta;
    // Needs a selected row and a target inside the list, so Up on row 0 or Down on the last row
    // does nothing.
    if (row < 0 || to < 0 || to >= int(m_layout.columns.size()))
        return;
    // Edits are read back before the swap so they move with the row. The grid is then rebuilt and
    // the moved row selected again, so repeated clicks keep moving it.
    readColumns();
    std::swap(m_layout.columns[size_t(row)], m_layout.columns[size_t(to)]);
    fillColumns();
    m_grid->setCurrentCell(to, ColField);
}

ReportTemplate TFrmDesigner::layout() const
{
    // Declared const, but it first reads the grid's edits into m_layout, so the returned template
    // carries them and later calls see them too.
    auto *self = const_cast<TFrmDesigner *>(this);
    self->readColumns();
    ReportTemplate t = m_layout;
    // A page size name that is not recognised falls back to A4.
    t.pageSize = ReportTemplate::pageSizeFromName(m_pageSize->currentText()).value_or(QPageSize::A4);
    t.orientation = m_orientation->currentIndex() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    t.marginLeftMm = m_marginLeft->value();
    t.marginTopMm = m_marginTop->value();
    t.marginRightMm = m_marginRight->value();
    t.marginBottomMm = m_marginBottom->value();
    t.fontSizePt = m_fontSize->value();
    // Only the title is trimmed; the header and footer texts keep their spaces.
    t.title = m_title->text().trimmed();
    t.headerLeft = m_headerLeft->text();
    t.headerRight = m_headerRight->text();
    t.footerLeft = m_footerLeft->text();
    t.footerCenter = m_footerCenter->text();
    t.footerRight = m_footerRight->text();
    t.showTotals = m_totals->isChecked();
    t.zebra = m_zebra->isChecked();
    return t;
}

bool TFrmDesigner::saveTo(const QString &path)
{
    try {
        // layout() gathers every control's current value before the write.
        layout().save(path);
    } catch (const std::exception &e) {
        MessageBoxes::show(this, MessageBoxes::Icon::Error, windowTitle(), QString::fromStdString(e.what()));
        // A failed save shows the error and leaves m_savedPath as it was, so the dialog stays open
        // for another try.
        return false;
    }
    m_savedPath = path;
    return true;
}

void TFrmDesigner::BtnSaveClick()
{
    if (saveTo(m_path))
        accept();
}

void TFrmDesigner::BtnSaveAsClick()
{
    // Starts at the current template path and filters on .rtm files; cancelling the file dialog
    // keeps the designer open.
    const QString path = QFileDialog::getSaveFileName(this, windowTitle(), m_path, QStringLiteral("*.rtm"));
    if (path.isEmpty())
        return;
    if (saveTo(path))
        accept();
}
