/*
 * Reads and rewrites one INI file on disk through IniDocument. Every read method loads the whole
 * file again with IniDocument::load, so nothing is kept between calls. Every write method goes
 * through update, which creates the folder, takes an exclusive flock on a side ".lock" file,
 * re-reads the file and applies the change. It refuses to write when the file on disk could not be
 * read, and otherwise replaces the file through QSaveFile. The lock is held from the re-read to
 * the commit, so a second writer waits and then starts from the first writer's result.
 */
#include "IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Advisory lock on a side file, held for one read-modify-write; the kernel drops it when
// the process dies, so a crashed program never blocks the others.
class WriteLock
{
public:
    explicit WriteLock(const QString &iniPath)
    {
        // A lock on the INI file itself would stay with the old inode once QSaveFile renames the
        // new file over it, so the lock lives on a separate file that is never replaced.
        const QByteArray lockPath = QFile::encodeName(iniPath + QStringLiteral(".lock"));
        m_fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // If the lock file cannot be opened, m_fd stays negative and the destructor releases
        // nothing; flock blocks until every other holder has released it.
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~WriteLock()
    {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

private:
    int m_fd{-1};
};

} // namespace

IniFile::IniFile(QString path)
    : m_path{std::move(path)}
{
}

IniDocument IniFile::read() const
{
    return IniDocument::load(m_path);
}

QString IniFile::unreadableMessage(const QString &path, const IniDocument &document)
{
    return QStringLiteral("%1 cannot be read as an INI file (%2). Its settings are not used, and it is left as "
                          "it is: move it aside or repair it.")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), document.error());
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    return read().value(section, key, def);
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    return read().intValue(section, key, def);
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return read().boolValue(section, key, def);
}

QStringList IniFile::readSection(const QString &section) const
{
    return read().keys(section);
}

bool IniFile::sectionExists(const QString &section) const
{
    return read().hasSection(section);
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return read().hasKey(section, key);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    update([&](IniDocument &doc) { doc.setValue(section, key, value); });
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    update([&](IniDocument &doc) { doc.removeKey(section, key); });
}

void IniFile::eraseSection(const QString &section)
{
    update([&](IniDocument &doc) { doc.eraseSection(section); });
}

void IniFile::update(const std::function<void(IniDocument &)> &change)
{
    const QFileInfo info(m_path);
    // This is done before locking, because the lock file sits beside the INI file and open with
    // O_CREAT fails in a missing folder.
    if (!QDir().mkpath(info.absolutePath()))
        throw IniWriteError("Cannot create the folder of " + m_path.toStdString());

    WriteLock lock(m_path);
    IniDocument doc = read();
    // Serializing the empty document of an unreadable file would replace its contents with only
    // the changed key.
    if (!doc.isReadable())
        throw IniUnreadableError(unreadableMessage(m_path, doc).toStdString());
    change(doc);
    const QByteArray bytes = doc.serialize();

    // Unbuffered, and flushed before the commit: Qt's commit does not notice a write that
    // fails in its final flush (a full disk), and would rename a truncated file into place.
    QSaveFile file(m_path);
    // Any failing step ends in cancelWriting, which drops the temporary file and leaves the old
    // file untouched.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size()
        || !file.flush() || file.error() != QFileDevice::NoError || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw IniWriteError(QString(QStringLiteral("Cannot write ") + m_path + QStringLiteral(": ") + reason).toStdString());
    }
}
