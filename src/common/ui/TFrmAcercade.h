#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class WindowLanguage;

// The about box: the picture icon/splash_palvo.bmp of the program folder with the build's
// version over it. A missing or unreadable picture does not stop it from opening: the box
// opens without it and, once shown, throws the error from a queued call, so the program's
// general error handler (which catches what escapes event handlers) reports it.
class TFrmAcercade : public QDialog
{
    Q_OBJECT

public:
    static constexpr QSize DefaultSize{460, 280};   // without its picture

    explicit TFrmAcercade(int language = 1, QWidget *parent = nullptr);

    static QString applicationTitle() { return QStringLiteral("Palvorin 2009"); }
    static QString versionText() { return QStringLiteral("(" PALVORIN_VERSION ")"); }
    static QString picturePath();

    // Empty when the picture was loaded.
    const QString &pictureError() const { return m_pictureError; }
    // Throws std::runtime_error with pictureError() once; nothing when there is none.
    void reportPictureError();

    WindowLanguage *language() const { return m_language; }

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString languageText(const QString &key, const QString &builtin) const;

    QLabel *m_image{nullptr};
    QLabel *m_comp{nullptr};
    QLabel *m_version{nullptr};
    QLabel *m_info{nullptr};
    WindowLanguage *m_language{nullptr};
    QString m_pictureError;
    bool m_errorReported{false};
};
