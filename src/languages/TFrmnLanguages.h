#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class FlagPictures;
class QComboBox;
class QLineEdit;
class WindowLanguage;

// The name-and-flag dialog of the language catalogue ("Añadir o modificar nombre").
class TFrmnLanguages : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmnLanguages(FlagPictures *flags, QWidget *parent = nullptr);

    WindowLanguage *language() const { return m_language; }
    // Rebuilds the chooser: built-in flags, "otros", and the given custom flag when there is one.
    void preset(const QString &name, int flag, const QString &picturePath);
    // Names the edited language may not take (the other languages of the catalogue).
    void setTakenNames(const QStringList &names) { m_takenNames = names; }
    // Tests: what the file dialog would return.
    void setFileChooser(std::function<QString()> chooser) { m_fileChooser = std::move(chooser); }

    QString name() const;
    int flag() const { return m_flag; }
    QString picturePath() const { return m_picturePath; }

private:
    void PTFlagIcoChange(int index);
    void BtnOKClick();
    void addFileEntry(const QString &path, int flag);

    FlagPictures *m_flags{nullptr};
    WindowLanguage *m_language{nullptr};
    QLineEdit *m_editNombre{nullptr};
    QComboBox *m_flagIco{nullptr};
    QStringList m_takenNames;
    std::function<QString()> m_fileChooser;
    int m_flag{0};
    QString m_picturePath;
    int m_presetIndex{0};
};
