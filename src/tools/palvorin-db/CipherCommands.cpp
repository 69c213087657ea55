#include "CipherCommands.h"
#include "CommandLine.h"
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
    if (!CommandLine::parse(parser, arguments, command))
        return false;
    text = CommandLine::singlePositional(parser, QStringLiteral("TEXT"));
    return true;
}

} // namespace

int CipherCommands::encrypt(const QStringList &arguments)
{
    QString text;
    if (!textArgument(arguments, QStringLiteral("encrypt"),
                      QStringLiteral("Enciphers a password as config.ini keeps it and prints the result."),
                      text))
        return 0;
    CommandLine::out(EncryptText(text));
    return 0;
}

int CipherCommands::decrypt(const QStringList &arguments)
{
    QString text;
    if (!textArgument(arguments, QStringLiteral("decrypt"),
                      QStringLiteral("Deciphers a password kept in config.ini and prints it."), text))
        return 0;
    try {
        CommandLine::out(DecryptText(text));
    } catch (const CipherError &e) {
        throw ToolError(QString::fromUtf8(e.what()));
    }
    return 0;
}
