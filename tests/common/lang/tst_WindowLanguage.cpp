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
    window->setObjectName(formName);
    window->setWindowTitle("Ventana");
    auto *layout = new QVBoxLayout(window.get());

    auto *menuBar = new QMenuBar(window.get());
    auto *menu = menuBar->addMenu("Archivo");
    menu->setObjectName("MenuArchivo");
    QAction *exit = menu->addAction("Salir");
    exit->setObjectName("ActSalir");
    layout->setMenuBar(menuBar);

    auto add = [&](QWidget *widget, const char *name) {
        widget->setObjectName(name);
        layout->addWidget(widget);
    };
    add(new QLabel("Nombre"), "lblNombre");
    add(new QLabel(QString::fromUtf8("Sólo inglés")), "lblSoloIngles");
    add(new QLabel("Sin clave"), "lblSinClave");
    auto *ok = new QPushButton("Aceptar");
    ok->setToolTip("Acepta");
    add(ok, "BtnOK");
    add(new QCheckBox("Recordar"), "chkRecordar");
    add(new QGroupBox("Grupo"), "grpDatos");
    add(new QLineEdit, "EditNombre");
    add(new QPlainTextEdit("Notas"), "MemoNotas");

    auto *tabs = new QTabWidget;
    add(tabs, "Paginas");
    for (const char *name : {"PagGeneral", "PagAvanzado"}) {
        auto *page = new QWidget;
        page->setObjectName(name);
        tabs->addTab(page, QString(name).mid(3));
    }

    auto *tree = new QTreeWidget;
    tree->setHeaderLabels({"Puesto", "Usuario"});
    add(tree, "ListaPuestos");

    auto *headerModel = new QStandardItemModel(0, 2, window.get());
    headerModel->setHorizontalHeaderLabels({"Hora", "Mensaje"});
    auto *header = new QHeaderView(Qt::Horizontal);
    header->setModel(headerModel);
    add(header, "Cabecera");

    auto *combo = new QComboBox;
    combo->addItems({"Apagar", "Reiniciar"});
    combo->setCurrentIndex(1);
    add(combo, "cmbModo");
    return window;
}

template<class T>
T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qFatal("no child %s", name);
    return found;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class tst_WindowLanguage : public QObject
{
    Q_OBJECT

private slots:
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
    QVERIFY(QDir(m_home.path()).mkpath("language"));
    writeFile(m_home.filePath("language/FrmPrueba.sil"), FormFile);
}

void tst_WindowLanguage::switchingChangesAndRestoresTexts()
{
    const auto window = makeWindow("FrmPrueba");
    QWidget *w = window.get();
    WindowLanguage language(w, "FrmPrueba");
    QVERIFY(language.isLoaded());
    QCOMPARE(language.languageNames(), (QStringList{QString::fromUtf8("Español"), "English", "Deutsch"}));

    auto *tabs = child<QTabWidget>(w, "Paginas");
    auto *tree = child<QTreeWidget>(w, "ListaPuestos");
    auto *header = child<QHeaderView>(w, "Cabecera");
    auto *exit = child<QAction>(w, "ActSalir");
    auto *combo = child<QComboBox>(w, "cmbModo");
    auto itemsOf = [combo] {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items.join('|');
    };

    struct Probe
    {
        const char *what;
        std::function<QString()> read;
        QString language1;
        QString language2;
    };
    const Probe probes[] = {
        {"window title", [w] { return w->windowTitle(); }, "Prueba", "Test"},
        {"label", [w] { return child<QLabel>(w, "lblNombre")->text(); }, "Nombre:", "Name:"},
        {"label without language 1 text", [w] { return child<QLabel>(w, "lblSoloIngles")->text(); },
         QString::fromUtf8("Sólo inglés"), "Only English"},
        {"label without key", [w] { return child<QLabel>(w, "lblSinClave")->text(); }, "Sin clave", "Sin clave"},
        {"button", [w] { return child<QPushButton>(w, "BtnOK")->text(); }, "&Aceptar", "&OK"},
        {"button hint", [w] { return child<QPushButton>(w, "BtnOK")->toolTip(); }, "Guarda los cambios",
         "Saves the changes"},
        {"check box (key in other case)", [w] { return child<QCheckBox>(w, "chkRecordar")->text(); },
         "Recordar clave", "Remember password"},
        {"group box", [w] { return child<QGroupBox>(w, "grpDatos")->title(); }, "Datos", "Data"},
        {"placeholder", [w] { return child<QLineEdit>(w, "EditNombre")->placeholderText(); },
         "Escriba un nombre", "Type a name"},
        {"tab 0", [tabs] { return tabs->tabText(0); }, "General", "General"},
        {"tab 1", [tabs] { return tabs->tabText(1); }, "Avanzado", "Advanced"},
        {"tab 1 hint", [tabs] { return tabs->tabToolTip(1); }, "Opciones avanzadas", "Advanced options"},
        {"column 0", [tree] { return tree->headerItem()->text(0); }, "Equipo", "Computer"},
        {"column 1", [tree] { return tree->headerItem()->text(1); }, "Usuario", "User"},
        {"column 1 hint", [tree] { return tree->headerItem()->toolTip(1); }, "Usuario conectado", "Logged-on user"},
        {"column count", [tree] { return QString::number(tree->columnCount()); }, "2", "2"},
        {"header section 0 (no key)",
         [header] { return header->model()->headerData(0, Qt::Horizontal).toString(); }, "Hora", "Hora"},
        {"header section 1",
         [header] { return header->model()->headerData(1, Qt::Horizontal).toString(); }, "Texto", "Text"},
        {"menu", [w] { return child<QMenu>(w, "MenuArchivo")->title(); }, "Archivo", "File"},
        {"action", [exit] { return exit->text(); }, "&Salir", "E&xit"},
        {"action hint", [exit] { return exit->toolTip(); }, "Cierra el programa", "Closes the program"},
        {"action status tip", [exit] { return exit->statusTip(); }, "Cierra el programa", "Closes the program"},
        {"combo items", itemsOf, "Apagar|Reiniciar", "Shut down|Restart|Log off"},
        {"memo", [w] { return child<QPlainTextEdit>(w, "MemoNotas")->toPlainText(); }, "Primera\nSegunda",
         "First\nSecond"},
    };

    QSignalSpy changed(&language, &WindowLanguage::languageChanged);
    // 1 -> 2 -> 1, then 3 (no texts: language 1's) and an out-of-range number.
    const std::pair<int, bool> steps[] = {{1, true}, {2, false}, {1, true}, {3, true}, {9, true}};
    for (const auto &[number, expectLanguage1] : steps) {
        language.setLanguage(number);
        QCOMPARE(language.language(), number);
        for (const Probe &probe : probes) {
            const QString expected = expectLanguage1 ? probe.language1 : probe.language2;
            QVERIFY2(probe.read() == expected,
                     qPrintable(QString("language %1, %2: \"%3\", expected \"%4\"")
                                    .arg(number).arg(probe.what, probe.read(), expected)));
        }
    }
    // Setting the active number again applies but does not signal a change.
    QCOMPARE(changed.size(), 4);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    QCOMPARE(changed.at(1).at(0).toInt(), 1);

    language.setLanguage(0);
    QCOMPARE(language.language(), 1);
}

void tst_WindowLanguage::comboKeepsItsCurrentItem()
{
    const auto window = makeWindow("FrmPrueba");
    WindowLanguage language(window.get(), "FrmPrueba");
    auto *combo = child<QComboBox>(window.get(), "cmbModo");
    combo->setItemData(1, 42);

    language.setLanguage(2);
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(combo->currentText(), "Restart");
    QCOMPARE(combo->itemData(1).toInt(), 42);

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
    QTest::newRow("no text for the language: language 1") << "Atencion" << 3 << QString::fromUtf8("Atención");
    QTest::newRow("empty text: language 1") << "SoloEspanol" << 2 << QString::fromUtf8("Sólo español");
    QTest::newRow("no text at all: the key") << "Vacio" << 2 << "Vacio";
    QTest::newRow("missing key: the key") << "NoPermiso" << 1 << "NoPermiso";
}

void tst_WindowLanguage::text()
{
    QFETCH(QString, key);
    QFETCH(int, language);
    QFETCH(QString, expected);

    const auto window = makeWindow("FrmPrueba");
    auto *object = new WindowLanguage(window.get(), "FrmPrueba");
    object->setLanguage(language);
    QCOMPARE(object->text(key), expected);
    // Any widget of the window finds its window's language object.
    QCOMPARE(WindowLanguage::lookup(child<QPushButton>(window.get(), "BtnOK"), key), expected);
}

void tst_WindowLanguage::missingFileKeepsBuiltInTexts()
{
    const auto window = makeWindow("FrmNoExiste");
    WindowLanguage language(window.get(), "FrmNoExiste");
    QVERIFY(!language.isLoaded());
    QCOMPARE(language.languageCount(), 0);

    language.setLanguage(2);
    QCOMPARE(language.language(), 2);
    QCOMPARE(window->windowTitle(), "Ventana");
    QCOMPARE(child<QLabel>(window.get(), "lblNombre")->text(), "Nombre");
    QCOMPARE(child<QComboBox>(window.get(), "cmbModo")->count(), 2);
    QCOMPARE(language.text("Atencion"), "Atencion");
    QCOMPARE(WindowLanguage::lookup(nullptr, "Atencion"), "Atencion");
}

void tst_WindowLanguage::nestedWindowKeepsItsOwnTexts()
{
    const auto window = makeWindow("FrmPrueba");
    WindowLanguage language(window.get(), "FrmPrueba");
    // A dialog owned by the window, with a widget of the same name and a language file of its own.
    auto *dialog = new QDialog(window.get());
    auto *label = new QLabel("Nombre", dialog);
    label->setObjectName("lblNombre");
    auto *own = new WindowLanguage(dialog, "FrmOtro");

    language.setLanguage(2);
    QCOMPARE(child<QLabel>(window.get(), "lblNombre")->text(), "Name:");
    QCOMPARE(label->text(), "Nombre");
    QCOMPARE(WindowLanguage::of(label), own);
    QCOMPARE(WindowLanguage::of(window.get()), &language);
}

void tst_WindowLanguage::reloadReadsRewrittenFile()
{
    const QString path = m_home.filePath("language/FrmRecarga.sil");
    writeFile(path, "[Captions]\nlblNombre=Uno%One%\n");
    const auto window = makeWindow("FrmRecarga");
    WindowLanguage language(window.get(), "FrmRecarga");
    QCOMPARE(language.filePath(), QDir(m_home.path()).filePath("language/FrmRecarga.sil"));
    language.setLanguage(2);
    QCOMPARE(child<QLabel>(window.get(), "lblNombre")->text(), "One");

    // The catalogue editor added a third language; a widget made since then is served as well.
    writeFile(path, "[Captions]\r\nlblNombre=Uno%One%Eins%\r\nlblNuevo=Nuevo%New%Neu%\r\n");
    auto *late = new QLabel("Nuevo", window.get());
    late->setObjectName("lblNuevo");
    language.setLanguage(3);
    QCOMPARE(child<QLabel>(window.get(), "lblNombre")->text(), "Uno");    // old file: no third text
    QCOMPARE(late->text(), "Nuevo");
    language.reload();
    QCOMPARE(language.languageCount(), 3);
    QCOMPARE(child<QLabel>(window.get(), "lblNombre")->text(), "Eins");
    QCOMPARE(late->text(), "Neu");
}

QTEST_MAIN(tst_WindowLanguage)
#include "tst_WindowLanguage.moc"
