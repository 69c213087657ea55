#pragma once

#include "FilterStore.h"

#include <QDate>
#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTreeWidget;
class TDatos;
class WindowLanguage;

// "Filtro de resultados": the exclusion lists of one filter kind (element, users, computers),
// their switches and modes. Nothing is stored before OK; OK stores the kind as one
// transaction, so a failure leaves the stored exceptions as they were.
class TFrmExcepcionesFilter : public QDialog
{
    Q_OBJECT

public:
    TFrmExcepcionesFilter(TDatos &datos, QWidget *parent);

    // BtnExcepcionesClick: fills the dialog for kind k, shows it modally, saves on OK.
    void openFor(int kind, const QString &familyName, const QString &listTitle, QDate first, QDate last);
    // The filling part alone (tests drive the dialog after it).
    void prepare(int kind, const QString &familyName, const QString &listTitle, QDate first, QDate last);
    void save();   // throws DbError; nothing is stored then

    const TFilterSettings &settings() const { return m_settings; }
    const QStringList &entries(int category) const { return m_filter[std::size_t(category)]; }
    const QStringList &availableValues(int category) const { return m_avail[std::size_t(category)]; }
    int category() const { return m_category; }

private:
    void buildLayout();
    void TreeViewChange();
    void chk_activateClick();
    void cmb_optionsChange();
    void cmb_aux_TabReport_Change();
    void BtnAddClick();
    void BtnAdd_AllClick();
    void BtnDelClick();
    void BtnDel_AllClick();
    void BtnOKClick();
    void PTListViewChange();
    void refillValueBox();
    void refillEntries();
    QString text(const char *key) const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    TDatos &m_datos;
    WindowLanguage *m_language{nullptr};
    int m_kind{0};
    int m_category{0};
    TFilterSettings m_settings;
    std::array<QStringList, 3> m_avail;
    std::array<QStringList, 3> m_filter;

    QTreeWidget *TreeView{nullptr};
    QComboBox *cmb_options{nullptr};
    QComboBox *cmb_aux_TabReport{nullptr};
    QTreeWidget *PTListView{nullptr};
    QPushButton *BtnAdd{nullptr};
    QPushButton *BtnAdd_All{nullptr};
    QPushButton *BtnDel{nullptr};
    QPushButton *BtnDel_All{nullptr};
    QCheckBox *chk_activate{nullptr};
    QPushButton *BtnOK{nullptr};
    QPushButton *BtnCancel{nullptr};
};
