/*
 * Drives the console, options, language-editor and language-name dialogs through their real
 * widgets, inside a fresh home folder holding copies of the shipped language files, flags and a
 * two-language config.ini. init builds that home and points PALVORIN_HOME at it before any window
 * is made, so every window here reads and writes only the copies. Message boxes never appear: an
 * interceptor records each one in m_messages and answers with m_answer. Modal dialogs are handled
 * by arming whenModal before the click that opens them, because that click does not return until
 * the dialog closes.
 */
#include "FlagPictures.h"
#include "LanguageCatalogue.h"
#include "TFrmConsola.h"
#include "TFrmLanguages.h"
#include "TFrmOpciones.h"
#include "TFrmnLanguages.h"
#include "config/IniDocument.h"
#include "lang/LanguageFile.h"
#include "lang/WindowLanguage.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

namespace {

// Flag numbers written for the two languages in the [Languages] section of every test's
// config.ini.
constexpr int Spain{65};
constexpr int UnitedKingdom{177};

// One intercepted message box, kept so a test can check how many boxes were shown, which icon they
// had and what they said.
struct Message
{
    MessageBoxes::Icon icon;
    QString caption;
    QString text;
};

// Runs action on the modal dialog named objectName as soon as it is shown.
void whenModal(const QString &objectName, std::function<void(QWidget *)> action)
{
    // The timer is parented to the application rather than to a test object, so it keeps polling
    // every 5 ms until the named dialog becomes the active modal widget.
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, objectName, action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != objectName)
            return;
        // The timer is stopped before the action runs, so the action runs once even if it opens
        // further modal dialogs that spin the event loop. That lets a nested whenModal be armed
        // inside an action.
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

void click(QWidget *window, const char *name)
{
    // Buttons are found by object name. If one is missing, the failure is recorded with that name
    // and nothing is clicked.
    auto *button = window->findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    button->click();
}

// A file that cannot be opened reads as an empty array, so a missing file still compares equal to
// an earlier snapshot of the same missing file.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates, so the new bytes replace the whole file rather than being added to it.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestLanguageDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Every box the interceptor has seen since init, in the order shown.
    std::vector<Message> m_messages;
    // What the interceptor answers. init resets it to Yes, so any confirmation question goes
    // ahead.
    MessageBoxes::Answer m_answer{MessageBoxes::Answer::Yes};

    QString path(const QString &relative) const { return m_home->filePath(relative); }
    QString config() const { return path(QStringLiteral("database/config.ini")); }

    // A byte snapshot of every file in language/ plus config.ini, keyed by file name. Comparing
    // two snapshots shows whether anything on disk changed.
    std::map<QString, QByteArray> languageFiles() const
    {
        std::map<QString, QByteArray> files;
        for (const QFileInfo &info : QDir(path(QStringLiteral("language"))).entryInfoList(QDir::Files))
            files[info.fileName()] = readBytes(info.absoluteFilePath());
        files[QStringLiteral("config.ini")] = readBytes(config());
        return files;
    }

    // A red 16x16 picture: a custom flag.
    QString customFlag() const
    {
        // The picture is made once per home and then reused, so the returned path can be compared
        // with the path the catalogue stores.
        const QString file = path(QStringLiteral("klingon.png"));
        if (!QFile::exists(file)) {
            QImage image(16, 16, QImage::Format_ARGB32);
            image.fill(Qt::red);
            image.save(file);
        }
        return file;
    }

    std::unique_ptr<TFrmOpciones> openedOptions()
    {
        auto options = std::make_unique<TFrmOpciones>();
        // A catalogue that fails to load only produces a warning. The test goes on and fails
        // later, at its own checks.
        QString error;
        if (!options->loadCatalogue(&error))
            qWarning() << error;
        // The dialog is returned unshown, so tests can drive its buttons directly without a modal
        // loop.
        options->prepare(QStringLiteral("Idioma"), 1);
        return options;
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        // The shipped data is copied from the source tree, so the source files are never written
        // to.
        const QString data = qEnvironmentVariable("PALVORIN_SOURCE_DIR") + QStringLiteral("/data");
        QVERIFY(QDir().mkpath(path(QStringLiteral("database"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("language"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("flags"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("icon/languages"))));
        for (const QString &dir : {QStringLiteral("language"), QStringLiteral("flags"), QStringLiteral("icon/languages")})
            for (const QFileInfo &info : QDir(data + QLatin1Char('/') + dir).entryInfoList(QDir::Files))
                QVERIFY(QFile::copy(info.absoluteFilePath(), path(dir + QLatin1Char('/') + info.fileName())));
        QVERIFY(QFile::copy(data + QStringLiteral("/flags.ini"), path(QStringLiteral("flags.ini"))));
        // Language=2 makes English, the second entry, the active language. The console then starts
        // with English texts such as "Supervisors".
        writeBytes(config(), QByteArrayLiteral("[Languages]\nEspañol=") + QByteArray::number(Spain)
                                 + "\nEnglish=" + QByteArray::number(UnitedKingdom) + "\n[Language]\nLanguage=2\n");
        // Set after the copies are in place and before any window is built, since the windows read
        // their files from this home.
        qputenv("PALVORIN_HOME", m_home->path().toUtf8());
        m_messages.clear();
        m_answer = MessageBoxes::Answer::Yes;
        // The lambda captures this. cleanup removes it, so it never outlives the test object's
        // state for that test.
        MessageBoxes::setInterceptor([this](MessageBoxes::Icon icon, const QString &caption, const QString &text) {
            m_messages.push_back({icon, caption, text});
            return m_answer;
        });
    }

    void cleanup()
    {
        MessageBoxes::setInterceptor({});
        qunsetenv("PALVORIN_HOME");
    }

    void bothEntriesAskThePermissionCheckFirst()
    {
        TFrmConsola consola;
        QCOMPARE(consola.language()->language(), 2);
        QCOMPARE(consola.findChild<QLabel *>(QStringLiteral("JvLabel11"))->text(), QStringLiteral("Supervisors"));
        bool allowed = false;
        int checks = 0;
        std::vector<int> operatorsOpened;
        consola.setPermissionCheck([&](QWidget *window) {
            ++checks;
            return window == &consola && allowed;
        });
        consola.setOperatorsDialog([&](QWidget *, int language) { operatorsOpened.push_back(language); });
        auto *operators = consola.findChild<QLabel *>(QStringLiteral("JvLabel11"));
        auto *languages = consola.findChild<QLabel *>(QStringLiteral("JvLabel1"));
        QTest::mouseClick(operators, Qt::LeftButton);
        QTest::mouseClick(languages, Qt::LeftButton);
        // Both clicks while not allowed must consult the check exactly once each and open nothing,
        // not even the options dialog.
        QCOMPARE(checks, 2);
        QVERIFY(operatorsOpened.empty());
        QVERIFY(!consola.optionsDialog());

        allowed = true;
        QTest::mouseClick(operators, Qt::LeftButton);
        // The operators dialog receives the console's current language number, 2.
        QCOMPARE(operatorsOpened, std::vector<int>{2});
    }

    void choosingALanguageStoresItAndAnnouncesIt()
    {
        QWidget owner;   // the main window: the options live as long as it does
        TFrmConsola consola;
        consola.setOptionsOwner(&owner);
        consola.setPermissionCheck([](QWidget *) { return true; });
        QSignalSpy chosen(&consola, &TFrmConsola::languageChosen);
        auto *link = consola.findChild<QLabel *>(QStringLiteral("JvLabel1"));

        // -1 cannot be a real item count, so it proves the modal action actually ran.
        int boxCount = -1;
        whenModal(QStringLiteral("FrmOpciones"), [&](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Language"));   // the link's caption
            auto *box = dialog->findChild<QComboBox *>(QStringLiteral("PTIdioma"));
            boxCount = box->count();
            QCOMPARE(box->currentIndex(), 1);
            QCOMPARE(box->itemText(0), QStringLiteral("Español"));
            QVERIFY(!box->itemIcon(0).isNull());
            auto *files = dialog->findChild<QTreeWidget *>(QStringLiteral("PTSL"));
            QCOMPARE(files->topLevelItemCount(), 23);
            QCOMPARE(files->topLevelItem(22)->text(0), QStringLiteral("FrmWol.sil"));
            QCOMPARE(files->topLevelItem(22)->text(1), QStringLiteral("Wake-on-LAN"));
            QCOMPARE(files->headerItem()->text(1), QStringLiteral("Window"));
            // Combo index 0 is language number 1. The spy and config.ini below expect 1, not 0.
            box->setCurrentIndex(0);
            click(dialog, "btnOK");
        });
        // This click blocks until btnOK closes the dialog. The checks after it see the stored
        // choice.
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(boxCount, 2);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 1);
        QCOMPARE(IniDocument::load(config()).value(QStringLiteral("Language"), QStringLiteral("Language")),
                 QStringLiteral("1"));
        QCOMPARE(consola.language()->language(), 1);
        // The link switched to the Spanish text, showing that the console reloaded its texts in
        // language 1.
        QCOMPARE(link->text(), QStringLiteral("Idioma"));

        // A second opening neither adds the languages again nor loses the dialog.
        TFrmOpciones *options = consola.optionsDialog();
        QVERIFY(options && options->parent() == &owner);
        whenModal(QStringLiteral("FrmOpciones"), [&](QWidget *dialog) {
            boxCount = dialog->findChild<QComboBox *>(QStringLiteral("PTIdioma"))->count();
            QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("PTIdioma"))->currentIndex(), 0);
            click(dialog, "btnCancelar");
        });
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(boxCount, 2);
        QCOMPARE(consola.optionsDialog(), options);
        QCOMPARE(chosen.size(), 1);
    }

    void aFlagNumberThatIsNotANumberShowsAnErrorInstead()
    {
        // A flag value that does not parse as a number. The click must end in exactly one error
        // box.
        writeBytes(config(), "[Languages]\nEspañol=es\n");
        TFrmConsola consola;
        consola.setPermissionCheck([](QWidget *) { return true; });
        QTest::mouseClick(consola.findChild<QLabel *>(QStringLiteral("JvLabel1")), Qt::LeftButton);
        QCOMPARE(m_messages.size(), std::size_t(1));
        QCOMPARE(m_messages.front().icon, MessageBoxes::Icon::Error);
    }

    void editFileOpensTheSelectedRowsFile()
    {
        auto options = openedOptions();
        QStringList opened;
        options->setFileOpener([&](const QString &file) { opened << file; return true; });
        auto *files = options->findChild<QTreeWidget *>(QStringLiteral("PTSL"));
        // With no current row, Edit must call the file opener zero times.
        click(options.get(), "BtnEdit");
        QVERIFY(opened.isEmpty());
        files->setCurrentItem(files->topLevelItem(1));   // FrmAcercaDe.sil, written FrmAcercade.sil
        click(options.get(), "BtnEdit");
        // The opener receives the file's name as it is spelled on disk, under the home's language
        // folder.
        QCOMPARE(opened, QStringList{path(QStringLiteral("language/FrmAcercade.sil"))});
    }

    void addingALanguageWithACustomFlagSurvivesARestart()
    {
        auto options = openedOptions();
        const auto before = LanguageFile::load(path(QStringLiteral("language/FrmMain.sil")));
        QCOMPARE(before.languageCount(), 2);
        // The name dialog's file chooser is replaced, so "Other..." picks the red test picture
        // without showing a file dialog.
        options->languagesDialog()->nameDialog()->setFileChooser([this] { return customFlag(); });

        // Nested arming: the name dialog's watcher is armed inside the editor's action, just
        // before BtnAdd, whose click blocks in that dialog.
        whenModal(QStringLiteral("FrmLanguages"), [&](QWidget *editor) {
            whenModal(QStringLiteral("FrmnLanguages"), [&](QWidget *dialog) {
                auto *flag = dialog->findChild<QComboBox *>(QStringLiteral("PTFlagIco"));
                QCOMPARE(flag->count(), LanguageCatalogue::BuiltinFlagCount + 1);
                QCOMPARE(flag->itemText(LanguageCatalogue::BuiltinFlagCount), QStringLiteral("Other..."));
                flag->setCurrentIndex(LanguageCatalogue::BuiltinFlagCount);
                // setCurrentIndex does not emit activated, so the signal is emitted by hand to run
                // the "Other..." handling. The combo then shows the picture's base name,
                // "klingon".
                Q_EMIT flag->activated(LanguageCatalogue::BuiltinFlagCount);
                QCOMPARE(flag->currentText(), QStringLiteral("klingon"));
                dialog->findChild<QLineEdit *>(QStringLiteral("EditNombre"))->setText(QStringLiteral("Klingon"));
                click(dialog, "BtnOK");
            });
            click(editor, "BtnAdd");
            QCOMPARE(editor->findChild<QTreeWidget *>(QStringLiteral("PTListView"))->topLevelItemCount(), 3);
            click(editor, "BtnOK");
        });
        // English is made active before the editor opens. The button-text check below then expects
        // the English caption after the files are rewritten.
        options->language()->setLanguage(2);
        click(options.get(), "BtnLanguages");
        QVERIFY(m_messages.empty());

        QCOMPARE(options->findChild<QComboBox *>(QStringLiteral("PTIdioma"))->count(), 3);
        for (const QFileInfo &info : QDir(path(QStringLiteral("language"))).entryInfoList(QDir::Files)) {
            const LanguageFile file = LanguageFile::load(info.absoluteFilePath());
            // languageNames is zero-based here: index 2 is the third language, the one just added.
            QCOMPARE(file.languageNames().value(2), QStringLiteral("Klingon"));
        }
        // The dialogs re-read their rewritten files: still in English.
        QCOMPARE(options->findChild<QPushButton *>(QStringLiteral("BtnLanguages"))->text(), QStringLiteral("Advanced..."));

        // Restart: the flag comes back from ExtraIcons.
        auto restarted = openedOptions();
        // A new options dialog reads everything from disk again. Its third entry must carry a flag
        // number above the built-in ones, and the custom picture's path.
        const auto entries = restarted->entries();
        QCOMPARE(entries.size(), 3);
        QVERIFY(entries.at(2).flag > LanguageCatalogue::LastBuiltinFlag);
        QCOMPARE(entries.at(2).picturePath, customFlag());
        const QImage shown = restarted->findChild<QComboBox *>(QStringLiteral("PTIdioma"))->itemIcon(2).pixmap(16, 16).toImage();
        // The centre pixel being red shows that the icon was drawn from the custom picture, not
        // from a built-in flag.
        QCOMPARE(QColor(shown.pixel(8, 8)), QColor(Qt::red));
    }

    void removing_data()
    {
        QTest::addColumn<QByteArray>("languages");
        QTest::addColumn<int>("active");
        QTest::addColumn<QString>("message");   // the refusal, or empty when the last one goes
        // Three languages, with Català last.
        const QByteArray three = "[Languages]\nEspañol=65\nEnglish=177\nCatalà=40\n";
        QTest::newRow("the active language is refused") << three << 3 << QStringLiteral("NoBorrarActivo");
        QTest::newRow("the only language is refused") << QByteArray("[Languages]\nEspañol=65\n") << 1
                                                      << QStringLiteral("NoBorrarUnico");
        // Deletion always targets the last entry, whichever row is selected. With active 3 the
        // last is the active one and is refused. With active 1 the question is answered Yes, and
        // only the first two entries remain.
        QTest::newRow("the last one goes, whatever is selected") << three << 1 << QString();
    }

    void removing()
    {
        QFETCH(QByteArray, languages);
        QFETCH(int, active);
        QFETCH(QString, message);
        writeBytes(config(), languages);
        auto options = openedOptions();
        TFrmLanguages *editor = options->languagesDialog();
        editor->setEntries(options->entries(), active);
        const auto before = editor->entries();
        editor->findChild<QTreeWidget *>(QStringLiteral("PTListView"))->setCurrentItem(
            editor->findChild<QTreeWidget *>(QStringLiteral("PTListView"))->topLevelItem(0));
        click(editor, "BtnDel");
        QCOMPARE(m_messages.size(), std::size_t(1));
        if (!message.isEmpty()) {
            QCOMPARE(m_messages.front().text, editor->language()->text(message));
            QCOMPARE(editor->entries(), before);
            return;
        }
        QCOMPARE(m_messages.front().icon, MessageBoxes::Icon::Question);
        // The selection falls back to position 1.
        QCOMPARE(editor->entries(), before.mid(0, 2));
        QCOMPARE(editor->selectedPosition(), 1);
    }

    void aNameIsRequiredAndUnique_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << QStringLiteral("  ") << QStringLiteral("nonombre");
        // Names are compared with the taken list regardless of case, so "english" clashes with
        // "English". A name of only spaces counts as empty.
        QTest::newRow("taken") << QStringLiteral("english") << QStringLiteral("nombredup");
    }

    void aNameIsRequiredAndUnique()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        FlagPictures flags;
        TFrmnLanguages dialog(&flags);
        dialog.preset(name, 0, {});
        dialog.setTakenNames({QStringLiteral("English")});
        dialog.show();
        click(&dialog, "BtnOK");
        QCOMPARE(m_messages.size(), std::size_t(1));
        QCOMPARE(m_messages.front().text, dialog.language()->text(key));
        // A refused name keeps the dialog open and leaves its result Rejected.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void aFailedSaveSaysWhichFileAndChangesNothing()
    {
        auto options = openedOptions();
        TFrmLanguages *editor = options->languagesDialog();
        // The hook returns false only for the Replace step of FrmMen.sil. The test expects that
        // one failure to stop the save.
        editor->setFailureHook([](LanguageCatalogue::Step step, const QString &file) {
            return !(step == LanguageCatalogue::Step::Replace && file.endsWith(QStringLiteral("FrmMen.sil")));
        });
        const auto before = languageFiles();
        editor->setEntries(options->entries(), 1);
        editor->show();
        // The editor is shown non-modally, so only the name dialog opened by BtnAdd needs a
        // watcher.
        whenModal(QStringLiteral("FrmnLanguages"), [&](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("EditNombre"))->setText(QStringLiteral("Català"));
            click(dialog, "BtnOK");
        });
        click(editor, "BtnAdd");
        click(editor, "BtnOK");
        QCOMPARE(m_messages.size(), std::size_t(1));
        QVERIFY2(m_messages.front().text.contains(path(QStringLiteral("language/FrmMen.sil"))),
                 qPrintable(m_messages.front().text));
        QVERIFY(editor->isVisible());
        // Every language file and config.ini must be byte-identical to the snapshot taken before
        // the save, and the options list must still hold two languages.
        QVERIFY(languageFiles() == before);
        QCOMPARE(options->findChild<QComboBox *>(QStringLiteral("PTIdioma"))->count(), 2);
    }

};

// QTEST_MAIN creates the QApplication that these widget tests need.
QTEST_MAIN(TestLanguageDialogs)
#include "tst_LanguageDialogs.moc"
