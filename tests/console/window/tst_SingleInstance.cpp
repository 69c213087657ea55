/*
 * Tests SingleInstanceLock both within one process and through the staged console binary run as a
 * child. entorno points XDG_RUNTIME_DIR and PALVORIN_HOME at the temporary directory and forces
 * the offscreen platform, so the child's lock and config land where the test looks. The two
 * process tests skip when the binary is not found under PALVORIN_STAGE_DIR.
 */
#include "SingleInstanceLock.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// One console per session: a second start ends at once and silently; the lock goes with
// its process, however that process ends.
class tst_SingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString programa() const { return qEnvironmentVariable("PALVORIN_STAGE_DIR") + QStringLiteral("/palvorin"); }

    QProcessEnvironment entorno() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        e.insert(QStringLiteral("PALVORIN_HOME"), m_dir.path());
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return e;
    }

private Q_SLOTS:
    // A second lock on a held path fails; once both locks leave scope the path can be taken again,
    // so the lock is released on destruction.
    void dentroDelProceso()
    {
        const QString ruta = m_dir.filePath(QStringLiteral("a.lock"));
        {
            SingleInstanceLock primero(ruta);
            QVERIFY(primero.tryLock());
            SingleInstanceLock segundo(ruta);
            QVERIFY(!segundo.tryLock());
        }
        SingleInstanceLock tercero(ruta);
        QVERIFY(tercero.tryLock());
    }

    void segundaConsolaTerminaEnSilencio()
    {
        if (!QFile::exists(programa()))
            QSKIP("the console is not staged");
        // Set before the default-path lock is built, so that lock lands in the same directory the
        // child gets through entorno.
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
        SingleInstanceLock nuestro;
        QVERIFY(nuestro.path().startsWith(m_dir.path()));
        QVERIFY(nuestro.tryLock());
        QProcess segunda;
        segunda.setProcessEnvironment(entorno());
        QElapsedTimer reloj;
        reloj.start();
        // The child finds the lock taken and must exit normally with code 0 within 10 seconds.
        segunda.start(programa());
        QVERIFY(segunda.waitForFinished(10000));
        QCOMPARE(segunda.exitStatus(), QProcess::NormalExit);
        QCOMPARE(segunda.exitCode(), 0);
        QVERIFY(segunda.readAllStandardOutput().isEmpty());
        // No config file was written under PALVORIN_HOME.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("database/config.ini"))));
    }

    void consolaMataDaPasoALaSiguiente()
    {
        if (!QFile::exists(programa()))
            QSKIP("the console is not staged");
        QProcess primera;
        primera.setProcessEnvironment(entorno());
        primera.start(programa());
        QVERIFY(primera.waitForStarted(10000));
        const QString ruta = m_dir.filePath(QStringLiteral("Palvorix.lock"));
        // Each call takes a temporary lock and releases it again as soon as it is destroyed.
        const auto libre = [&] { return SingleInstanceLock(ruta).tryLock(); };
        // The first console holds the lock while it waits for its login...
        QTRY_VERIFY_WITH_TIMEOUT(!libre() || primera.state() == QProcess::NotRunning, 10000);
        // Separates a lock held by the running child from a child that exited early.
        QCOMPARE(primera.state(), QProcess::Running);
        // ...and a crash gives it back.
        primera.kill();
        QVERIFY(primera.waitForFinished(10000));
        // After the kill, the lock can be taken again at once.
        QVERIFY(libre());
    }
};

QTEST_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
