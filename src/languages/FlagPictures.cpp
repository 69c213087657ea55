/*
 * Builds 16x16 flag icons: built-ins from a names list and a picture folder, customs kept by flag
 * number, and a drawn blank flag for anything missing or unreadable. loadBuiltins has to run
 * before icon can return built-ins; until then every number goes to the custom table or comes back
 * blank.
 */
#include "FlagPictures.h"

#include "LanguageCatalogue.h"
#include "LanguagesLog.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

QIcon FlagPictures::blankFlag()
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // A white 16x11 field from y = 2 with a grey outline, set in the square the same way a padded
    // picture of that size would be.
    painter.fillRect(QRect(0, 2, Size, 11), Qt::white);
    painter.setPen(QColor(0x90, 0x90, 0x90));
    painter.drawRect(QRect(0, 2, Size - 1, 10));
    return QIcon(pixmap);
}

QIcon FlagPictures::padded(const QImage &image)
{
    if (image.isNull())
        return blankFlag();
    // Only larger images are scaled, keeping proportions: 32x24 becomes 16x12 and is drawn at (0,
    // 2); smaller ones are centred without scaling.
    const QImage scaled = image.width() > Size || image.height() > Size
        ? image.scaled(Size, Size, Qt::KeepAspectRatio, Qt::SmoothTransformation) : image;
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.drawImage((Size - scaled.width()) / 2, (Size - scaled.height()) / 2, scaled);
    return QIcon(pixmap);
}

QIcon FlagPictures::loadFile(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // SVG is rendered straight at 16x16 instead of at its own size and then scaled down.
    if (reader.format() == "svg")
        reader.setScaledSize(QSize(Size, Size));
    const QImage image = reader.read();
    if (image.isNull())
        qCWarning(lcLanguages) << "flag picture unreadable:" << path << reader.errorString();
    return padded(image);
}

void FlagPictures::loadBuiltins(const QString &flagsIniPath, const QString &flagsDir)
{
    m_names.clear();
    m_builtin.clear();
    const auto flags = LanguageCatalogue::readFlagNames(flagsIniPath);
    for (const auto &flag : flags) {
        // At most BuiltinFlagCount names are taken; further flags.ini entries are ignored.
        if (m_names.size() == LanguageCatalogue::BuiltinFlagCount)
            break;
        m_names.append(flag.name);
        m_builtin.append(flag.picture.isEmpty() ? blankFlag() : loadFile(QDir(flagsDir).filePath(flag.picture)));
    }
    if (m_names.size() < LanguageCatalogue::BuiltinFlagCount)
        qCWarning(lcLanguages) << flagsIniPath << "names" << m_names.size() << "flags of"
                               << LanguageCatalogue::BuiltinFlagCount;
    while (m_builtin.size() < LanguageCatalogue::BuiltinFlagCount)
        m_builtin.append(blankFlag());
}

QIcon FlagPictures::icon(int flag) const
{
    if (flag >= 0 && flag < m_builtin.size())
        return m_builtin.at(flag);
    // Numbers outside the built-in range, negative ones included, are looked up in the custom
    // table.
    return m_custom.value(flag, blankFlag());
}

void FlagPictures::setCustom(int flag, const QIcon &icon)
{
    m_custom.insert(flag, icon);
}

int FlagPictures::addCustom(const QIcon &icon)
{
    // With no custom flags the new number is LastBuiltinFlag + 1; after that it is one above the
    // highest present, even when lower numbers are free.
    int number = LanguageCatalogue::LastBuiltinFlag;
    for (auto it = m_custom.cbegin(); it != m_custom.cend(); ++it)
        number = std::max(number, it.key());
    m_custom.insert(number + 1, icon);
    return number + 1;
}
