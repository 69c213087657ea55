/*
 * Runs one report from the command line and writes it as CSV or PDF. Two measurement formats are
 * also accepted: "sql" prints the statement with the period inlined, and "time" prints load
 * timings. main() chooses a GUI or a core application according to whether PDF output was
 * requested, then hands the arguments to run(). run() validates every option, checks the
 * supervisor against OPERADORES, builds the request with any stored filter clauses, reads all rows
 * and writes the file. Every failure becomes a single stderr line and an exit code: 2 for usage, 3
 * for login, 1 for anything else, and 0 on success.
 */
#include "ExportCommand.h"

#include "ReportCatalog.h"
#include "ReportCsv.h"
#include "ReportModel.h"
#include "ReportRun.h"
#include "ReportStatements.h"

#include "config/IniFile.h"
#include "config/ProgramFolder.h"
#include "config/ProgramSettings.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbQuery.h"
#include "db/SqlDialect.h"
#include "db/PasswordCipher.h"
#include "db/RememberedConnection.h"

#ifdef PALVORIN_HAVE_REPORT_PREVIEW
#include "ReportGridData.h"
#include "ReportRender.h"
#endif

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// Carries the exit code along with the message, so run() can return it after printing the message.
class ExportError : public std::runtime_error
{
public:
    ExportError(const QString &message, int code) : std::runtime_error(message.toStdString()), m_code{code} {}
    int code() const { return m_code; }

private:
    int m_code;
};

constexpr int usageError = 2;
constexpr int loginError = 3;

// Only ISO dates are accepted. A missing option gives an empty value, which parses as invalid. A
// nonexistent day, such as month 13, is also rejected with exit code 2.
QDate dateArgument(const QCommandLineParser &parser, const QString &option)
{
    const QDate date = QDate::fromString(parser.value(option).trimmed(), Qt::ISODate);
    if (!parser.isSet(option) || !date.isValid())
        throw ExportError(QStringLiteral("--%1 needs a date as YYYY-MM-DD, not \"%2\"").arg(option, parser.value(option)),
                          usageError);
    return date;
}

// Line breaks and the whitespace around them collapse into a single space. A multi-line database
// error therefore stays on one stderr line after the fixed prefix.
void printError(const QString &message)
{
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    QString line = message.trimmed();
    line.replace(breaks, QStringLiteral(" "));
    std::fputs((QStringLiteral("palvorin-reports: ") + line + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

} // namespace

// A config.ini that cannot be read raises std::runtime_error, which run() turns into exit code 1.
ConnectionParams ExportCommand::rememberedConnection()
{
    // The login dialog's own reading of config.ini, so both offer the same connection.
    const ProgramSettings settings;
    const IniDocument ini = settings.read();
    if (!ini.isReadable())
        throw std::runtime_error(settings.unreadableMessage(ini).toStdString());
    return RememberedConnection::read(ini).firstChoice(ini);
}

// Unless PALVORIN_DEBUG is set, a handler that discards every Qt message is installed, so only
// printError's lines reach stderr.
int ExportCommand::main(int argc, char **argv)
{
    // Errors are one line of our own: the toolkit's chatter stays out of scheduled logs.
    if (qEnvironmentVariableIsEmpty("PALVORIN_DEBUG"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    bool pdf = false;
    // argv is scanned before any application object exists, because the PDF check decides which
    // application class to create. Scanning from index 2 skips the program name and the "export"
    // word. Both "--format=pdf" and "--format pdf" are recognised, with the value's case ignored.
    for (int i = 2; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a.toLower() == "--format=pdf" || (a == "--format" && i + 1 < argc && QByteArray(argv[i + 1]).toLower() == "pdf"))
            pdf = true;
    }
    // The application is held until run() returns, since the parsing, the database work and the
    // PDF rendering all happen inside it.
    std::unique_ptr<QCoreApplication> app;
    if (pdf) {
        // Scheduled runs have no display; the PDF engine only needs fonts.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList arguments = QCoreApplication::arguments();
    // Removing "export" leaves the program name first, which is the layout
    // QCommandLineParser::parse expects.
    arguments.removeAt(1);   // "export"
    return run(arguments);
}

int ExportCommand::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes one report as CSV or PDF."));
    // Adds a value-taking option when a value name is given, otherwise a plain flag.
    const auto option = [&parser](const char *name, const char *help, const char *value = nullptr) {
        parser.addOption(value ? QCommandLineOption(QLatin1String(name), QLatin1String(help), QLatin1String(value))
                               : QCommandLineOption(QLatin1String(name), QLatin1String(help)));
    };
    option("report", "Report number, 0 to 15.", "n");
    option("from", "First day, YYYY-MM-DD.", "date");
    option("to", "Last day, YYYY-MM-DD.", "date");
    option("order", "Order column (default: the report's).", "column");
    option("dir", "asc or desc (default: the report's).", "direction");
    option("format", "csv or pdf.", "format");
    option("output", "File to write.", "file");
    option("user", "Supervisor (default: the one remembered in config.ini).", "name");
    option("password-file", "File whose first line is the supervisor's password (default: the remembered one).",
           "file");
    parser.addHelpOption();
    try {
        if (!parser.parse(arguments))
            throw ExportError(parser.errorText(), usageError);
        if (parser.isSet(QStringLiteral("help"))) {
            std::fputs(parser.helpText().toUtf8().constData(), stdout);
            return 0;
        }
        if (!parser.positionalArguments().isEmpty())
            throw ExportError(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()),
                              usageError);
        bool ok = false;
        const int report = parser.value(QStringLiteral("report")).toInt(&ok);
        // The report number must parse as an integer below ReportCatalog::ReportCount; otherwise
        // it is a usage error.
        if (!ok || report < 0 || report >= ReportCatalog::ReportCount)
            throw ExportError(QStringLiteral("--report needs a number from 0 to 15, not \"%1\"")
                                  .arg(parser.value(QStringLiteral("report"))),
                              usageError);
        const QDate first = dateArgument(parser, QStringLiteral("from"));
        const QDate last = dateArgument(parser, QStringLiteral("to"));
        if (first > last)
            throw ExportError(QStringLiteral("--from %1 is later than --to %2").arg(first.toString(Qt::ISODate),
                                                                                  last.toString(Qt::ISODate)),
                              usageError);
        const QString format = parser.value(QStringLiteral("format")).trimmed().toLower();
        // "time" and "sql" are measurement aids for bench/reports.sh.
        const bool aid = format == QLatin1String("time") || format == QLatin1String("sql");
        // "time" and "sql" are the measurement formats; they write only to stdout, so --output is
        // not required for them.
        if (format != QLatin1String("csv") && format != QLatin1String("pdf") && !aid)
            throw ExportError(QStringLiteral("--format needs csv or pdf, not \"%1\"").arg(parser.value(QStringLiteral("format"))),
                              usageError);
        const QString output = parser.value(QStringLiteral("output"));
        if (output.isEmpty() && !aid)
            throw ExportError(QStringLiteral("--output needs a file name"), usageError);
        const ReportCatalog::Report &r = ReportCatalog::report(report);
        const QString order = parser.isSet(QStringLiteral("order")) ? parser.value(QStringLiteral("order")).trimmed()
                                                                    : r.defaultOrder;
        // Both an explicit --order and the report's default are checked, and the error message
        // lists the accepted columns.
        if (!ReportStatements::isOrderColumn(report, order))
            throw ExportError(QStringLiteral("--order: report %1 has no column \"%2\" (one of %3)")
                                  .arg(report)
                                  .arg(order, ReportStatements::orderColumns(report).join(QStringLiteral(", "))),
                              usageError);
        QString direction = r.defaultDirection;
        if (parser.isSet(QStringLiteral("dir"))) {
            const QString dir = parser.value(QStringLiteral("dir")).trimmed().toLower();
            if (dir != QLatin1String("asc") && dir != QLatin1String("desc"))
                throw ExportError(QStringLiteral("--dir needs asc or desc, not \"%1\"").arg(parser.value(QStringLiteral("dir"))),
                                  usageError);
            // Stored with a leading space to fit ReportStatements::build; for example, "desc"
            // becomes " DESC". Without --dir, the report's own default direction is used.
            direction = QLatin1Char(' ') + dir.toUpper();
        }
#ifndef PALVORIN_HAVE_REPORT_PREVIEW
        if (format == QLatin1String("pdf"))
            throw ExportError(QStringLiteral("PDF export is not part of this build"), usageError);
#endif

        // The supervisor and the password.
        const IniDocument ini = ProgramSettings().read();
        QString user = parser.value(QStringLiteral("user"));
        if (user.isEmpty()) {
            // The remembered supervisors are the keys of the OPERATOR section. One is used only
            // when it is unambiguous, meaning exactly one is remembered.
            const QStringList remembered = ini.keys(QStringLiteral("OPERATOR"));
            if (remembered.size() != 1)
                throw ExportError(QStringLiteral("--user is needed (config.ini remembers %1 supervisors)").arg(remembered.size()),
                                  usageError);
            user = remembered.first();
        }
        QString password;
        if (parser.isSet(QStringLiteral("password-file"))) {
            QFile file(parser.value(QStringLiteral("password-file")));
            if (!file.open(QIODevice::ReadOnly))
                throw ExportError(QStringLiteral("cannot read the password file %1: %2").arg(file.fileName(), file.errorString()),
                                  usageError);
            // Only the first line of the file is used. Trailing CR and LF are removed, so
            // "secret\r\n" gives "secret"; spaces and tabs are kept.
            password = QString::fromUtf8(file.readLine(4096));
            while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
                password.chop(1);
        } else {
            password = RememberedConnection::password(ini, QStringLiteral("OPERATOR_PWD"), user);
        }

        DbConnection connection;
        connection.setParams(rememberedConnection());
        connection.setCreateIfMissing(false);
        DbQuery login(connection);
        // The user and password are bound as parameters. No matching row is a login failure, and a
        // row whose ACCESOINF is false is refused with the same exit code 3.
        login.setSql(QStringLiteral("SELECT * FROM OPERADORES WHERE NOMBRE = :nombre AND PASS = :pass"));
        login.setParam(QStringLiteral("nombre"), user);
        login.setParam(QStringLiteral("pass"), password);
        login.open();
        if (login.recordCount() == 0)
            throw ExportError(QStringLiteral("invalid user name or password for \"%1\"").arg(user), loginError);
        if (!login.asBoolean(QStringLiteral("ACCESOINF")))
            throw ExportError(QStringLiteral("%1 is not allowed to use the reports (ACCESOINF)").arg(user), loginError);
        login.close();

        // The clauses stay empty unless the report has a filter kind, in which case FilterStore
        // builds them from the same connection.
        ReportRun::Request request{report, first, last, order, direction, {}};
        if (r.filterKind != ReportCatalog::NoFilterKind)
            request.clauses = FilterStore(connection).buildClauses(r.filterKind);
        ReportRun run(connection);
        const ReportTexts texts = ReportTexts::load();
        if (format == QLatin1String("sql")) {
            const SqlDialect &dialect = connection.dialect();
            // Each bound value is inlined as a quoted literal, with dates written as ISO text. On
            // PostgreSQL a ::date cast is added so the printed statement compares dates the way
            // the bound version does.
            const auto literal = [&](const QVariant &v) {
                const QString text = SqlDialect::quoteLiteral(v.toDate().isValid() ? v.toDate().toString(Qt::ISODate)
                                                                                   : v.toString());
                return connection.params().backend == DbBackend::PostgreSQL ? text + QStringLiteral("::date") : text;
            };
            QString sql = ReportStatements::build(report, dialect, order, direction, request.clauses);
            // :p1 and :p2 are replaced by the periodStart and periodEnd values of the first and
            // last day, matching the parameters ReportStatements expects.
            sql.replace(QStringLiteral(":p1"), literal(dialect.periodStart(first)));
            sql.replace(QStringLiteral(":p2"), literal(dialect.periodEnd(last)));
            std::fputs((sql + QStringLiteral(";\n")).toUtf8().constData(), stdout);
            return 0;
        }
        // first_ms covers the first 200-row slice plus the text of the first 40 screen rows;
        // cellText is called only to be timed. all_ms adds reading every remaining row and
        // updating the model.
        if (format == QLatin1String("time")) {
            QElapsedTimer clock;
            clock.start();
            run.start(request);
            run.fetch(200);
            ReportModel screen;
            screen.present(report, run.rows(), texts);
            for (int row = 0; row < qMin(screen.rowCount(), 40); ++row)
                for (int c = 0; c < screen.columnCount(); ++c)
                    screen.cellText(row, c);
            const double firstMs = double(clock.nsecsElapsed()) / 1e6;
            run.fetchAll();
            screen.rowsGrew();
            const double allMs = double(clock.nsecsElapsed()) / 1e6;
            std::fputs(QStringLiteral("first_ms=%1 all_ms=%2 rows=%3\n")
                           .arg(firstMs, 0, 'f', 1)
                           .arg(allMs, 0, 'f', 1)
                           .arg(run.statementRowCount())
                           .toUtf8()
                           .constData(),
                       stdout);
            return 0;
        }
        run.start(request);
        // CSV and PDF both need every row, so the statement is read to its end before anything is
        // written.
        run.fetchAll();
        if (format == QLatin1String("csv")) {
            ReportModel model;
            model.present(report, run.rows(), texts);
            ReportCsv::write(model, output);
        } else {
#ifdef PALVORIN_HAVE_REPORT_PREVIEW
            // A report without its own titleKey uses its key as the title text.
            const QString titleKey = r.titleKey.isEmpty() ? r.key : r.titleKey;
            const ReportHeader header =
                ReportHeader::forRun(texts.text(titleKey), first, last, user, connection.params().serverText(),
                                     connection.params().databaseText(), texts.language());
            exportPdf(output, r.templateFile, ReportGridData(report, run.rows(), texts), header);
#endif
        }
        return 0;
    } catch (const ExportError &e) {
        printError(QString::fromUtf8(e.what()));
        return e.code();
    } catch (const std::exception &e) {
        printError(QString::fromUtf8(e.what()));
        return 1;
    }
}
