/*
 * Builds the password prompt used when a VNC server asks for a password or refuses one, and checks
 * that something was typed before accepting. run() either shows the prompt modally, centred on its
 * parent's window, or returns the result of an answer a test installed through setAnswer, without
 * showing anything.
 */
#include "TFrmPass.h"

#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One answer function is shared by every prompt in the program; it stays empty until setAnswer
// installs one.
TFrmPass::Answer &answerHook()
{
    static TFrmPass::Answer answer;
    return answer;
}

} // namespace

TFrmPass::TFrmPass(int language, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPass"));
    setWindowTitle(QStringLiteral("Se requiere contraseña"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Por favor, introduzca la contraseña"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    password = new QLineEdit(this);
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    password->setMinimumWidth(260);
    chk_recordar = new QCheckBox(QStringLiteral("Recordar la contraseña para esta conexión"), this);
    chk_recordar->setObjectName(QStringLiteral("chk_recordar"));
    BtnOK = new QPushButton(QStringLiteral("&Aceptar"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    layout->addWidget(Label1);
    layout->addWidget(password);
    layout->addWidget(chk_recordar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BtnOK, &QPushButton::clicked, this, &TFrmPass::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmPass::BtnCancelClick);

    m_language = new WindowLanguage(this, QStringLiteral("FrmPass"));
    m_language->setLanguage(language);
}

void TFrmPass::setAnswer(Answer answer)
{
    answerHook() = std::move(answer);
}

int TFrmPass::run()
{
    if (answerHook())
        return answerHook()(*this);
    // Centred on the parent's top-level window, not on the parent widget itself.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - QPoint(sizeHint().width() / 2, sizeHint().height() / 2));
    return exec();
}

void TFrmPass::BtnOKClick()
{
    // An empty password is refused with a warning and the prompt stays open, so OK never accepts
    // an empty field.
    if (password->text().isEmpty()) {
        MessageBoxes::show(this, MessageBoxes::Icon::Warning, m_language->text(QStringLiteral("Atencion")),
                           m_language->text(QStringLiteral("Pass")));
        password->setFocus();
        return;
    }
    accept();
}

void TFrmPass::BtnCancelClick()
{
    reject();
}
