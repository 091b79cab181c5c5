#pragma once

// INI files ("[Section]" lines, then "KEY=value" lines) and the program-wide
// configuration store.
//
// TIniFile keeps the file as its lines: keys keep their order, a value is
// taken unchanged from after the equals sign, and lines that are not touched
// (comments, unknown keys, the line endings) are written back byte for byte.
// Section and key names are matched without regard to case. Values are
// written as UTF-8; a value that is not valid UTF-8 is read as ISO-8859-2.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class TIniFile {
public:
    // Reads the file; a missing file gives an empty store. An existing file
    // that cannot be read throws ECoreError.
    explicit TIniFile(QString fileName);

    const QString &fileName() const { return m_fileName; }

    // The section's "KEY=value" lines in file order (empty when the section is missing).
    QStringList readSection(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue = QString()) const;

    // Sets a key, creating its section and the key as needed. A key or value
    // holding a line break (or a key holding "=") throws ECoreError.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, qint64 value);

    // Writes the whole file (atomically). A file that did not exist before is
    // created readable and writable by its owner only. Throws ECoreError.
    void save() const;

    // Whether save() has anything to do: the file is missing, or the lines
    // differ from what was read.
    bool needsSave() const;

    QByteArray toBytes() const;

private:
    struct Location {
        int sectionLine = -1;   // the "[Section]" line, -1 when the section is missing
        int keyLine = -1;       // the key's line, -1 when the key is missing
        int lastLine = -1;      // the last non-blank line of the section
    };
    Location locate(const QByteArray &section, const QByteArray &key) const;

    QString m_fileName;
    std::vector<QByteArray> m_lines;   // without their "\n"
    bool m_finalNewline = true;
    QByteArray m_read;                 // the file's bytes as read
};

// Looks a key up in "KEY=value" lines (as ReadConfigSection fills them),
// without regard to case; the first match counts.
QString ConfigListValue(const QStringList &lines, const QString &key);
bool ConfigListHasKey(const QStringList &lines, const QString &key);

// The program-wide configuration store. Every user opens it, reads and writes,
// and closes it again before anyone else opens it; closing writes the whole
// file back when it is missing or a value changed, so a configuration the user
// may only read serves as long as nothing needs writing. Reading or writing
// while no store is open throws std::logic_error.
void OpenConfig(const QString &fileName);
void ReadConfigSection(const QString &section, QStringList &lines);
QString ReadConfigString(const QString &section, const QString &key);
void WriteConfigString(const QString &section, const QString &key, const QString &value);
void WriteConfigInteger(const QString &section, const QString &key, qint64 value);
void CloseConfig();          // writes the file if needed; the store is released even when writing fails
bool ConfigIsOpen();

// Opens the store for a scope; leaving the scope without close() (by an
// exception) releases the store without writing it.
class ConfigSession {
public:
    explicit ConfigSession(const QString &fileName) { OpenConfig(fileName); }
    ~ConfigSession();
    ConfigSession(const ConfigSession &) = delete;
    ConfigSession &operator=(const ConfigSession &) = delete;
    void close();
private:
    bool m_open = true;
};
