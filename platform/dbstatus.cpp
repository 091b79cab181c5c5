#include "platform/dbstatus.h"

#include "platform/latin2.h"

#include <QStringDecoder>

#include <cstring>

namespace db::status {

namespace {

// One part of an engine text: the engine's own words and the database's
// texts are ISO-8859-2, while what the operating system adds (its reason for
// a failed file operation, a file name) comes in the system's encoding, UTF-8.
// A part that is valid UTF-8 is read as such, any other as ISO-8859-2 (a
// Hungarian word in ISO-8859-2 is practically never valid UTF-8).
QString decodeEnginePart(const char *bytes, int length)
{
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i)
        ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(QByteArrayView(bytes, length));
        if (!utf8.hasError())
            return text;
    }
    return latin2::decode(bytes, length);
}

} // namespace

// The engine's message, one line per part, each part decoded on its own.
QString statusText(const ISC_STATUS *status)
{
    QString text;
    const ISC_STATUS *pv = status;
    char buf[1024];
    while (fb_interpret(buf, sizeof buf, &pv)) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += decodeEnginePart(buf, int(std::strlen(buf)));
    }
    return text;
}

// Whether one of the codes appears anywhere in the status vector:
// (isc_arg_gds code | isc_arg_* value)... isc_arg_end.
bool hasCode(const ISC_STATUS *status, std::initializer_list<ISC_STATUS> codes)
{
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = p[0];
        if (kind == isc_arg_gds)
            for (const ISC_STATUS code : codes)
                if (p[1] == code)
                    return true;
        p += kind == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

// The text arguments of the status vector (constraint and table names, ...).
QStringList statusNames(const ISC_STATUS *status)
{
    QStringList names;
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = p[0];
        if (kind == isc_arg_string) {
            const char *text = reinterpret_cast<const char *>(p[1]);
            if (text)
                names << decodeEnginePart(text, int(std::strlen(text)));
        } else if (kind == isc_arg_cstring) {
            const char *text = reinterpret_cast<const char *>(p[2]);
            if (text)
                names << decodeEnginePart(text, int(p[1]));
        }
        p += kind == isc_arg_cstring ? 3 : 2;
    }
    return names;
}

int systemErrorOf(const ISC_STATUS *status)
{
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = p[0];
        if (kind == isc_arg_unix)
            return int(p[1]);
        p += kind == isc_arg_cstring ? 3 : 2;
    }
    return 0;
}

void throwStatus(const ISC_STATUS *status)
{
    throw errorFromStatus(status);
}

// Whether the status says the attachment is gone: the network or the server
// went away, or the attachment was shut down or killed.
bool isConnectionLoss(const ISC_STATUS *status)
{
    return hasCode(status, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_conn_lost,
                            isc_lost_db_connection, isc_att_shutdown, isc_shutdown, isc_bad_db_handle});
}

const QString kConnectionLost = QStringLiteral(
    "Megszakadt a kapcsolat az adatbázissal (a kiszolgáló vagy a hálózat nem érhető el). A művelet nem történt "
    "meg, semmi sem került félig az adatbázisba. A következő művelet újra kapcsolódik.");

// The same when the work that went with the connection was a read of its own.
const QString kConnectionLostReading = QStringLiteral(
    "Megszakadt a kapcsolat az adatbázissal (a kiszolgáló vagy a hálózat nem érhető el): az adatokat nem sikerült "
    "beolvasni. Ez semmit sem változtatott az adatbázisban. A következő művelet újra kapcsolódik.");

// The connection went while the server was committing: it may have committed.
const QString kCommitOutcomeUnknown = QStringLiteral(
    "Megszakadt a kapcsolat az adatbázissal (a kiszolgáló vagy a hálózat nem érhető el) a művelet véglegesítése "
    "közben. Nem tudható, hogy a művelet bekerült-e az adatbázisba: mielőtt megismételné, ellenőrizze, hogy "
    "megtörtént-e! A következő művelet újra kapcsolódik.");

// Attaching again failed (the server is still down): our words first, the
// server's own text at most as a second, labelled line.
QString reconnectFailedText(const Error &e)
{
    QString text = QStringLiteral("Az adatbázis-kapcsolat nem állt helyre, próbálja újra később.");
    if (e.gdsCode() == 0 || e.gdsCode() == long(isc_already_opened))
        return text + QLatin1Char('\n') + e.message();   // already ours
    QString server = e.message().simplified();
    if (!server.isEmpty())
        text += QStringLiteral("\nA kiszolgáló üzenete: ") + server;
    return text;
}

void check(const ISC_STATUS *status)
{
    if (failed(status))
        throwStatus(status);
}

void throwNotConnected()
{
    throw Error(QStringLiteral("Nincs kapcsolat az adatbázissal."));
}

// The work on the connection was ended (Connection::stopWork).
void throwStopped()
{
    throw Error(QStringLiteral("A műveletet a program leállítása megszakította."), 0, long(isc_cancelled));
}

} // namespace db::status
