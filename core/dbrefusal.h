#pragma once

// The server's refusals of a master-data write in the user's words.
//
// The server says "violation of PRIMARY or UNIQUE KEY constraint "PARTNER_NEV"
// ..." or, for a delete that its ON DELETE SET NULL rules would turn into an
// empty required column, "validation error for column "TTORZS"."FAFATIPUS"
// ...". These are turned into Hungarian sentences that name the field and the
// value ("Már van ilyen nevű partner: Kovács Kft."), or what still uses the
// row ("A(z) "27%" nem törölhető, mert használatban van: törzstételek
// ÁFA-típusa."). A row that another user holds past the lock timeout is told
// the same way. Every other error keeps its own text.

#include <QString>

#include <exception>
#include <functional>

namespace dbrefusal {

enum class Action { Save, Delete };

// The Hungarian text of a unique-key, foreign-key, required-column or lock
// refusal; empty when the error is none of these. subject: the name of what
// was being saved or deleted (for the messages that name it).
// shown: for a reference that no longer exists, the value the user chose for
// the referring column (e.g. "FAFATIPUS" → "27%"), named instead of its key.
using ShownValues = std::function<QString(const QString &column)>;
QString Text(const std::exception &error, Action action, const QString &subject = {},
             const ShownValues &shown = {});

// Whether the error is a row that another user's transaction held (past the
// lock timeout, or changed under a waiting write).
bool IsLockRefusal(const std::exception &error);

// Text(), or the error's own text when it is none of those refusals.
QString UserText(const std::exception &error, Action action, const QString &subject = {},
                 const ShownValues &shown = {});

// A delete refused because something still uses what was to be deleted:
// "A(z) "subject" nem törölhető, mert használatban van: usage."
QString InUseText(const QString &subject, const QString &usage);

} // namespace dbrefusal
