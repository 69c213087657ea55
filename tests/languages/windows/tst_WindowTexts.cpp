// Every window of the console, the reports program and the viewer, created as the programs
// create them: each text it shows on a widget (caption, title, placeholder, tool tip, header
// section, tab) must come from a key of its language file, so that it changes with the
// language. Texts that are data (names, paths, numbers) are listed per window.
#include "ConsoleFixture.h"

#include "FlagPictures.h"
#include "TFrmColaMensajes.h"
#include "TFrmConfigVNC.h"
#include "TFrmConsola.h"
#include "TFrmDominios.h"
#include "TFrmExcepcionesFilter.h"
#include "TFrmLanguages.h"
#include "TFrmMainVNC.h"
#include "TFrmMen.h"
#include "TFrmNGrupo.h"
#include "TFrmModPuestos.h"
#include "TFrmOpciones.h"
#include "TFrmOpen.h"
#include "TFrmPass.h"
#include "TFrmPreview.h"
#include "TFrmResize.h"
#include "TFrmSupervisores.h"
#include "TFrmWol.h"
#include "TFrmlistados.h"
#include "TFrmnLanguages.h"
#include "TFrmnpuestos.h"
#include "db/TFrmSQLServers.h"
#include "ui/TFrmAcercade.h"
#include "ui/TFrmSplash.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QTextEdit>
#include <QToolBox>
#include <QToolButton>

#include <functional>

namespace {

using Section = LanguageFile::Section;

// Walks from the object up its parents, stopping before the window itself. It returns true as soon
// as one of them, the object included, has its own direct WindowLanguage child. That object then
// belongs to a nested window with its own language file, and its texts are checked against that
// file instead. The window's own language object never counts, because the loop ends on reaching
// it.
bool ownedByOtherWindow(const QObject *object, const QObject *window)
{
    for (const QObject *o = object; o && o != window; o = o->parent())
        if (o->findChild<WindowLanguage *>(QString(), Qt::FindDirectChildrenOnly))
            return true;
    return false;
}

// An empty name never has a key, so an unnamed object fails unless one of the exemptions in need
// lets it through first.
bool hasKey(const LanguageFile &file, Section section, const QString &name)
{
    return !name.isEmpty() && file.contains(section, name);
}

// The texts of window that no key of its file gives, as "object: text" lines.
QStringList unkeyedTexts(QWidget *window, const QStringList &dataObjects)
{
    // Only a direct child counts; a nested window's language object further down is not taken for
    // this one.
    const WindowLanguage *language = window->findChild<WindowLanguage *>(QString(), Qt::FindDirectChildrenOnly);
    if (!language)
        return {QStringLiteral("has no language object")};
    const LanguageFile &file = language->file();
    if (!file.isLoaded())
        return {QStringLiteral("language file not read: ") + language->filePath()};
    // Texts the window sets in code from its Strings (a header, a state) are keyed that way.
    QStringList strings;
    // Strings texts shorter than 3 characters are skipped because the substring test below would
    // then match many unrelated texts.
    for (const QString &key : file.keys(Section::Strings)) {
        const QString text = language->text(key).trimmed();
        if (text.size() >= 3)
            strings << text;
    }
    // Substring match, so a text built in code such as a Strings text followed by a count still
    // passes.
    const auto fromStrings = [&strings](const QString &text) {
        return std::any_of(strings.begin(), strings.end(), [&](const QString &s) { return text.contains(s); });
    };
    // A text without any letter, such as "12:30" or "-", is treated as language-neutral and never
    // needs a key.
    const auto words = [](const QString &text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    };
    QStringList faults;
    // Checks run in order: neutral, built from Strings, listed as data or a qt_ part. Then a key
    // named after the object in the given section. For captions, a Multilines key of that name
    // also serves. Anything else is recorded as a fault line.
    const auto need = [&](const QObject *object, Section section, const QString &what, const QString &text) {
        // Digits and signs (a keypad, a separator) read alike in every language; Qt's own parts
        // (qt_*) carry texts of ours that are checked where they are set.
        if (!words(text) || fromStrings(text) || dataObjects.contains(object->objectName()) || object->objectName().startsWith(QLatin1String("qt_")))
            return;
        if (hasKey(file, section, object->objectName()))
            return;
        if (section == Section::Captions && hasKey(file, Section::Multilines, object->objectName()))
            return;
        // Unnamed objects are reported by class, e.g. "<unnamed QLabel> text: Nombre", so they can
        // still be found.
        faults << (object->objectName().isEmpty() ? QStringLiteral("<unnamed ") + QLatin1String(object->metaObject()->className()) + QLatin1Char('>')
                                                  : object->objectName())
                      + QLatin1Char(' ') + what + QStringLiteral(": ") + text;
    };

    // The title passes if either the window's object name or the language object's form name is a
    // Captions key, or if the title is empty.
    if (!hasKey(file, Section::Captions, window->objectName()) && !hasKey(file, Section::Captions, language->formName())
        && !window->windowTitle().isEmpty() && !dataObjects.contains(window->objectName()))
        faults << QStringLiteral("window title: ") + window->windowTitle();

    // Recursive, so it also returns descendants of nested windows; ownedByOtherWindow filters them
    // out next.
    QList<QObject *> objects = window->findChildren<QObject *>();
    for (QObject *object : objects) {
        if (ownedByOtherWindow(object, window))
            continue;
        // Actions are not widgets, so they are handled here and the loop moves on.
        if (auto *action = qobject_cast<QAction *>(object)) {
            // A menu's own action shows the menu's title, checked with the menu.
            if (!action->isSeparator() && !action->menu<QMenu *>()) {
                need(action, Section::Captions, QStringLiteral("text"), action->text());
                // The tool tip Qt derives from the text drops '&' and a trailing "...". For
                // example, "&Abrir..." compares as "Abrir". Only a tip that differs from this is
                // one the code set, and it needs its own Hints key.
                QString plain = action->text();
                plain.remove(QLatin1Char('&'));
                if (plain.endsWith(QLatin1String("...")))
                    plain.chop(3);
                if (action->toolTip() != plain.trimmed())   // Qt's default tool tip is the text
                    need(action, Section::Hints, QStringLiteral("tool tip"), action->toolTip());
            }
            continue;
        }
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget)
            continue;
        // Only the first matching type gets a caption check, so a widget is checked for one
        // caption text at most.
        if (auto *menu = qobject_cast<QMenu *>(widget))
            need(menu, Section::Captions, QStringLiteral("title"), menu->title());
        else if (auto *label = qobject_cast<QLabel *>(widget))
            need(label, Section::Captions, QStringLiteral("text"), label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            // A tool button showing its default action's text is checked through that action. An
            // icon-only button with an icon shows no text, so neither needs a key of its own.
            auto *tool = qobject_cast<QToolButton *>(widget);
            const bool iconOnly = tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull();
            if (!tool || (!tool->defaultAction() && !iconOnly))
                need(button, Section::Captions, QStringLiteral("text"), button->text());
        } else if (auto *group = qobject_cast<QGroupBox *>(widget))
            need(group, Section::Captions, QStringLiteral("title"), group->title());
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            need(edit, Section::Captions, QStringLiteral("placeholder"), edit->placeholderText());
        // Tab and tool box page texts are keyed by the name of the page widget, not by the tab
        // widget.
        if (auto *tabs = qobject_cast<QTabWidget *>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                need(tabs->widget(i), Section::Captions, QStringLiteral("tab"), tabs->tabText(i));
        if (auto *box = qobject_cast<QToolBox *>(widget))
            for (int i = 0; i < box->count(); ++i)
                need(box->widget(i), Section::Captions, QStringLiteral("page"), box->itemText(i));
        // A tool button without a default action reaches need even with an empty tip, which then
        // passes as having no letters. A tool button with a default action takes its tip from the
        // action, already checked above.
        if (!widget->toolTip().isEmpty() && !qobject_cast<QToolButton *>(widget))
            need(widget, Section::Hints, QStringLiteral("tool tip"), widget->toolTip());
        else if (auto *tool = qobject_cast<QToolButton *>(widget); tool && !tool->defaultAction())
            need(widget, Section::Hints, QStringLiteral("tool tip"), widget->toolTip());
        // Header sections of views and header controls: <name>.Column<i> / <name>.Section<i>.
        auto *header = qobject_cast<QHeaderView *>(widget);
        // named is the object whose name prefixes the header keys: the header control itself, or
        // the view that owns it.
        auto *view = qobject_cast<QAbstractItemView *>(widget);
        QObject *named = header ? static_cast<QObject *>(header) : view;
        if (header && header->parentWidget() && qobject_cast<QAbstractItemView *>(header->parentWidget()))
            continue;   // a view's own header: checked through the view
        // For a view, only a shown horizontal header of a tree or table is checked; other views
        // get nullptr and are skipped below.
        if (named && !header) {
            auto *tree = qobject_cast<QTreeView *>(view);
            auto *table = qobject_cast<QTableView *>(view);
            if (tree && !tree->isHeaderHidden())
                header = tree->header();
            else if (table && table->horizontalHeader()->isVisible())
                header = table->horizontalHeader();
            else
                header = nullptr;
        }
        // A header without a model has no section texts to read; views listed as data are skipped
        // entirely.
        if (!header || !header->model() || dataObjects.contains(named->objectName()))
            continue;
        // Each section needs "<name>.Column<i>" or "<name>.Section<i>". For example, column 2 of a
        // view named Lista needs "Lista.Column2" or "Lista.Section2".
        for (int i = 0; i < header->count(); ++i) {
            const QString text = header->model()->headerData(i, header->orientation()).toString();
            if (!words(text) || fromStrings(text))
                continue;
            const QString name = named->objectName();
            if (!hasKey(file, Section::Captions, name + QStringLiteral(".Column") + QString::number(i))
                && !hasKey(file, Section::Captions, name + QStringLiteral(".Section") + QString::number(i)))
                faults << name + QStringLiteral(" header ") + QString::number(i) + QStringLiteral(": ") + text;
        }
    }
    // The same line can arise more than once, e.g. two unnamed labels of one class showing the
    // same text.
    faults.removeDuplicates();
    return faults;
}


// Drops mnemonic ampersands and surrounding spaces so "&Archivo " and "Archivo" compare equal.
QString normalised(QString text)
{
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

// Every text window shows, wherever it is (captions, titles, tips, headers, items).
QStringList allShownTexts(QWidget *window)
{
    // Unlike unkeyedTexts, one widget can add several texts here, including combo items and model
    // items. Empty strings are collected too and simply never match.
    QStringList texts{window->windowTitle()};
    const auto headerTexts = [&texts](QAbstractItemModel *model, Qt::Orientation orientation, int count) {
        // A null model yields nothing, whatever count is passed.
        for (int i = 0; model && i < count; ++i)
            texts << model->headerData(i, orientation).toString() << model->headerData(i, orientation, Qt::ToolTipRole).toString();
    };
    for (QObject *object : window->findChildren<QObject *>()) {
        if (ownedByOtherWindow(object, window))
            continue;
        if (auto *action = qobject_cast<QAction *>(object)) {
            texts << action->text() << action->toolTip();
            continue;
        }
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget)
            continue;
        texts << widget->toolTip();
        if (auto *menu = qobject_cast<QMenu *>(widget))
            texts << menu->title();
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text();
        if (auto *group = qobject_cast<QGroupBox *>(widget))
            texts << group->title();
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            texts << edit->placeholderText();
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        if (auto *tabs = qobject_cast<QTabWidget *>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i) << tabs->tabToolTip(i);
        if (auto *box = qobject_cast<QToolBox *>(widget))
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        if (auto *header = qobject_cast<QHeaderView *>(widget))
            headerTexts(header->model(), header->orientation(), header->count());
        // For any view with a model, the model's horizontal header texts are read as well as its
        // items, whether or not a header is shown.
        if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model()) {
            QAbstractItemModel *model = view->model();
            headerTexts(model, Qt::Horizontal, model->columnCount());
            // Items: the first levels are enough for trees of fixed nodes.
            std::function<void(const QModelIndex &, int)> items = [&](const QModelIndex &parent, int depth) {
                // At most 200 rows per parent, and recursion only through column 0 while depth is
                // under 3. That reads four levels: 0 to 3.
                for (int r = 0; r < model->rowCount(parent) && r < 200; ++r)
                    for (int c = 0; c < model->columnCount(parent); ++c) {
                        const QModelIndex index = model->index(r, c, parent);
                        texts << index.data().toString();
                        if (c == 0 && depth < 3)
                            items(index, depth + 1);
                    }
            };
            items({}, 0);
        }
    }
    return texts;
}

// Texts of window that are language 1's text of a key of its file where the active language
// has another: left over from the first language, not switched.
QStringList firstLanguageLeft(QWidget *window, const QStringList &dataObjects)
{
    // Same lookup as in unkeyedTexts: only the window's direct language object counts.
    const WindowLanguage *language = window->findChild<WindowLanguage *>(QString(), Qt::FindDirectChildrenOnly);
    if (!language || !language->file().isLoaded())
        return {QStringLiteral("has no language file")};
    const LanguageFile &file = language->file();
    // When two keys share a first-language text, the later insert wins, so the fault names that
    // key.
    QHash<QString, QString> firstOnly;   // language 1's text -> its key
    for (Section section : {Section::Captions, Section::Hints, Section::Multilines, Section::Strings})
        for (const QString &key : file.keys(section)) {
            // Entries are split into lines so each line of a Multilines text is matched on its
            // own.
            const QStringList first = file.text(section, key, 1).split(QLatin1Char('\n'));
            const QStringList active = file.text(section, key, language->language()).split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < first.size(); ++i) {
                const QString one = normalised(first.at(i));
                const bool hasWords = std::any_of(one.begin(), one.end(), [](QChar c) { return c.isLetter(); });
                // A line is recorded only if it has letters and appears nowhere in the active
                // text. Its counterpart in the active text, compared after normalising, must also
                // differ. For example, "&Abrir\nCerrar" against "&Open\nClose" stores both lines.
                // A key left the same in both languages stores nothing.
                if (hasWords && !active.contains(first.at(i)) && normalised(active.value(i)) != one)
                    firstOnly.insert(one, key);
            }
        }
    QStringList faults;
    for (const QString &shown : allShownTexts(window)) {
        const QString text = normalised(shown);
        // dataObjects holds object names, which are also the Captions key names, so the same list
        // exempts keys here.
        if (firstOnly.contains(text) && !dataObjects.contains(firstOnly.value(text)))
            faults << QStringLiteral("still \"") + text + QStringLiteral("\" (") + firstOnly.value(text) + QLatin1Char(')');
        // Spanish that no key gives: written into the code. Language names are data.
        static const QRegularExpression spanish(QStringLiteral("[áéíóúñÁÉÍÓÚÑ¿¡]"));
        // A text already reported as left over is not reported again as Spanish; names of
        // languages from the file are exempt.
        if (!firstOnly.contains(text) && text.contains(spanish) && !file.languageNames().contains(text))
            faults << QStringLiteral("Spanish without a key: \"") + text + QLatin1Char('"');
    }
    faults.removeDuplicates();
    return faults;
}

} // namespace

// A single test that builds every window in language 1 to check that each text has a key, then
// builds them again in language 2 to check that nothing is left from language 1.
class tst_WindowTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyShownTextHasItsKey();
};

void tst_WindowTexts::everyShownTextHasItsKey()
{
    // arrancar must succeed before the main window, the access window and the message queue exist.
    ConsoleFixture f({{QStringLiteral("Aula"), {QStringLiteral("PC01")}}});
    QVERIFY(f.arrancar());
    TFrmMain &v = *f.ventana;
    DbConnection &db = f.datos->ADOConnection;
    // Gives windows that show flags and icons their data under the fixture's home. The results of
    // the copy and the link are not checked.
    QFile::copy(qEnvironmentVariable("PALVORIN_SOURCE_DIR") + QStringLiteral("/data/flags.ini"),
                f.home() + QStringLiteral("/flags.ini"));
    QFile::link(qEnvironmentVariable("PALVORIN_SOURCE_DIR") + QStringLiteral("/data/icon"), f.home() + QStringLiteral("/icon"));

    // make returns either a window that already exists or a new one; data lists the object names
    // whose texts are data.
    struct Window
    {
        QString name;
        std::function<QWidget *()> make;
        QStringList data;   // objects whose texts are data, not captions
    };
    FlagPictures flags;
    // Owns the windows made without a parent, so they are deleted when the test ends.
    std::vector<std::unique_ptr<QWidget>> made;
    // Captured by reference, so after lang becomes 2 the same lambdas build the language-2
    // windows.
    int lang = 1;
    const QList<Window> windows{
        {QStringLiteral("FrmMain"), [&] { return &v; },
         {QStringLiteral("JvStatusBarPanel0"), QStringLiteral("JvStatusBarPanel1"), QStringLiteral("JvStatusBarPanel2"),
          QStringLiteral("FrmMain")}},
        {QStringLiteral("FrmAcceso"), [&] { return f.acceso.get(); }, {}},
        {QStringLiteral("FrmColaMensajes"), [&] { return v.colaMensajes(); }, {}},
        {QStringLiteral("FrmMen"), [&] { return new TFrmMen(1, QStringLiteral("PC01"), QStringLiteral("ana"), lang); },
         {QStringLiteral("lbl_ID"), QStringLiteral("FrmMen")}},
        {QStringLiteral("FrmSQLServers"), [&] { return new TFrmSQLServers(lang); }, {}},
        {QStringLiteral("FrmAcercade"), [&] { return new TFrmAcercade(lang); }, {QStringLiteral("lbl_version")}},
        {QStringLiteral("FrmSplash"), [&] { return new TFrmSplash(lang); }, {}},
        {QStringLiteral("FrmConsola"), [] { return new TFrmConsola; }, {}},
        {QStringLiteral("FrmOpciones"), [&] {
             // The preferences window hands its language to the options.
             auto *w = new TFrmOpciones;
             // The window is built without a language argument, so the language is set on its
             // language object afterwards.
             w->language()->setLanguage(lang);
             return w;
         }, {}},
        {QStringLiteral("FrmLanguages"), [&] { auto *w = new TFrmLanguages(&flags); w->language()->setLanguage(lang); return w; }, {}},
        {QStringLiteral("FrmnLanguages"), [&] { auto *w = new TFrmnLanguages(&flags); w->language()->setLanguage(lang); return w; }, {}},
        {QStringLiteral("FrmSupervisores"), [&] { return new TFrmSupervisores(db, lang); }, {}},
        {QStringLiteral("FrmModPuestos"), [&] { return new TFrmModPuestos(db, lang); }, {}},
        {QStringLiteral("FrmNGrupo"), [&] { return new TFrmNGrupo(db, lang); }, {}},
        {QStringLiteral("Frmnpuestos"), [&] { return new TFrmnpuestos(db, {}, lang); }, {}},
        {QStringLiteral("FrmDominios"), [&] { return new TFrmDominios({}, TFrmDominios::Mode::Computer, lang); }, {}},
        {QStringLiteral("FrmPreview"), [] { return new TFrmPreview; }, {}},
        {QStringLiteral("FrmOpen"), [&] { return new TFrmOpen(lang); }, {}},
        {QStringLiteral("FrmWol"), [&] { return new TFrmWol(db, lang); }, {}},
        {QStringLiteral("Frmlistados"), [] { return new TFrmlistados; }, {}},
        {QStringLiteral("FrmExcepcionesFilter"), [&] { return new TFrmExcepcionesFilter(*f.datos, &v); }, {}},
        {QStringLiteral("FrmMainVNC"), [] { return new TFrmMainVNC; }, {}},
        {QStringLiteral("FrmConfigVNC"), [&] { return new TFrmConfigVNC(lang); }, {}},
        {QStringLiteral("FrmPass"), [&] { return new TFrmPass(lang); }, {}},
        {QStringLiteral("FrmResize"), [&] { return new TFrmResize(lang); }, {}},
    };
    // Language 1: every text has its key. Then the console switched to language 2 and every
    // window made in it: no text of language 1 is left where language 2 has another.
    QStringList faults;
    for (const Window &window : windows) {
        QWidget *w = window.make();
        // Existing windows and those created with a parent are not adopted. FrmExcepcionesFilter,
        // for example, is made with the main window as parent, so that window owns it.
        if (w != &v && w != f.acceso.get() && w != v.colaMensajes() && !w->parent())
            made.emplace_back(w);
        for (const QString &fault : unkeyedTexts(w, window.data))
            faults << window.name + QStringLiteral(": ") + fault;
    }
    lang = 2;
    // The language is written to the configuration before the switch, so windows that read it
    // while being built get language 2.
    IniFile(f.config()).writeInteger(QStringLiteral("Language"), QStringLiteral("Language"), lang);
    v.AplicarIdioma(lang);
    // The main window, the access window and the message queue come back as the same objects, now
    // checked after the switch.
    for (const Window &window : windows) {
        QWidget *w = window.make();
        if (w != &v && w != f.acceso.get() && w != v.colaMensajes() && !w->parent())
            made.emplace_back(w);
        for (const QString &fault : firstLanguageLeft(w, window.data))
            faults << window.name + QStringLiteral(" in language 2: ") + fault;
    }
    // Every fault is printed before the one verify, so a single run lists all of them.
    for (const QString &fault : std::as_const(faults))
        qWarning().noquote() << fault;
    QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" faults, listed above")));
}

QTEST_MAIN(tst_WindowTexts)
#include "tst_WindowTexts.moc"
