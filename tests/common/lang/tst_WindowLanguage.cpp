/*
 * Tests WindowLanguage, which reads home/language/form.sil for a window and writes its texts into
 * the window's widgets, matched by object name. initTestCase writes FormFile into an empty
 * temporary home. makeWindow builds a dialog whose widgets start with Spanish built-in texts. The
 * tests switch languages and read the texts back, look up single strings, and check a form with no
 * file, a child dialog that has its own language object, and reload after the file is rewritten.
 */
#include "lang/WindowLanguage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Three languages; the third has no texts at all, so it shows language 1.
constexpr char FormFile[] = R"([Language names - for internal use only!]
Language_1=Español
Language_2=English
Language_3=Deutsch
[OPTIONS]
DELIMITER=%
[Captions]
FrmPrueba=Prueba%Test%
lblNombre=Nombre:%Name:%
lblSoloIngles=%Only English%
BtnOK=&Aceptar%&OK%
CHKRECORDAR=Recordar clave%Remember password%
PagGeneral=General%General%
PagAvanzado=Avanzado%Advanced%
ListaPuestos.Column0=Equipo%Computer%
ListaPuestos.Column1=Usuario%User%
ListaPuestos.Column7=Nada%Nothing%
Cabecera.Section1=Texto%Text%
MenuArchivo=Archivo%File%
ActSalir=&Salir%E&xit%
grpDatos=Datos%Data%
EditNombre=Escriba un nombre%Type a name%
NoExiste=x%y%
[Hints]
BtnOK=Guarda los cambios%Saves the changes%
ActSalir=Cierra el programa%Closes the program%
PagAvanzado=Opciones avanzadas%Advanced options%
ListaPuestos.Column1=Usuario conectado%Logged-on user%
[Multilines]
cmbModo=Apagar\nReiniciar%Shut down\nRestart\nLog off%
MemoNotas=Primera\nSegunda%First\nSecond%
[Strings]
Atencion=Atención%Attention%
SoloEspanol=Sólo español%%
Vacio=%%
)";

// A small dialog named like a form, with one widget of every kind the language object serves.
std::unique_ptr<QDialog> makeWindow(const QString &formName)
{
    auto window = std::make_unique<QDialog>();
    // The object name is the window title's key, FrmPrueba. "Ventana" shows only when there is no
    // file.
    window->setObjectName(formName);
    window->setWindowTitle(u"Ventana"_s);
    auto *layout = new QVBoxLayout(window.get());

    auto *menuBar = new QMenuBar(window.get());
    auto *menu = menuBar->addMenu(u"Archivo"_s);
    // The menu and the action are found by object name. The action takes its text from Captions,
    // and its tooltip and status tip from Hints.
    menu->setObjectName("MenuArchivo");
    QAction *exit = menu->addAction(u"Salir"_s);
    exit->setObjectName("ActSalir");
    layout->setMenuBar(menuBar);

    auto add = [&](QWidget *widget, const char *name) {
        widget->setObjectName(name);
        layout->addWidget(widget);
    };
    add(new QLabel(u"Nombre"_s), "lblNombre");
    add(new QLabel(QString::fromUtf8("Sólo inglés")), "lblSoloIngles");
    // lblSinClave has no key, so it keeps its built-in text in every language.
    add(new QLabel(u"Sin clave"_s), "lblSinClave");
    auto *ok = new QPushButton(u"Aceptar"_s);
    ok->setToolTip(u"Acepta"_s);
    add(ok, "BtnOK");
    // The object name chkRecordar differs in case from the key CHKRECORDAR, so keys must match in
    // any case.
    add(new QCheckBox(u"Recordar"_s), "chkRecordar");
    add(new QGroupBox(u"Grupo"_s), "grpDatos");
    add(new QLineEdit, "EditNombre");
    add(new QPlainTextEdit(u"Notas"_s), "MemoNotas");

    auto *tabs = new QTabWidget;
    add(tabs, "Paginas");
    for (const char *name : {"PagGeneral", "PagAvanzado"}) {
        auto *page = new QWidget;
        page->setObjectName(name);
        // Each tab's key is its page's object name. The built-in label is that name without its
        // first three letters.
        tabs->addTab(page, QLatin1String(name).mid(3));
    }

    auto *tree = new QTreeWidget;
    // The tree has two columns, while the file also has a Column7 key, so the column-count probe
    // checks that keys do not add columns.
    tree->setHeaderLabels({u"Puesto"_s, u"Usuario"_s});
    add(tree, "ListaPuestos");

    // The model is parented to the window so it lives as long as the header. Only
    // Cabecera.Section1 has a key, so section 0 keeps "Hora".
    auto *headerModel = new QStandardItemModel(0, 2, window.get());
    headerModel->setHorizontalHeaderLabels({u"Hora"_s, u"Mensaje"_s});
    auto *header = new QHeaderView(Qt::Horizontal);
    header->setModel(headerModel);
    add(header, "Cabecera");

    auto *combo = new QComboBox;
    combo->addItems({u"Apagar"_s, u"Reiniciar"_s});
    // The current index of 1 is what comboKeepsItsCurrentItem checks is kept across a language
    // switch.
    combo->setCurrentIndex(1);
    add(combo, "cmbModo");
    return window;
}

template<class T>
T *child(QWidget *window, const char *name)
{
    // qFatal ends the whole run, so child is used only for names the window is sure to have.
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure just as a failed open does.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class tst_WindowLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void switchingChangesAndRestoresTexts();
    void comboKeepsItsCurrentItem();
    void text_data();
    void text();
    void missingFileKeepsBuiltInTexts();
    void nestedWindowKeepsItsOwnTexts();
    void reloadReadsRewrittenFile();

private:
    QTemporaryDir m_home;
};

void tst_WindowLanguage::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("PALVORIN_HOME", m_home.path().toLocal8Bit());
    QVERIFY(QDir(m_home.path()).mkpath(u"language"_s));
    writeFile(m_home.filePath(u"language/FrmPrueba.sil"_s), FormFile);
}

void tst_WindowLanguage::switchingChangesAndRestoresTexts()
{
    const auto window = makeWindow(u"FrmPrueba"_s);
    QWidget *w = window.get();
    WindowLanguage language(w, u"FrmPrueba"_s);
    QVERIFY(language.isLoaded());
    QCOMPARE(language.languageNames(), (QStringList{QString::fromUtf8("Español"), u"English"_s, u"Deutsch"_s}));

    auto *tabs = child<QTabWidget>(w, "Paginas");
    auto *tree = child<QTreeWidget>(w, "ListaPuestos");
    auto *header = child<QHeaderView>(w, "Cabecera");
    auto *exit = child<QAction>(w, "ActSalir");
    auto *combo = child<QComboBox>(w, "cmbModo");
    auto itemsOf = [combo] {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items.join(u'|');
    };

    struct Probe
    {
        QString what;
        std::function<QString()> read;
        QString language1;
        QString language2;
    };
    // Each probe holds its expected texts for languages 1 and 2. Languages 3 and 9 expect the
    // language 1 texts. lblSoloIngles has no language 1 text, so in that language it keeps its
    // built-in text.
    const Probe probes[] = {
        {u"window title"_s, [w] { return w->windowTitle(); }, u"Prueba"_s, u"Test"_s},
        {u"label"_s, [w] { return child<QLabel>(w, "lblNombre")->text(); }, u"Nombre:"_s, u"Name:"_s},
        {u"label without language 1 text"_s, [w] { return child<QLabel>(w, "lblSoloIngles")->text(); },
         QString::fromUtf8("Sólo inglés"), u"Only English"_s},
        {u"label without key"_s, [w] { return child<QLabel>(w, "lblSinClave")->text(); }, u"Sin clave"_s, u"Sin clave"_s},
        {u"button"_s, [w] { return child<QPushButton>(w, "BtnOK")->text(); }, u"&Aceptar"_s, u"&OK"_s},
        {u"button hint"_s, [w] { return child<QPushButton>(w, "BtnOK")->toolTip(); }, u"Guarda los cambios"_s,
         u"Saves the changes"_s},
        {u"check box (key in other case)"_s, [w] { return child<QCheckBox>(w, "chkRecordar")->text(); },
         u"Recordar clave"_s, u"Remember password"_s},
        {u"group box"_s, [w] { return child<QGroupBox>(w, "grpDatos")->title(); }, u"Datos"_s, u"Data"_s},
        {u"placeholder"_s, [w] { return child<QLineEdit>(w, "EditNombre")->placeholderText(); },
         u"Escriba un nombre"_s, u"Type a name"_s},
        {u"tab 0"_s, [tabs] { return tabs->tabText(0); }, u"General"_s, u"General"_s},
        {u"tab 1"_s, [tabs] { return tabs->tabText(1); }, u"Avanzado"_s, u"Advanced"_s},
        {u"tab 1 hint"_s, [tabs] { return tabs->tabToolTip(1); }, u"Opciones avanzadas"_s, u"Advanced options"_s},
        {u"column 0"_s, [tree] { return tree->headerItem()->text(0); }, u"Equipo"_s, u"Computer"_s},
        {u"column 1"_s, [tree] { return tree->headerItem()->text(1); }, u"Usuario"_s, u"User"_s},
        {u"column 1 hint"_s, [tree] { return tree->headerItem()->toolTip(1); }, u"Usuario conectado"_s, u"Logged-on user"_s},
        {u"column count"_s, [tree] { return QString::number(tree->columnCount()); }, u"2"_s, u"2"_s},
        {u"header section 0 (no key)"_s,
         [header] { return header->model()->headerData(0, Qt::Horizontal).toString(); }, u"Hora"_s, u"Hora"_s},
        {u"header section 1"_s,
         [header] { return header->model()->headerData(1, Qt::Horizontal).toString(); }, u"Texto"_s, u"Text"_s},
        {u"menu"_s, [w] { return child<QMenu>(w, "MenuArchivo")->title(); }, u"Archivo"_s, u"File"_s},
        {u"action"_s, [exit] { return exit->text(); }, u"&Salir"_s, u"E&xit"_s},
        {u"action hint"_s, [exit] { return exit->toolTip(); }, u"Cierra el programa"_s, u"Closes the program"_s},
        {u"action status tip"_s, [exit] { return exit->statusTip(); }, u"Cierra el programa"_s, u"Closes the program"_s},
        {u"combo items"_s, itemsOf, u"Apagar|Reiniciar"_s, u"Shut down|Restart|Log off"_s},
        {u"memo"_s, [w] { return child<QPlainTextEdit>(w, "MemoNotas")->toPlainText(); }, u"Primera\nSegunda"_s,
         u"First\nSecond"_s},
    };

    QSignalSpy changed(&language, &WindowLanguage::languageChanged);
    // 1 -> 2 -> 1, then 3 (no texts: language 1's) and an out-of-range number.
    const std::pair<int, bool> steps[] = {{1, true}, {2, false}, {1, true}, {3, true}, {9, true}};
    for (const auto &[number, expectLanguage1] : steps) {
        language.setLanguage(number);
        // Even 9, which is out of range, is stored and reported as given.
        QCOMPARE(language.language(), number);
        for (const Probe &probe : probes) {
            const QString expected = expectLanguage1 ? probe.language1 : probe.language2;
            QVERIFY2(probe.read() == expected,
                     qPrintable(QString(u"language %1, %2: \"%3\", expected \"%4\""_s)
                                    .arg(number).arg(probe.what, probe.read(), expected)));
        }
    }
    // Setting the active number again applies but does not signal a change.
    QCOMPARE(changed.size(), 4);
    // The first signal carries 2. Starting at language 1 does not signal, so the four signals come
    // from 2, 1, 3 and 9.
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    QCOMPARE(changed.at(1).at(0).toInt(), 1);

    // 0 is not stored as given: language() reports 1.
    language.setLanguage(0);
    QCOMPARE(language.language(), 1);
}

void tst_WindowLanguage::comboKeepsItsCurrentItem()
{
    const auto window = makeWindow(u"FrmPrueba"_s);
    WindowLanguage language(window.get(), u"FrmPrueba"_s);
    auto *combo = child<QComboBox>(window.get(), "cmbModo");
    // The item data must survive the switch, so items are renamed in place, not rebuilt.
    combo->setItemData(1, 42);

    language.setLanguage(2);
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(combo->currentText(), u"Restart"_s);
    QCOMPARE(combo->itemData(1).toInt(), 42);

    // English has a third line, so a third item exists only now, and it is made current before
    // switching back to two lines.
    combo->setCurrentIndex(2);
    language.setLanguage(1);
    QCOMPARE(combo->count(), 2);    // the current item went with the third line
    QCOMPARE(combo->itemData(1).toInt(), 42);
}

void tst_WindowLanguage::text_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("expected");

    QTest::newRow("language 1") << "Atencion" << 1 << QString::fromUtf8("Atención");
    QTest::newRow("language 2") << "Atencion" << 2 << "Attention";
    QTest::newRow("key in other case") << "ATENCION" << 2 << "Attention";
    // Language 3 has no texts, so language 1's text is used.
    QTest::newRow("no text for the language: language 1") << "Atencion" << 3 << QString::fromUtf8("Atención");
    // An empty text for the chosen language falls back to language 1.
    QTest::newRow("empty text: language 1") << "SoloEspanol" << 2 << QString::fromUtf8("Sólo español");
    // A key with no text in any language returns the key itself, as a missing key does.
    QTest::newRow("no text at all: the key") << "Vacio" << 2 << "Vacio";
    QTest::newRow("missing key: the key") << "NoPermiso" << 1 << "NoPermiso";
}

void tst_WindowLanguage::text()
{
    QFETCH(QString, key);
    QFETCH(int, language);
    QFETCH(QString, expected);

    const auto window = makeWindow(u"FrmPrueba"_s);
    // lookup reaches this object through the widget's window, not through a pointer the test
    // holds.
    auto *object = new WindowLanguage(window.get(), u"FrmPrueba"_s);
    object->setLanguage(language);
    QCOMPARE(object->text(key), expected);
    // Any widget of the window finds its window's language object.
    QCOMPARE(WindowLanguage::lookup(child<QPushButton>(window.get(), "BtnOK"), key), expected);
}

void tst_WindowLanguage::missingFileKeepsBuiltInTexts()
{
    const auto window = makeWindow(u"FrmNoExiste"_s);
    WindowLanguage language(window.get(), u"FrmNoExiste"_s);
    // With no file, the object is not loaded. setLanguage still stores 2, but the title, labels
    // and combo keep their built-in texts.
    QVERIFY(!language.isLoaded());
    QCOMPARE(language.languageCount(), 0);

    language.setLanguage(2);
    QCOMPARE(language.language(), 2);
    QCOMPARE(window->windowTitle(), u"Ventana"_s);
    QCOMPARE(child<QLabel>(window.get(), "lblNombre")->text(), u"Nombre"_s);
    QCOMPARE(child<QComboBox>(window.get(), "cmbModo")->count(), 2);
    QCOMPARE(language.text(u"Atencion"_s), u"Atencion"_s);
    // Both text and lookup return the key, even for a null widget.
    QCOMPARE(WindowLanguage::lookup(nullptr, u"Atencion"_s), u"Atencion"_s);
}

void tst_WindowLanguage::nestedWindowKeepsItsOwnTexts()
{
    const auto window = makeWindow(u"FrmPrueba"_s);
    WindowLanguage language(window.get(), u"FrmPrueba"_s);
    // A dialog owned by the window, with a widget of the same name and a language file of its own.
    auto *dialog = new QDialog(window.get());
    auto *label = new QLabel(u"Nombre"_s, dialog);
    label->setObjectName("lblNombre");
    // FrmOtro has no file, so this label keeps "Nombre" while the outer window changes.
    auto *own = new WindowLanguage(dialog, u"FrmOtro"_s);

    language.setLanguage(2);
    // The outer object changes only its own window's widgets and leaves alone a child window that
    // has its own language object.
    QCOMPARE(child<QLabel>(window.get(), "lblNombre")->text(), u"Name:"_s);
    QCOMPARE(label->text(), u"Nombre"_s);
    // of() returns the language object of the nearest window that has one.
    QCOMPARE(WindowLanguage::of(label), own);
    QCOMPARE(WindowLanguage::of(window.get()), &language);
}

void tst_WindowLanguage::reloadReadsRewrittenFile()
{
    const QString path = m_home.filePath(u"language/FrmRecarga.sil"_s);
    // This file has only two languages.
    writeFile(path, "[Captions]\nlblNombre=Uno%One%\n");
    const auto window = makeWindow(u"FrmRecarga"_s);
    WindowLanguage language(window.get(), u"FrmRecarga"_s);
    // The path is the home folder, then language, then the form name with .sil.
    QCOMPARE(language.filePath(), QDir(m_home.path()).filePath(u"language/FrmRecarga.sil"_s));
    language.setLanguage(2);
    QCOMPARE(child<QLabel>(window.get(), "lblNombre")->text(), u"One"_s);

    // The catalogue editor added a third language; a widget made since then is served as well.
    writeFile(path, "[Captions]\r\nlblNombre=Uno%One%Eins%\r\nlblNuevo=Nuevo%New%Neu%\r\n");
    // The label is made after the language object exists and is found by name at each later apply.
    auto *late = new QLabel(u"Nuevo"_s, window.get());
    late->setObjectName("lblNuevo");
    // The old file is still in memory, so language 3 falls back to "Uno", and the new label, whose
    // key is not in the old file, keeps its text.
    language.setLanguage(3);
    QCOMPARE(child<QLabel>(window.get(), "lblNombre")->text(), u"Uno"_s);    // old file: no third text
    QCOMPARE(late->text(), u"Nuevo"_s);
    // reload reads the file again, CR LF line ends included, and applies the current language 3 to
    // both labels.
    language.reload();
    QCOMPARE(language.languageCount(), 3);
    QCOMPARE(child<QLabel>(window.get(), "lblNombre")->text(), u"Eins"_s);
    QCOMPARE(late->text(), u"Neu"_s);
}

QTEST_MAIN(tst_WindowLanguage)
#include "tst_WindowLanguage.moc"
