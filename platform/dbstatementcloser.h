#pragma once

#include <exception>

namespace db {

class Statement;

// Closes a select when the scope that opened it is left, on every path, so
// that no read keeps its transaction open after the function that made it.
// Left by an error, a failure of the close itself is dropped: the first error
// is the one to report.
class StatementCloser {
public:
    explicit StatementCloser(Statement &statement) : m_statement(statement) {}
    ~StatementCloser() noexcept(false);
    StatementCloser(const StatementCloser &) = delete;
    StatementCloser &operator=(const StatementCloser &) = delete;

private:
    Statement &m_statement;
    int m_errorsInFlight = std::uncaught_exceptions();
};

} // namespace db
