/*
 * A dialog for the port of the workstations' VNC servers, with static access to that port in
 * config.ini. Each showing fills the field from the stored value. OK and Cancel only accept or
 * reject, so the caller reads EditPort and calls storePort().
 */
#include "TFrmConfigVNC.h"

#include "ViewerLog.h"
#include "config/IniFile.h"
#include "config/ProgramFolder.h"
#include "config/ProgramSettings.h"
#include "lang/WindowLanguage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const QString section = QStringLiteral("VNC");
const QString key = QStringLiteral("VNCPort");

} // namespace

TFrmConfigVNC::TFrmConfigVNC(int language, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmConfigVNC"));
    setWindowTitle(QStringLiteral("Opciones de Kavrelo"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Puerto del servidor VNC :"), this);
    label->setObjectName(QStringLiteral("Label1"));
    EditPort = new QLineEdit(this);
    EditPort->setObjectName(QStringLiteral("EditPort"));
    // The validator and the length limit leave a text of at most five digits, which may also be
    // empty.
    EditPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditPort));
    EditPort->setMaxLength(5);
    EditPort->setFixedWidth(80);
    row->addWidget(label);
    row->addWidget(EditPort);
    layout->addLayout(row);

    BtnOK = new QPushButton(QStringLiteral("&Aceptar"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Set up last, once every child widget exists with its object name.
    auto *texts = new WindowLanguage(this, QStringLiteral("FrmConfigVNC"));
    texts->setLanguage(language);
}

int TFrmConfigVNC::storedPort()
{
    // DefaultPort (5900) is returned when config.ini has no VNCPort.
    return ProgramSettings().read().intValue(section, key, DefaultPort);
}

void TFrmConfigVNC::storePort(const QString &port)
{
    try {
        // The port text is stored as given, without conversion to a number.
        ProgramSettings().update([&](IniDocument &config) { config.setValue(section, key, port); });
    } catch (const IniWriteError &error) {
        qCWarning(lcViewer) << "could not store the VNC port:" << error.what();
        // The failure is logged and rethrown, so the caller decides what the user sees.
        throw;
    }
}

void TFrmConfigVNC::showEvent(QShowEvent *event)
{
    // The field is filled before the base class shows the dialog. Each showing re-reads the stored
    // port and drops edits that were not stored.
    FormShow();
    QDialog::showEvent(event);
}

void TFrmConfigVNC::FormShow()
{
    EditPort->setText(QString::number(storedPort()));
    EditPort->selectAll();
    EditPort->setFocus();
}
