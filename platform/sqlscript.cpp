/*
 * Splits isql-style scripts into statements and runs them one at a time on a connection.
 * splitStatements scans character by character: it copies quoted texts whole, drops comments and
 * cuts at the current terminator. run skips session commands and checks for a stop before each
 * statement. On a server error it adds the statement's opening text, which serverLines later
 * separates out again.
 */
#include "platform/sqlscript.h"

#include "platform/latin2.h"

#include <ibase.h>

#include <QFile>
#include <QRegularExpression>

namespace sqlscript {

QStringList splitStatements(const QString &script)
{
    QStringList out;
    QString terminator = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (qsizetype i = 0; i < n;) {
        const QChar c = script.at(i);
        // A doubled quote inside a quoted text belongs to the text: in 'it''s' the scan steps over
        // the pair and stops at the last quote. An unclosed quote takes the rest of the script.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n && !(script.at(j) == c && !(j + 1 < n && script.at(j + 1) == c)))
                j += (script.at(j) == c) ? 2 : 1;
            current += script.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            // The newline that ends a line comment is kept, so the words on either side stay
            // apart.
            qsizetype j = script.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j;
        } else if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            qsizetype j = script.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if (script.mid(i, terminator.size()) == terminator) {
            const QString stmt = current.trimmed();
            current.clear();
            i += terminator.size();
            // "SET TERM ^" ends with the old terminator and changes it, and is not returned as a
            // statement. "SET TERM ; ^" then restores ";".
            const auto m = setTerm.match(stmt);
            if (m.hasMatch())
                terminator = m.captured(1);
            else if (!stmt.isEmpty())
                out << stmt;
        } else {
            current += c;
            ++i;
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

namespace {
// Between a server's text and the statement that failed.
const QString kStatementApart = QStringLiteral("\n--- ");
} // namespace

void run(db::Connection &connection, const QString &script, const StopCheck &stopRequested)
{
    static const QRegularExpression skip(
        QStringLiteral("^(SET\\s+SQL\\s+DIALECT|SET\\s+NAMES|SET\\s+AUTODDL|COMMIT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString &stmt : splitStatements(script)) {
        if (skip.match(stmt).hasMatch())
            continue;
        // The check comes after skipped statements, so a stop is noticed only before a statement
        // that would actually run.
        if (stopRequested && stopRequested())
            throw db::Error(QStringLiteral("A parancsfájl futását leállították."), 0, long(isc_cancelled));
        try {
            connection.executeImmediate(stmt);
        } catch (const db::Error &e) {
            if (e.cancelled())   // the statement was sound: its text tells nothing
                throw db::Error(e.message(), e.sqlCode(), long(isc_cancelled));
            // Only the first 200 characters of the statement follow the separator.
            throw db::Error(e.message() + kStatementApart + stmt.left(200), e.sqlCode(), e.gdsCode());
        }
    }
}

void runFile(db::Connection &connection, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("A fájl nem nyitható meg: %1").arg(path));
    run(connection, latin2::decode(f.readAll()));
}

QString serverLines(const db::Error &e)
{
    if (e.gdsCode() == 0)
        return QString();
    // With no separator, left(-1) keeps the whole message as the server's text.
    const qsizetype apart = e.message().indexOf(kStatementApart);
    QString lines;
    const QString server = e.message().left(apart).simplified();
    if (!server.isEmpty())
        lines += QStringLiteral("\nA kiszolgáló üzenete: ") + server;
    if (apart >= 0)
        lines += QStringLiteral("\nA hibás utasítás: ") + e.message().mid(apart + kStatementApart.size()).simplified();
    return lines;
}

} // namespace sqlscript
