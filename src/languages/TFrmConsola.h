#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

class LinkLabel;
class TFrmOpciones;
class WindowLanguage;

// The preferences window ("Palvorin 2009"): the operators dialog and the language options, each
// behind the configuration permission check. The console creates it for "Preferencias...",
// hands in what this library cannot know (the permission check, the operators dialog, what OK
// rebuilds), shows it modally and frees it.
class TFrmConsola : public QDialog
{
    Q_OBJECT

public:
    // comprobar_permiso_configuracion: true when the supervisor may go on; on a refusal it shows
    // its message itself (with the window's language texts, WindowLanguage::lookup).
    using PermissionCheck = std::function<bool(QWidget *window)>;
    // Creates, shows modally and releases a dialog, in the given language.
    using DialogOpener = std::function<void(QWidget *parent, int language)>;

    explicit TFrmConsola(QWidget *parent = nullptr);

    WindowLanguage *language() const { return m_language; }
    // Without a check every entry is refused.
    void setPermissionCheck(PermissionCheck check) { m_permissionCheck = std::move(check); }
    void setOperatorsDialog(DialogOpener opener) { m_operatorsDialog = std::move(opener); }
    // Run by "Aceptar" before the window closes (the main window rebuilds its action bars).
    void setOnAccepted(std::function<void()> onAccepted) { m_onAccepted = std::move(onAccepted); }
    // The language options live until the program ends: they are made a child of owner
    // (this window by default), found there again at the next opening.
    void setOptionsOwner(QWidget *owner) { m_optionsOwner = owner; }
    TFrmOpciones *optionsDialog() const;

Q_SIGNALS:
    // Chosen in the language options and stored in config.ini: the console switches to it.
    void languageChosen(int language);
    // The catalogue editor rewrote the language files.
    void catalogueChanged();

private:
    void JvLabel11Click();
    void JvLabel1Click();
    void JvXPButtonAceptarClick();
    bool comprobar_permiso_configuracion();
    void onLanguageChosen(int language);
    void onCatalogueChanged();

    WindowLanguage *m_language{nullptr};
    LinkLabel *m_languageLink{nullptr};
    PermissionCheck m_permissionCheck;
    DialogOpener m_operatorsDialog;
    std::function<void()> m_onAccepted;
    QPointer<QWidget> m_optionsOwner;
};
