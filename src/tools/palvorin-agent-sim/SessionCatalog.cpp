/*
 * Hands out random but plausible session contents for simulated agents: user names, a program with
 * its path and one of its window titles, chat lines, and a fixed reply to a chat line. Every
 * choice is uniform and drawn from the caller's generator, so one seed gives the same sequence
 * each run. The tables are UTF-16 literals that become QStrings only when they are picked.
 */
#include "SessionCatalog.h"

#include <array>

namespace {

// The index is drawn uniformly in [0, N-1], so N must be at least 1.
template<typename T, std::size_t N>
const T &pick(std::mt19937_64 &random, const std::array<T, N> &items)
{
    return items[std::uniform_int_distribution<std::size_t>{0, N - 1}(random)];
}

// One program as shown in a session: a display name, its executable path and three window titles
// to choose from.
struct Program
{
    const char16_t *application;
    const char16_t *path;
    // A title may repeat within the array. Repeating it makes that title more likely to be picked.
    std::array<const char16_t *, 3> titles;
};

const std::array<Program, 9> kPrograms{{
    {u"Bloc de notas", u"C:\\WINDOWS\\system32\\notepad.exe",
     {u"notas reunión.txt - Bloc de notas", u"Sin título - Bloc de notas", u"pedidos.txt - Bloc de notas"}},
    {u"Explorador de Windows", u"C:\\WINDOWS\\explorer.exe",
     {u"Mis documentos", u"C:\\Documents and Settings\\Usuario\\Escritorio", u"Facturas 2009"}},
    {u"Calculadora", u"C:\\WINDOWS\\system32\\calc.exe", {u"Calculadora", u"Calculadora", u"Calculadora"}},
    {u"Procesador de textos", u"C:\\Archivos de programa\\OpenOffice.org 3\\program\\swriter.exe",
     {u"Informe trimestral.odt - Writer", u"Carta a proveedores.odt - Writer", u"Acta de la reunión.odt - Writer"}},
    {u"Hoja de cálculo", u"C:\\Archivos de programa\\OpenOffice.org 3\\program\\scalc.exe",
     {u"Presupuesto año 2009.ods - Calc", u"Inventario almacén.ods - Calc", u"Nóminas marzo.ods - Calc"}},
    {u"Navegador web", u"C:\\Archivos de programa\\Mozilla Firefox\\firefox.exe",
     {u"Agencia Tributaria - Mozilla Firefox", u"El tiempo en Sevilla - Mozilla Firefox", u"Correo web - Mozilla Firefox"}},
    {u"Correo", u"C:\\Archivos de programa\\Mozilla Thunderbird\\thunderbird.exe",
     {u"Bandeja de entrada - Thunderbird", u"Redactar: Pedido nº 4512", u"Enviados - Thunderbird"}},
    {u"Símbolo del sistema", u"C:\\WINDOWS\\system32\\cmd.exe",
     {u"C:\\WINDOWS\\system32\\cmd.exe", u"C:\\WINDOWS\\system32\\cmd.exe - ping servidor", u"C:\\WINDOWS\\system32\\cmd.exe"}},
    {u"Visor de imágenes", u"C:\\Archivos de programa\\IrfanView\\i_view32.exe",
     {u"plano_oficina.png - Visor", u"logotipo.jpg - Visor", u"escaneo_001.tif - Visor"}},
}};

const std::array<const char16_t *, 16> kUsers{
    u"ana.garcia", u"jlopez", u"mruiz", u"pfernandez", u"lmartin", u"csanchez", u"rgomez", u"idiaz",
    u"amoreno", u"jalvarez", u"mjimenez", u"fromero", u"nnavarro", u"etorres", u"sdominguez", u"jose.muñoz"};

const std::array<const char16_t *, 8> kChat{
    u"Hola, no me funciona la impresora", u"¿Puedo salir diez minutos antes hoy?",
    u"Ya he terminado el informe", u"No encuentro la carpeta compartida",
    u"Gracias, ya está resuelto", u"¿A qué hora es la reunión?",
    u"El programa de nóminas va muy lento", u"Necesito acceso a la unidad S:"};

} // namespace

QString SessionCatalog::user(std::mt19937_64 &random)
{
    return QString::fromUtf16(pick(random, kUsers));
}

SessionCatalog::Activity SessionCatalog::activity(std::mt19937_64 &random)
{
    // The title is drawn from the chosen program's own titles, so a title always matches its
    // program and path.
    const Program &program = pick(random, kPrograms);
    return {QString::fromUtf16(program.application), QString::fromUtf16(program.path),
            QString::fromUtf16(pick(random, program.titles))};
}

QString SessionCatalog::chatLine(std::mt19937_64 &random)
{
    return QString::fromUtf16(pick(random, kChat));
}

// The reply is the received text behind a fixed prefix.
QString SessionCatalog::answer(const QString &received)
{
    return QStringLiteral("Recibido: ") + received;
}
