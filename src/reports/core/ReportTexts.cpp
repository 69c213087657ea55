/*
 * Resolves the texts of the reports window by key. text() tries the loaded language file's Strings
 * section in the active language, then in language 1, then a built-in Spanish table, and finally
 * returns the key itself. load() builds a ReportTexts from the program folder's language file and
 * the configured language. builtIn() serves only the last two steps, so callers without a language
 * file still get readable Spanish. The table is built once, on first use, and shared by every
 * ReportTexts.
 */
#include "ReportTexts.h"

#include "config/IniFile.h"
#include "config/ProgramFolder.h"
#include "config/ProgramSettings.h"

#include <QHash>

namespace {

// Built-in texts, keyed the same way text() queries the language file, so one key serves both
// sources. As a function-local static it is initialised once, on the first call; the C++ standard
// makes that initialisation thread-safe. It is returned by reference, so lookups do not copy the
// hash.
const QHash<QString, QString> &spanish()
{
    static const QHash<QString, QString> texts{
        // Tree nodes and titles.
        {QStringLiteral("explorar"), QStringLiteral("Navegación web")},
        {QStringLiteral("visitados"), QStringLiteral("Sitios web visitados")},
        {QStringLiteral("bloqueados"), QStringLiteral("Sitios web bloqueados")},
        {QStringLiteral("descargas"), QStringLiteral("Descargas")},
        {QStringLiteral("aplicaciones"), QStringLiteral("Aplicaciones")},
        {QStringLiteral("aplicacionesu"), QStringLiteral("Aplicaciones utilizadas")},
        {QStringLiteral("aplicacionesb"), QStringLiteral("Aplicaciones bloqueadas")},
        {QStringLiteral("ventanasi"), QStringLiteral("Ventanas")},
        {QStringLiteral("ventanasu"), QStringLiteral("Ventanas utilizadas")},
        {QStringLiteral("impresiones"), QStringLiteral("Impresiones")},
        {QStringLiteral("impresionesr"), QStringLiteral("Impresiones realizadas")},
        {QStringLiteral("impresionesb"), QStringLiteral("Impresiones bloqueadas")},
        {QStringLiteral("sistema"), QStringLiteral("Sistema")},
        {QStringLiteral("iniciosesion"), QStringLiteral("Inicios de sesión")},
        {QStringLiteral("finsesion"), QStringLiteral("Finales de sesión")},
        {QStringLiteral("servicio"), QStringLiteral("Eventos del servicio")},
        {QStringLiteral("sitios"), QStringLiteral("Ranking de los sitios web más visitados")},
        {QStringLiteral("ventanas"), QStringLiteral("Ranking de las ventanas más utilizadas")},
        {QStringLiteral("impresoras"), QStringLiteral("Ranking de las impresoras más utilizadas")},
        {QStringLiteral("sesiones"), QStringLiteral("Sesiones de los usuarios")},
        {QStringLiteral("DOMINIOURL"), QStringLiteral("Dominio de dirección URL")},
        // Kept texts: web visit states and service events.
        {QStringLiteral("permitida"), QStringLiteral("Permitida")},
        {QStringLiteral("bloqueada"), QStringLiteral("Bloqueada")},
        {QStringLiteral("str_6"), QStringLiteral("Servicio iniciado")},
        {QStringLiteral("str_7"), QStringLiteral("Servicio detenido")},
        {QStringLiteral("str_8"), QStringLiteral("Equipo encendido")},
        {QStringLiteral("str_9"), QStringLiteral("Equipo apagado")},
        // Column titles.
        {QStringLiteral("m_RANKING"), QStringLiteral("Ranking")},
        {QStringLiteral("m_visitas"), QStringLiteral("Visitas")},
        {QStringLiteral("m_DIRECCIONDOMINIO"), QStringLiteral("Dominio de dirección URL")},
        {QStringLiteral("m_USUARIO"), QStringLiteral("Usuario")},
        {QStringLiteral("m_EQUIPO"), QStringLiteral("Equipo")},
        {QStringLiteral("m_DIRECCIONRUTA"), QStringLiteral("Dirección URL")},
        {QStringLiteral("m_FECHA"), QStringLiteral("Fecha")},
        {QStringLiteral("m_HORA"), QStringLiteral("Hora")},
        {QStringLiteral("m_ESTADO"), QStringLiteral("Estado")},
        {QStringLiteral("m_NOMBRE"), QStringLiteral("Nombre")},
        {QStringLiteral("m_TIEMPO"), QStringLiteral("Tiempo")},
        {QStringLiteral("m_RUTA"), QStringLiteral("Ruta")},
        {QStringLiteral("m_HORAINICIO"), QStringLiteral("Hora inicio")},
        {QStringLiteral("m_HORAFIN"), QStringLiteral("Hora fin")},
        {QStringLiteral("m_TITULO"), QStringLiteral("Título")},
        {QStringLiteral("m_NIMPRESORA"), QStringLiteral("Impresora")},
        {QStringLiteral("m_HOJAS"), QStringLiteral("Hojas")},
        {QStringLiteral("m_IMPRESORA"), QStringLiteral("Impresora")},
        {QStringLiteral("m_TRABAJO"), QStringLiteral("Documento")},
        {QStringLiteral("m_PAGINAS"), QStringLiteral("Páginas")},
        {QStringLiteral("m_COPIA"), QStringLiteral("Copias")},
        {QStringLiteral("m_EVENTO"), QStringLiteral("Evento")},
        // Order selector items.
        {QStringLiteral("VISITAS"), QStringLiteral("Visitas")},
        {QStringLiteral("DOMINIO"), QStringLiteral("Dominio")},
        {QStringLiteral("USUARIO"), QStringLiteral("Usuario")},
        {QStringLiteral("EQUIPO"), QStringLiteral("Equipo")},
        {QStringLiteral("direcciondominio"), QStringLiteral("Dominio")},
        {QStringLiteral("direccionruta"), QStringLiteral("Dirección URL")},
        {QStringLiteral("FECHA"), QStringLiteral("Fecha")},
        {QStringLiteral("HORA"), QStringLiteral("Hora")},
        {QStringLiteral("NOMBRE"), QStringLiteral("Nombre")},
        {QStringLiteral("TIEMPO"), QStringLiteral("Tiempo")},
        {QStringLiteral("RUTA"), QStringLiteral("Ruta")},
        {QStringLiteral("HORAINICIO"), QStringLiteral("Hora inicio")},
        {QStringLiteral("HORAFIN"), QStringLiteral("Hora fin")},
        {QStringLiteral("TITULO"), QStringLiteral("Título")},
        {QStringLiteral("PAGINAS"), QStringLiteral("Páginas")},
        {QStringLiteral("IMPRESORA"), QStringLiteral("Impresora")},
        {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento")},
        {QStringLiteral("COPIA"), QStringLiteral("Copias")},
        {QStringLiteral("HOJAS"), QStringLiteral("Hojas")},
        {QStringLiteral("EVENTO"), QStringLiteral("Evento")},
        {QStringLiteral("Atencion"), QStringLiteral("Atención")},
        // Run state and row count of the status bar.
        {QStringLiteral("Listo"), QStringLiteral("Listo.")},
        {QStringLiteral("Ejecutando"), QStringLiteral("Ejecutando...")},
        {QStringLiteral("LeyendoFilas"), QStringLiteral("Leyendo filas...")},
        {QStringLiteral("ConsultaCorrecta"), QStringLiteral("Consulta ejecutada correctamente.")},
        {QStringLiteral("Filas"), QStringLiteral("filas")},
        {QStringLiteral("exportarnada"), QStringLiteral("No se muestra ningún informe que exportar.")},
        {QStringLiteral("exportarincompleto"),
         QStringLiteral("El informe que se muestra está incompleto porque su consulta falló. "
                        "Vuelva a consultarlo antes de exportarlo.")},
    };
    return texts;
}

} // namespace

// The language setting and the language file are read afresh on every call, so each load()
// reflects the current config.ini and file contents.
ReportTexts ReportTexts::load()
{
    const int language = ProgramSettings().language();
    return ReportTexts(LanguageFile::load(ProgramFolder::languageFile(QStringLiteral("Frmlistados"))), language);
}

// QHash::value with the key as its default returns the key unchanged when no entry exists. For
// example, builtIn("Filas") gives "filas", while an unknown key "xyz" gives "xyz".
QString ReportTexts::builtIn(const QString &key)
{
    return spanish().value(key, key);
}

// Walks the fallback chain. A key absent from the file goes straight to the built-in table. A key
// present in the file can still fall through when its texts are empty.
QString ReportTexts::text(const QString &key) const
{
    using S = LanguageFile::Section;
    // The presence check comes first so that an unlisted key never produces an empty string from
    // the file.
    if (m_file.contains(S::Strings, key)) {
        QString t = m_file.text(S::Strings, key, m_language);
        // An empty entry in the active language borrows language 1's text. For example, with
        // language 3 active and an empty "Listo" entry, language 1's "Listo" is shown.
        if (t.isEmpty())
            t = m_file.text(S::Strings, key, 1);
        // When both languages are empty, the built-in table or the key is used instead, so a label
        // is never blank.
        if (!t.isEmpty())
            return t;
    }
    return builtIn(key);
}
