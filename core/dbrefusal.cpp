/*
 * Turns a db::Error raised by a master-data write into a Hungarian sentence for the user. Text()
 * picks a builder by the error's Firebird status code. Unique-key refusals are looked up in
 * kUniqueKeys, foreign-key and required-column refusals in kReferences, and lock codes give a
 * retry message. The builders pull the constraint name, table, column and key values out of the
 * server's message text with regular expressions and keyValues(). An unrecognised code, a
 * non-database exception or a lost connection yields an empty string, which UserText() replaces
 * with the error's own text.
 */
#include "core/dbrefusal.h"

#include "platform/database.h"
#include "platform/errordisplay.h"

#include <QRegularExpression>

#include <utility>
#include <vector>

namespace dbrefusal {

namespace {

// Firebird status codes (ibase.h).
constexpr long kDeadlock = 335544336;          // isc_deadlock
constexpr long kLockConflict = 335544345;      // isc_lock_conflict
constexpr long kNotValid = 335544347;          // isc_not_valid: validation error for column
constexpr long kNoDup = 335544349;             // isc_no_dup: duplicate value in a unique index
constexpr long kUpdateConflict = 335544451;    // isc_update_conflict
constexpr long kForeignKey = 335544466;        // isc_foreign_key
constexpr long kLockTimeout = 335544510;       // isc_lock_timeout
constexpr long kUniqueKey = 335544665;         // isc_unique_key_violation

// A unique key: the message and the key field whose value it names.
struct UniqueKey {
    const char *name;
    const char *field;
    const char *message;   // %1: the value
};

// Matched by the constraint or unique index name that the server message quotes. field picks which
// key-value pair fills %1, for example FNEV from ("FNEV" = 'Alfa').
const UniqueKey kUniqueKeys[] = {
    {"PARTNER_NEV", "FNEV", "Már van ilyen nevű partner: %1"},
    {"KOLTSEGHELYEK_NEV", "FNEV", "Már van ilyen nevű költséghely vagy raktár: %1"},
    {"CSOPORTOK_NEV", "FNEV", "Már van ilyen nevű csoport: %1"},
    {"TIPUSOK_NEV", "FNEV", "Ebben a csoportban már van ilyen nevű típus: %1"},
    {"AFATIPUSOK_NEV", "FNEV", "Már van ilyen nevű ÁFA-típus: %1"},
    {"NEV_TULAJDONSAGOK", "FNEV", "Már van ilyen nevű tulajdonság: %1"},
    {"AZONOSITO_USERS", "FUSERID", "Már van ilyen nevű felhasználó: %1"},
    {"TORZS_KOD", "FRAKTKOD", "Már van ilyen raktári kódú törzstétel: %1"},
    {"RAKTGYUJTO_AZONOSITO", "FTETELKOD", "Ez a tétel már szerepel a gyüjtőben: %1"},
    {"FIZMOD_NEV", "FNEV", "Már van ilyen nevű fizetési mód: %1"},
};

// A column that refers to another table's row.
struct Reference {
    const char *table;
    const char *column;
    const char *constraint;   // its foreign key
    const char *label;        // the field as the windows call it
    const char *target;       // what it refers to
    const char *usage;        // what uses the referred row, in an in-use message
};

// Looked up by constraint name for foreign-key refusals and by table and column for
// required-column refusals. label and target go into save messages, and usage into in-use messages
// on delete.
const Reference kReferences[] = {
    {"TTIPUSOK", "FCSOPORT", "TIPUSOK_CSOPORT", "Csoport", "csoport", "csoporttípusok csoportja"},
    {"TTORZS", "FBESZALLITO", "TORZS_BESZALL", "Beszállító", "partner", "törzstételek beszállítója"},
    {"TTORZS", "FGYARTO", "TORZS_GYARTO", "Gyártó", "partner", "törzstételek gyártója"},
    {"TTORZS", "FCSOPTIP", "TORZS_CSOPTIP", "Típus", "csoporttípus", "törzstételek típusa"},
    {"TTORZS", "FAFATIPUS", "TORZS_AFA", "ÁFA", "ÁFA-típus", "törzstételek ÁFA-típusa"},
    {"TTULAJERTEK", "FRAKTKOD", "TULAJERTEK_RAKTKOD", "Raktári kód", "törzstétel", "tulajdonságértékek"},
    {"TTULAJERTEK", "FTULAJDONSAG", "TULAJERTEK_TULAJD", "Tulajdonság", "tulajdonság",
     "törzstételek tulajdonságértékei"},
    {"TANYAGMOZGAS", "FANYAGKOD", "ANYAGMOZGAS_ANYAGKOD", "Raktári kód", "törzstétel", "anyagmozgások"},
    {"TANYAGMOZGAS", "FMOZGASKOD", "ANYAGMOZGAS_MOZGASKOD", "Mozgásnem", "mozgásnem", "anyagmozgások"},
    {"TRAKTGYUJTO", "FGYUJTOKOD", "RAKTGYUJTO_GYUJTOKOD", "Gyüjtőkód", "törzstétel", "gyüjtő tételek"},
    {"TRAKTGYUJTO", "FTETELKOD", "RAKTGYUJTO_TETELKOD", "Tételkód", "törzstétel",
     "gyüjtő tételek összetevői"},
};

const Reference *referenceByConstraint(const QString &constraint)
{
    for (const Reference &r : kReferences)
        if (constraint == QLatin1String(r.constraint))
            return &r;
    return nullptr;
}

// An empty table matches any table, and the first entry in array order with that column wins. An
// empty column matches nothing, since every entry has one.
const Reference *referenceByColumn(const QString &table, const QString &column)
{
    for (const Reference &r : kReferences)
        if (column == QLatin1String(r.column) && (table.isEmpty() || table == QLatin1String(r.table)))
            return &r;
    return nullptr;
}

QString captured(const QString &text, const QString &pattern, int group = 1)
{
    // Builds the pattern on each call; no match gives an empty string.
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(text);
    return m.hasMatch() ? m.captured(group) : QString();
}

// The pairs of the server's "Problematic key value is ("F1" = 'a', "F2" = 3)".
std::vector<std::pair<QString, QString>> keyValues(const QString &message)
{
    std::vector<std::pair<QString, QString>> pairs;
    // Without the prefix no pairs are returned. Example: Problematic key value is ("FNEV" =
    // 'O'Brien', "FID" = 3) gives (FNEV, O'Brien) and (FID, 3).
    const int start = message.indexOf(QLatin1String("Problematic key value is ("));
    if (start < 0)
        return pairs;
    int i = start + int(qstrlen("Problematic key value is ("));
    const int n = int(message.size());
    while (i < n) {
        while (i < n && (message[i] == QLatin1Char(' ') || message[i] == QLatin1Char(',')))
            ++i;
        // A pair must begin with a double-quoted field name; anything else ends the parse with the
        // pairs found so far.
        if (i >= n || message[i] != QLatin1Char('"'))
            break;
        const int nameEnd = message.indexOf(QLatin1Char('"'), i + 1);
        if (nameEnd < 0)
            break;
        const QString name = message.mid(i + 1, nameEnd - i - 1);
        i = message.indexOf(QLatin1Char('='), nameEnd);
        if (i < 0)
            break;
        ++i;
        while (i < n && message[i] == QLatin1Char(' '))
            ++i;
        QString value;
        if (i < n && message[i] == QLatin1Char('\'')) {
            // A text, its quotes not doubled: it ends at the quote that the
            // next pair or the closing parenthesis follows.
            ++i;
            while (i < n) {
                if (message[i] == QLatin1Char('\'')) {
                    // A quote closes the value only when it is followed by , " or by ) at the end
                    // or before a newline, so a lone quote inside the text stays in the value.
                    const QStringView rest = QStringView(message).mid(i + 1);
                    if (rest.startsWith(QLatin1String(", \"")) || rest == QLatin1String(")")
                        || rest.startsWith(QLatin1String(")\n"))) {
                        ++i;
                        break;
                    }
                }
                value += message[i++];
            }
        } else {
            // An unquoted value, such as a number, runs to the next comma or closing parenthesis
            // and loses its surrounding blanks.
            while (i < n && message[i] != QLatin1Char(',') && message[i] != QLatin1Char(')'))
                value += message[i++];
            value = value.trimmed();
        }
        pairs.emplace_back(name, value);
        // A closing parenthesis after the value ends the list; a comma lets the loop read the next
        // pair.
        if (i < n && message[i] == QLatin1Char(')'))
            break;
    }
    return pairs;
}

QString valueOf(const std::vector<std::pair<QString, QString>> &pairs, const QString &field)
{
    for (const auto &[name, value] : pairs)
        if (name == field)
            return value;
    // When no pair carries the field, the first pair's value is used; with no pairs the result is
    // empty.
    return pairs.empty() ? QString() : pairs.front().second;
}

QString named(const QString &subject)
{
    // A blank subject gives the generic "A tétel" instead of a quoted name.
    return subject.trimmed().isEmpty() ? QStringLiteral("A tétel") : QStringLiteral("A(z) \"%1\"").arg(subject);
}

QString inUse(const QString &subject, const QString &usage)
{
    return QStringLiteral("%1 nem törölhető, mert használatban van: %2.").arg(named(subject), usage);
}

QString uniqueText(const QString &message, const QString &subject)
{
    // The "unique index" form is tried when the message has no "constraint" name. An unknown or
    // missing name falls through to the generic message with the first key value, or the subject
    // when there are no pairs.
    QString constraint = captured(message, QStringLiteral("constraint \"([^\"]+)\""));
    if (constraint.isEmpty())
        constraint = captured(message, QStringLiteral("unique index \"([^\"]+)\""));
    const auto pairs = keyValues(message);
    for (const UniqueKey &key : kUniqueKeys)
        if (constraint == QLatin1String(key.name)) {
            QString value = valueOf(pairs, QLatin1String(key.field));
            // An empty key value, as when the message has no key list, is replaced by the subject.
            if (value.isEmpty())
                value = subject;
            return QString::fromUtf8(key.message).arg(value);
        }
    const QString value = pairs.empty() ? subject : pairs.front().second;
    return QStringLiteral("Ez az érték már szerepel az adatbázisban, ezért nem menthető: %1").arg(value);
}

QString foreignKeyText(const QString &message, Action action, const QString &subject, const ShownValues &shown)
{
    const Reference *ref = referenceByConstraint(captured(message, QStringLiteral("constraint \"([^\"]+)\"")));
    // Both a delete and a still-referenced row give the in-use sentence, with the reference's
    // usage or a generic phrase.
    if (message.contains(QLatin1String("references are present")) || action == Action::Delete)
        return inUse(subject, ref ? QString::fromUtf8(ref->usage) : QStringLiteral("más adatok hivatkoznak rá"));
    const auto pairs = keyValues(message);
    QString value = pairs.empty() ? QString() : pairs.front().second;
    // Only the first pair's column is offered to shown, and an empty answer keeps the raw key
    // value.
    if (!pairs.empty() && shown)
        if (const QString chosen = shown(pairs.front().first); !chosen.isEmpty())
            value = chosen;
    if (!ref)
        return QStringLiteral("A mentés nem lehetséges: egy hivatkozott adat már nem létezik (időközben "
                              "törölhették): %1")
            .arg(value);
    return QStringLiteral("A(z) „%1” mezőben megadott %2 már nem létezik (időközben törölhették): %3")
        .arg(QString::fromUtf8(ref->label), QString::fromUtf8(ref->target), value);
}

// "validation error for column "TTORZS"."FAFATIPUS", value "*** null ***"": on a
// delete, a row that still refers to the deleted one (ON DELETE SET NULL would
// empty its required column); on a save, a required field left empty.
QString validationText(const QString &message, Action action, const QString &subject)
{
    // The table part and the quotes are optional, so both "TTORZS"."FAFATIPUS" and a bare
    // FAFATIPUS match. Without a match, table and column stay empty and no reference is found.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("validation error for column (?:\"([^\"]+)\"\\.)?\"?([A-Za-z0-9_$]+)\"?"))
            .match(message);
    const QString table = m.hasMatch() ? m.captured(1) : QString();
    const QString column = m.hasMatch() ? m.captured(2) : QString();
    const Reference *ref = referenceByColumn(table, column);
    if (action == Action::Delete)
        return inUse(subject, ref ? QString::fromUtf8(ref->usage) : QStringLiteral("más adatok hivatkoznak rá"));
    // On a save, a known column is named by its window label; otherwise the generic required-field
    // sentence is given.
    if (ref)
        return QStringLiteral("A(z) „%1” mező nem lehet üres.").arg(QString::fromUtf8(ref->label));
    return QStringLiteral("Egy kötelező mező üresen maradt, ezért nem menthető.");
}

QString lockText(Action action, const QString &subject)
{
    const QString who = subject.trimmed().isEmpty() ? QStringLiteral("Ezt a tételt")
                                                     : QStringLiteral("A(z) \"%1\" tételt").arg(subject);
    // The verb follows the action: törölhető for a delete, menthető for a save.
    return QStringLiteral("%1 éppen más felhasználó módosítja, ezért most nem %2. Próbálja újra később.")
        .arg(who, action == Action::Delete ? QStringLiteral("törölhető") : QStringLiteral("menthető"));
}

} // namespace

QString Text(const std::exception &error, Action action, const QString &subject, const ShownValues &shown)
{
    // Only db::Error carries a status code. Other exceptions and lost connections yield an empty
    // string, so the caller shows their own text.
    const auto *dbError = dynamic_cast<const db::Error *>(&error);
    if (!dbError || dbError->connectionLost())
        return {};
    const QString message = dbError->message();
    switch (dbError->gdsCode()) {
    case kUniqueKey:
    case kNoDup:
        return uniqueText(message, subject);
    case kForeignKey:
        return foreignKeyText(message, action, subject, shown);
    case kNotValid:
        return validationText(message, action, subject);
    default:
        // The four lock codes reach this default branch together with every other code; the other
        // codes give an empty text.
        return IsLockRefusal(error) ? lockText(action, subject) : QString();
    }
}

bool IsLockRefusal(const std::exception &error)
{
    const auto *dbError = dynamic_cast<const db::Error *>(&error);
    if (!dbError || dbError->connectionLost())
        return false;
    // Deadlock, lock conflict, update conflict and lock timeout all count as another transaction
    // holding the row.
    switch (dbError->gdsCode()) {
    case kDeadlock:
    case kLockConflict:
    case kUpdateConflict:
    case kLockTimeout:
        return true;
    default:
        return false;
    }
}

QString InUseText(const QString &subject, const QString &usage)
{
    return inUse(subject, usage);
}

QString UserText(const std::exception &error, Action action, const QString &subject, const ShownValues &shown)
{
    const QString text = Text(error, action, subject, shown);
    // An empty Text() result means no refusal was recognised, and errorText() supplies the message
    // instead.
    return text.isEmpty() ? errorText(error) : text;
}

} // namespace dbrefusal
