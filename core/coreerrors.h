#pragma once

// Errors raised by the core objects (id lists, master data, settings). Each
// carries the text that the window catching it shows to the user; what()
// returns the same text in UTF-8.

#include <QString>

#include <stdexcept>

class ECoreError : public std::runtime_error {
public:
    explicit ECoreError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// An index outside a list.
class EListIndexError : public ECoreError {
public:
    using ECoreError::ECoreError;
};

// A value outside its range: "Range check error", a bad XML item index.
class ERangeError : public ECoreError {
public:
    using ECoreError::ECoreError;
};

// "Integer overflow".
class EIntOverflow : public ECoreError {
public:
    using ECoreError::ECoreError;
};

// A text that does not convert to the expected number.
class EConvertError : public ECoreError {
public:
    using ECoreError::ECoreError;
};

// Malformed or unexpected XML.
class EParserError : public ECoreError {
public:
    using ECoreError::ECoreError;
};

// A file that cannot be created, opened, read or written.
class EInOutError : public ECoreError {
public:
    using ECoreError::ECoreError;
};
