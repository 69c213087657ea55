/*
 * Implements the encrypt and decrypt subcommands over EncryptText and DecryptText. Each one builds
 * its own parser, prints the result as one stdout line and returns 0. encrypt reads its text from
 * standard input when none is given. decrypt requires exactly one argument and turns a CipherError
 * into a ToolError.
 */
#include "CipherCommands.h"
#include "CommandLine.h"
#include "SecretInput.h"
#include "ToolError.h"

#include "db/PasswordCipher.h"

#include <QCommandLineParser>

namespace {

// Parses "<command> TEXT"; an empty optional means help was printed.
bool textArgument(const QStringList &arguments, const QString &command, const QString &description,
                  QString &text)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addPositionalArgument(QStringLiteral("text"),
                                 QStringLiteral("The text (put \"--\" before a text that begins with "
                                                "\"-\")."));
    // False means --help was printed and text is left unchanged; any count of positionals other
    // than one throws a usage error.
    if (!CommandLine::parse(parser, arguments, command))
        return false;
    text = CommandLine::singlePositional(parser, QStringLiteral("TEXT"));
    return true;
}

} // namespace

int CipherCommands::encrypt(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Enciphers a password as config.ini keeps it and prints the result. Without TEXT the "
                       "password is read from standard input (typed without echo on a terminal), so that it "
                       "shows neither in the process list nor in the shell history."));
    parser.addPositionalArgument(QStringLiteral("text"),
                                 QStringLiteral("The password (put \"--\" before one that begins with \"-\")."),
                                 QStringLiteral("[text]"));
    if (!CommandLine::parse(parser, arguments, QStringLiteral("encrypt")))
        return 0;
    const QStringList values = parser.positionalArguments();
    // Zero positionals mean stdin and more than one is a usage error, so exactly one text is ever
    // enciphered.
    if (values.size() > 1)
        throw ToolError(QStringLiteral("expected at most one TEXT (see --help)"), ToolError::Kind::Usage);
    // Reading from stdin keeps the password out of the process list and the shell history.
    const QString text = values.isEmpty() ? SecretInput::readLine(QStringLiteral("Password: ")) : values.first();
    CommandLine::out(EncryptText(text));
    return 0;
}

int CipherCommands::decrypt(const QStringList &arguments)
{
    QString text;
    if (!textArgument(arguments, QStringLiteral("decrypt"),
                      QStringLiteral("Deciphers a password kept in config.ini and prints it."), text))
        return 0;
    // A CipherError from a malformed or undecipherable text is rethrown as a ToolError that
    // carries its message.
    try {
        CommandLine::out(DecryptText(text));
    } catch (const CipherError &e) {
        throw ToolError(QString::fromUtf8(e.what()));
    }
    return 0;
}
