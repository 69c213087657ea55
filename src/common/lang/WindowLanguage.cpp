/*
 * Puts a LanguageFile's texts on the named objects of one window. apply() gathers objects by
 * lower-cased objectName, leaving out subtrees that carry their own WindowLanguage. For the
 * Captions, Hints and Multilines sections it maps each key to its objects and to Bindings, which
 * are read and write closures over a property, a tab, a header section or an item list. Before the
 * first write, each binding's current text is saved as a dynamic property on its object, so a key
 * whose texts are all empty puts that text back. Strings are not applied but served by text(), and
 * of() and lookup() find a widget's language object by walking up its parents.
 */
#include "WindowLanguage.h"

#include "config/ProgramFolder.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QListWidget>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBox>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using Section = LanguageFile::Section;

// One text of one object that a key sets; id names it among the object's texts.
struct Binding
{
    QObject *object{nullptr};
    // Joined with the section name into the dynamic property name, so one object's caption, hint
    // and header texts are saved apart.
    QByteArray id;
    std::function<QString()> read;
    // Receives the chosen text; read is called before it to save the built-in text and to skip
    // writes that change nothing.
    std::function<void(const QString &)> write;
};

// The built-in text of a binding is kept on its object, so it lives exactly as long as the object.
QByteArray builtinProperty(const QByteArray &id)
{
    // For example, the Captions tab binding stores its text under this prefix followed by
    // "Captions_tab".
    return QByteArrayLiteral("palvorin_builtin_") + id;
}

bool hasWritableString(const QObject *object, const char *name)
{
    const QMetaObject *meta = object->metaObject();
    // indexOfProperty finds only declared properties, not dynamic ones, and only writable QString
    // properties are accepted.
    const int index = meta->indexOfProperty(name);
    if (index < 0)
        return false;
    const QMetaProperty property = meta->property(index);
    return property.isWritable() && property.metaType() == QMetaType::fromType<QString>();
}

Binding propertyBinding(QObject *object, const char *name)
{
    // The lambdas keep the name pointer; every caller here passes a string literal, which lives
    // for the whole program.
    return {object, QByteArray(name), [object, name] { return object->property(name).toString(); },
            [object, name](const QString &text) { object->setProperty(name, text); }};
}

// QTabWidget and QToolBox keep their pages a few levels down (stacked widget, scroll area).
template<class Container>
Container *containerOfPage(QWidget *page)
{
    static constexpr int MaxDepth{4};
    // Checks up to four ancestors, and the first of the container type decides. A label inside a
    // tab page finds the QTabWidget two levels up, but indexOf(label) is -1, so only the page
    // itself gets the tab's text.
    QWidget *ancestor = page->parentWidget();
    for (int depth = 0; ancestor && depth < MaxDepth; ++depth, ancestor = ancestor->parentWidget()) {
        if (auto *container = qobject_cast<Container *>(ancestor))
            return container->indexOf(page) >= 0 ? container : nullptr;
    }
    return nullptr;
}

QStringList itemsOf(const QString &text)
{
    // Empty text means no items, so writing it removes every item; "a\nb" gives two.
    return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
}

// Replaces the item texts in place, so item data, icons and the current item survive.
Binding comboItems(QComboBox *combo)
{
    auto read = [combo] {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items.join(QLatin1Char('\n'));
    };
    auto write = [combo](const QString &text) {
        const QStringList items = itemsOf(text);
        // A combo with 3 items given "X\nY" renames items 0 and 1 and removes item 2; a fourth
        // line would add an item.
        for (int i = 0; i < items.size(); ++i) {
            if (i < combo->count())
                combo->setItemText(i, items.at(i));
            else
                combo->addItem(items.at(i));
        }
        while (combo->count() > items.size())
            combo->removeItem(combo->count() - 1);
    };
    return {combo, QByteArrayLiteral("items"), read, write};
}

Binding listItems(QListWidget *list)
{
    auto read = [list] {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items.join(QLatin1Char('\n'));
    };
    auto write = [list](const QString &text) {
        const QStringList items = itemsOf(text);
        for (int i = 0; i < items.size(); ++i) {
            if (i < list->count())
                list->item(i)->setText(items.at(i));
            else
                list->addItem(items.at(i));
        }
        while (list->count() > items.size())
            delete list->takeItem(list->count() - 1);
    };
    return {list, QByteArrayLiteral("items"), read, write};
}

// "<view>.Column<i>" / "<header>.Section<i>": a header section of a view or header control.
std::vector<Binding> headerBindings(QObject *object, int section, Section languageSection)
{
    Qt::Orientation orientation = Qt::Horizontal;
    QAbstractItemModel *model = nullptr;
    if (auto *header = qobject_cast<QHeaderView *>(object)) {
        orientation = header->orientation();
        model = header->model();
    } else if (auto *view = qobject_cast<QAbstractItemView *>(object)) {
        model = view->model();
    }
    // Multilines never binds header sections. Hints write the tooltip role and Captions the
    // display role.
    if (!model || languageSection == Section::Multilines)
        return {};
    const int count = orientation == Qt::Horizontal ? model->columnCount() : model->rowCount();
    // A section past the model's columns (or rows, for a vertical header) gets no binding; the key
    // pattern admits no negative numbers.
    if (section >= count)
        return {};
    const int role = languageSection == Section::Hints ? Qt::ToolTipRole : Qt::DisplayRole;
    // The model pointer is taken once, when the binding is built during apply.
    return {{object, QByteArrayLiteral("section") + QByteArray::number(section),
             [=] { return model->headerData(section, orientation, role).toString(); },
             [=](const QString &text) { model->setHeaderData(section, orientation, text, role); }}};
}

std::vector<Binding> captionBindings(QObject *object, QWidget *window)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // The window always takes its caption as its title, even when it has a text property.
    if (widget == window)
        return {propertyBinding(object, "windowTitle")};
    if (widget) {
        if (auto *tabs = containerOfPage<QTabWidget>(widget))
            return {{object, QByteArrayLiteral("tab"), [=] { return tabs->tabText(tabs->indexOf(widget)); },
                     [=](const QString &text) { tabs->setTabText(tabs->indexOf(widget), text); }}};
        if (auto *box = containerOfPage<QToolBox>(widget))
            return {{object, QByteArrayLiteral("tab"), [=] { return box->itemText(box->indexOf(widget)); },
                     [=](const QString &text) { box->setItemText(box->indexOf(widget), text); }}};
    }
    // Edit boxes hold the user's text; their caption is the placeholder.
    for (const char *name : {"placeholderText", "text", "title"})
        if (hasWritableString(object, name))
            return {propertyBinding(object, name)};
    // windowTitle is used only for top-level or dock widgets that have none of the properties
    // above.
    if (widget && (widget->isWindow() || qobject_cast<QDockWidget *>(widget)))
        return {propertyBinding(object, "windowTitle")};
    return {};
}

std::vector<Binding> hintBindings(QObject *object)
{
    if (auto *widget = qobject_cast<QWidget *>(object)) {
        if (auto *tabs = containerOfPage<QTabWidget>(widget))
            return {{object, QByteArrayLiteral("tabToolTip"), [=] { return tabs->tabToolTip(tabs->indexOf(widget)); },
                     [=](const QString &text) { tabs->setTabToolTip(tabs->indexOf(widget), text); }}};
        if (auto *box = containerOfPage<QToolBox>(widget))
            return {{object, QByteArrayLiteral("tabToolTip"), [=] { return box->itemToolTip(box->indexOf(widget)); },
                     [=](const QString &text) { box->setItemToolTip(box->indexOf(widget), text); }}};
    }
    // One hint key fills both the tooltip and the status tip of an action.
    if (qobject_cast<QAction *>(object))
        return {propertyBinding(object, "toolTip"), propertyBinding(object, "statusTip")};
    if (hasWritableString(object, "toolTip"))
        return {propertyBinding(object, "toolTip")};
    return {};
}

std::vector<Binding> multilineBindings(QObject *object)
{
    if (auto *combo = qobject_cast<QComboBox *>(object))
        return {comboItems(combo)};
    if (auto *list = qobject_cast<QListWidget *>(object))
        return {listItems(list)};
    // plainText is tried before text, so editors that have it take the multi-line text there.
    for (const char *name : {"plainText", "text"})
        if (hasWritableString(object, name))
            return {propertyBinding(object, name)};
    return {};
}

// The named objects of the window by lower-cased name (component names match without regard
// to case, as the file's keys do). Windows with a language object of their own are theirs.
void collectObjects(QObject *parent, QMultiHash<QString, QObject *> &objects)
{
    for (QObject *child : parent->children()) {
        if (qobject_cast<WindowLanguage *>(child))
            continue;
        // A child that owns a language object is skipped with its whole subtree, leaving those
        // widgets to that object.
        if (child->findChild<WindowLanguage *>(QString(), Qt::FindDirectChildrenOnly))
            continue;
        // Unnamed objects are not collected, but their children are still searched.
        if (!child->objectName().isEmpty())
            objects.insert(child->objectName().toLower(), child);
        collectObjects(child, objects);
    }
}

} // namespace

WindowLanguage::WindowLanguage(QWidget *window, const QString &formName)
    : QObject(window), m_window{window}, m_formName{formName}, m_file{LanguageFile::load(filePath())}
{
}

QString WindowLanguage::filePath() const
{
    return ProgramFolder::languageFile(m_formName);
}

void WindowLanguage::setLanguage(int language)
{
    // Zero or a negative number becomes 1. apply() runs even when the language is unchanged, but
    // the signal is emitted only on a change.
    language = std::max(language, 1);
    const bool changed = language != m_language;
    m_language = language;
    apply();
    if (changed)
        Q_EMIT languageChanged(m_language);
}

void WindowLanguage::apply()
{
    // Without a loaded file or a window, the widgets keep whatever texts they have.
    if (!m_file.isLoaded() || !m_window)
        return;
    QMultiHash<QString, QObject *> objects;
    collectObjects(m_window, objects);
    // The window itself answers to its objectName and to the form name.
    for (const QString &name : {m_window->objectName(), m_formName})
        if (!name.isEmpty() && !objects.contains(name.toLower(), m_window))
            objects.insert(name.toLower(), m_window);
    // Strings is left out: its texts are read through text(), not put on widgets.
    for (Section section : {Section::Captions, Section::Hints, Section::Multilines})
        applySection(section, objects);
}

void WindowLanguage::applySection(Section section, const QMultiHash<QString, QObject *> &objects)
{
    // "Grid.Column2" splits into name "Grid" and section 2, in any section. A five-digit number
    // does not match, so the whole key is then looked up as a name.
    static const QRegularExpression headerKey(QStringLiteral(R"(^(.+)\.(?:Column|Section)(\d{1,4})$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    // For example "Hints_", which starts every saved built-in property name of this section.
    const QByteArray sectionId = LanguageFile::sectionName(section).toLatin1() + '_';

    for (const QString &key : m_file.keys(section)) {
        QString name = key;
        int headerSection = -1;
        if (const auto match = headerKey.match(key); match.hasMatch()) {
            name = match.captured(1);
            headerSection = match.captured(2).toInt();
        }
        const auto targets = objects.values(name.toLower());
        // Keys without an object are skipped; several objects sharing a lower-cased name each get
        // the text.
        if (targets.isEmpty())
            continue;

        // Looked up once per key and shared by all its objects.
        const QString active = m_file.text(section, key, m_language);
        const QString first = m_file.text(section, key, 1);
        for (QObject *object : targets) {
            std::vector<Binding> bindings;
            if (headerSection >= 0)
                bindings = headerBindings(object, headerSection, section);
            else if (section == Section::Captions)
                bindings = captionBindings(object, m_window);
            else if (section == Section::Hints)
                bindings = hintBindings(object);
            else
                bindings = multilineBindings(object);

            for (const Binding &binding : bindings) {
                // Remember the built-in text the first time, for keys whose texts are all empty.
                const QByteArray property = builtinProperty(sectionId + binding.id);
                QVariant builtin = binding.object->property(property.constData());
                // The built-in is saved only on the first apply, so after switching languages it
                // still holds the text from before any translation.
                if (!builtin.isValid()) {
                    builtin = binding.read();
                    binding.object->setProperty(property.constData(), builtin);
                }
                // Active empty and language 1 "Aceptar" gives "Aceptar"; both empty gives the
                // saved built-in text.
                const QString chosen = !active.isEmpty() ? active : !first.isEmpty() ? first : builtin.toString();
                // Writes are skipped when the object already shows the chosen text.
                if (binding.read() != chosen)
                    binding.write(chosen);
            }
        }
    }
}

void WindowLanguage::reload()
{
    // The saved built-in texts stay on the objects, so a key later emptied in the file restores
    // them.
    m_file = LanguageFile::load(filePath());
    apply();
}

QString WindowLanguage::text(const QString &key) const
{
    QString text = m_file.text(Section::Strings, key, m_language);
    if (text.isEmpty())
        text = m_file.text(Section::Strings, key, 1);
    // Falls back to the key when both the active language and language 1 are empty.
    return text.isEmpty() ? key : text;
}

WindowLanguage *WindowLanguage::of(const QWidget *widget)
{
    // Starts at the widget itself and checks only direct children, so the nearest ancestor owning
    // a language object wins.
    for (const QObject *object = widget; object; object = object->parent())
        if (auto *language = object->findChild<WindowLanguage *>(QString(), Qt::FindDirectChildrenOnly))
            return language;
    return nullptr;
}

QString WindowLanguage::lookup(const QWidget *widget, const QString &key)
{
    const WindowLanguage *language = of(widget);
    // Without a language object the key itself is the text.
    return language ? language->text(key) : key;
}
