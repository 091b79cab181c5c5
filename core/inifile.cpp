/*
 * Keeps an INI file as a vector of raw byte lines, so an edit changes only the lines it touches,
 * and runs the program-wide store on top of it. The constructor splits the file at "\n" and keeps
 * any "\r" on each line. locate() finds a section's header, its last non-blank line and a key's
 * line, and every read and write goes through it. Writes edit m_lines in place, toBytes() joins
 * them again, and needsSave() compares the result with the bytes that were read. The global store
 * lives in one static slot that OpenConfig fills, the Config functions use and CloseConfig
 * empties.
 */
#include "core/inifile.h"

#include "core/coreerrors.h"
#include "core/safefile.h"
#include "platform/latin2.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The name of a "[Section]" line, or a null array when the line is none.
QByteArray sectionName(const QByteArray &line)
{
    // The line is trimmed first, so an indented header or one ending in "\r" still counts.
    const QByteArray t = line.trimmed();
    if (t.size() < 2 || !t.startsWith('[') || !t.endsWith(']'))
        return QByteArray();
    // Even "[]" must return a non-null array, because callers take null to mean the line is no
    // header at all.
    QByteArray name = t.mid(1, t.size() - 2).trimmed();
    if (name.isNull())
        name = QByteArray("");
    return name;
}

struct KeyValue {
    QByteArray key;     // trimmed
    QByteArray value;   // unchanged, without the line's carriage return
};

// A "KEY=value" line; comments, blank lines and lines without a key give false.
bool splitKeyValue(const QByteArray &line, KeyValue &kv)
{
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('#'))
        return false;
    // The equals sign is looked for in the untrimmed line, and only the key is trimmed, so " Key =
    // v\r" gives key "Key" and value " v".
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return false;
    kv.key = line.left(eq).trimmed();
    if (kv.key.isEmpty())
        return false;
    kv.value = line.mid(eq + 1);
    if (kv.value.endsWith('\r'))
        kv.value.chop(1);
    return true;
}

QString decodeValue(const QByteArray &bytes)
{
    // A stateless decoder reports invalid UTF-8 through hasError(); the whole value is then
    // decoded again as ISO-8859-2, so the two encodings are never mixed.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return latin2::decode(bytes);
}

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

} // namespace

TIniFile::TIniFile(QString fileName) : m_fileName(std::move(fileName))
{
    QFile file(m_fileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw ECoreError(QStringLiteral("Nem sikerült megnyitni a fájlt: \"%1\". %2").arg(m_fileName, file.errorString()));
    const QByteArray data = file.readAll();
    // m_read keeps the exact bytes for needsSave(). An empty file leaves m_lines empty and
    // m_finalNewline true.
    m_read = data;
    if (data.isEmpty())
        return;
    // Splitting at "\n" leaves the "\r" on each line of a CRLF file: "a\r\nb\r\n" gives "a\r",
    // "b\r" and an empty last piece, which is removed below.
    const QList<QByteArray> lines = data.split('\n');
    m_lines.assign(lines.begin(), lines.end());
    m_finalNewline = data.endsWith('\n');
    if (m_finalNewline)
        m_lines.pop_back();   // the empty piece after the last "\n"
}

TIniFile::Location TIniFile::locate(const QByteArray &section, const QByteArray &key) const
{
    Location loc;
    bool inSection = false;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const QByteArray name = sectionName(m_lines[size_t(i)]);
        if (!name.isNull()) {
            // Once the section is found, the next header ends the scan, so a later section of the
            // same name is never read.
            if (loc.sectionLine >= 0)
                break;   // the first section of that name counts
            inSection = sameName(name, section);
            if (inSection) {
                loc.sectionLine = i;
                loc.lastLine = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        // lastLine starts at the header and skips blank lines, so an insert lands after the
        // section's last entry and before the blank line that separates it from the next section.
        if (!m_lines[size_t(i)].trimmed().isEmpty())
            loc.lastLine = i;
        KeyValue kv;
        // With an empty key, keyLine stays -1, which readSection relies on. The first line with a
        // matching key wins.
        if (loc.keyLine < 0 && !key.isEmpty() && splitKeyValue(m_lines[size_t(i)], kv) && sameName(kv.key, key))
            loc.keyLine = i;
    }
    return loc;
}

QStringList TIniFile::readSection(const QString &section) const
{
    QStringList result;
    const Location loc = locate(section.toUtf8(), QByteArray());
    if (loc.sectionLine < 0)
        return result;
    for (int i = loc.sectionLine + 1; i <= loc.lastLine; ++i) {
        KeyValue kv;
        if (splitKeyValue(m_lines[size_t(i)], kv))
            result << decodeValue(kv.key) + QLatin1Char('=') + decodeValue(kv.value);
    }
    return result;
}

bool TIniFile::valueExists(const QString &section, const QString &key) const
{
    return locate(section.toUtf8(), key.toUtf8()).keyLine >= 0;
}

QString TIniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Location loc = locate(section.toUtf8(), key.toUtf8());
    KeyValue kv;
    // The line is split again because locate keeps only its index.
    if (loc.keyLine < 0 || !splitKeyValue(m_lines[size_t(loc.keyLine)], kv))
        return defaultValue;
    return decodeValue(kv.value);
}

void TIniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A "]" in a section name or a "=" in a key would read back as a different name, and a line
    // break would split the line, so these throw before anything changes.
    if (hasLineBreak(section) || section.contains(QLatin1Char(']')) || section.trimmed().isEmpty())
        throw ECoreError(QStringLiteral("Érvénytelen szakasznév a beállítások között: \"%1\"").arg(section));
    if (hasLineBreak(key) || key.contains(QLatin1Char('=')) || key.trimmed().isEmpty())
        throw ECoreError(QStringLiteral("Érvénytelen kulcsnév a beállítások között: \"%1\"").arg(key));
    if (hasLineBreak(value))
        throw ECoreError(QStringLiteral("A(z) %1 beállítás értéke nem tartalmazhat sortörést.").arg(key));

    const QByteArray sectionBytes = section.toUtf8();
    const QByteArray keyBytes = key.toUtf8();
    const QByteArray valueBytes = value.toUtf8();
    // Added lines follow the first line's ending: if it ends in "\r", each new line gets "\r" too,
    // since toBytes adds only the "\n".
    const bool crlf = !m_lines.empty() && m_lines.front().endsWith('\r');
    const QByteArray eol = crlf ? QByteArray("\r") : QByteArray();

    const Location loc = locate(sectionBytes, keyBytes);
    if (loc.keyLine >= 0) {
        QByteArray &line = m_lines[size_t(loc.keyLine)];
        const bool cr = line.endsWith('\r');
        // Only the text after the first "=" is replaced. The key keeps its case and blanks as
        // written in the file, and the line keeps its own "\r".
        line = line.left(line.indexOf('=') + 1) + valueBytes + (cr ? QByteArray("\r") : QByteArray());
        return;
    }
    const QByteArray newLine = keyBytes + '=' + valueBytes + eol;
    if (loc.sectionLine >= 0) {
        // For example, with lines "[A]", "X=1", "", "[B]" and a new key Y in A, lastLine is 1, so
        // "Y=2" goes in at index 2, ahead of the blank line.
        m_lines.insert(m_lines.begin() + loc.lastLine + 1, newLine);
        return;
    }
    // A missing section goes at the end, after a blank line unless the last line is already blank.
    // eol serves as that blank line, so it too carries "\r" in a CRLF file.
    if (!m_lines.empty() && !m_lines.back().trimmed().isEmpty())
        m_lines.push_back(eol);
    m_lines.push_back('[' + sectionBytes + ']' + eol);
    m_lines.push_back(newLine);
    // This makes sure the appended key line is ended even when the file that was read had no final
    // newline.
    m_finalNewline = true;
}

void TIniFile::writeInteger(const QString &section, const QString &key, qint64 value)
{
    writeString(section, key, QString::number(value));
}

QByteArray TIniFile::toBytes() const
{
    QByteArray out;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (i > 0)
            out += '\n';
        out += m_lines[i];
    }
    if (!m_lines.empty() && m_finalNewline)
        out += '\n';
    return out;
}

bool TIniFile::needsSave() const
{
    // A missing file always needs a save, so closing the store creates the file even when nothing
    // was written.
    return !QFileInfo::exists(m_fileName) || toBytes() != m_read;
}

void TIniFile::save() const
{
    const bool existed = QFileInfo::exists(m_fileName);
    QSaveFile file(m_fileName);
    file.setDirectWriteFallback(true);   // a directory we may not write into
    auto fail = [&]() {
        throw ECoreError(QStringLiteral("Nem sikerült létrehozni a fájlt: \"%1\". %2").arg(m_fileName, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    // The permissions are narrowed before any byte is written. A file that already existed keeps
    // its own.
    if (!existed && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail();
    const QByteArray bytes = toBytes();
    if (file.write(bytes) != bytes.size())
        fail();
    CommitWhole(file);
}

namespace {

// The value of the first "KEY=value" line of that key, or nothing.
std::optional<QString> findConfigListValue(const QStringList &lines, const QString &key)
{
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The text before the "=" is compared untrimmed. Lines from ReadConfigSection already
        // carry trimmed keys.
        if (eq >= 0 && line.left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return std::nullopt;
}

} // namespace

QString ConfigListValue(const QStringList &lines, const QString &key)
{
    return findConfigListValue(lines, key).value_or(QString());
}

bool ConfigListHasKey(const QStringList &lines, const QString &key)
{
    return findConfigListValue(lines, key).has_value();
}

// ---- the program-wide store ----

namespace {

std::unique_ptr<TIniFile> &ConfigIni()
{
    // The slot is empty until OpenConfig runs, and it is empty again after CloseConfig or after an
    // abandoned ConfigSession.
    static std::unique_ptr<TIniFile> store;
    return store;
}

TIniFile &openStore()
{
    if (!ConfigIni())
        throw std::logic_error("A konfigurációs fájl nincs megnyitva.");
    return *ConfigIni();
}

} // namespace

void OpenConfig(const QString &fileName)
{
    // Closing first writes the old store when needed. If that write throws, the new file is not
    // opened and the slot stays empty.
    if (ConfigIni())
        CloseConfig();
    ConfigIni() = std::make_unique<TIniFile>(fileName);
}

void ReadConfigSection(const QString &section, QStringList &lines)
{
    lines = openStore().readSection(section);
}

QString ReadConfigString(const QString &section, const QString &key)
{
    return openStore().readString(section, key);
}

void WriteConfigString(const QString &section, const QString &key, const QString &value)
{
    openStore().writeString(section, key, value);
}

void WriteConfigInteger(const QString &section, const QString &key, qint64 value)
{
    openStore().writeInteger(section, key, value);
}

void CloseConfig()
{
    // Moving the store out first empties the slot before save() can throw, so the store is
    // released either way.
    std::unique_ptr<TIniFile> store = std::move(ConfigIni());
    if (store && store->needsSave())
        store->save();
}

bool ConfigIsOpen()
{
    return ConfigIni() != nullptr;
}

ConfigSession::~ConfigSession()
{
    // If close() was never called, the store is dropped unsaved, so writes made before an
    // exception never reach the file.
    if (m_open)
        ConfigIni().reset();
}

void ConfigSession::close()
{
    // Clearing m_open first keeps the destructor from resetting the slot a second time when
    // CloseConfig throws.
    m_open = false;
    CloseConfig();
}
