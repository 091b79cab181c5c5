#include "platform/dbstatementcloser.h"

#include "platform/dbstatement.h"

namespace db {

StatementCloser::~StatementCloser() noexcept(false)
{
    if (std::uncaught_exceptions() == m_errorsInFlight) {
        m_statement.close();
        return;
    }
    try {
        m_statement.close();
    } catch (...) {   // leaving by an error: that error is the one reported
    }
}

} // namespace db
