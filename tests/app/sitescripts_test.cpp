// The set-up scripts never put a password into the argument list of a
// command: the process list shows every argument to every user for the whole
// run (sudo and env keep theirs while the command runs). A password travels
// in the environment (an assignment before the command, or export), on
// standard input or in a file.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// What hands a password to a command as an argument, on one command line.
const QList<QRegularExpression> &passwordArguments()
{
    static const QList<QRegularExpression> all = {
        // an assignment given to env or sudo as an argument
        QRegularExpression(QStringLiteral(R"((^|[\s;|&(])(env|sudo|\$SUDO|runuser)\s[^;|&]*\b\w*PASSWORD\w*=)")),
        // the password options of the Firebird tools
        QRegularExpression(QStringLiteral(
            R"(\b(isql-fb|isql|gsec|gbak|gfix|gstat|nbackup|fbsvcmgr)\s[^;|&]*(\s-(pas?s?w?o?r?d?|pw|p)\s|\spassword\s))")),
        // a long password option of our own tools (files are fine)
        QRegularExpression(QStringLiteral(R"(\s--password(\s|=))")),
    };
    return all;
}

// The script's command lines: continued lines joined, comment lines left out.
QStringList commandLines(const QString &script)
{
    QStringList lines;
    QString pending;
    for (const QString &raw : script.split(QLatin1Char('\n'))) {
        if (pending.isEmpty() && raw.trimmed().startsWith(QLatin1Char('#')))
            continue;
        if (raw.endsWith(QLatin1Char('\\'))) {
            pending += raw.chopped(1) + QLatin1Char(' ');
            continue;
        }
        lines << pending + raw;
        pending.clear();
    }
    if (!pending.isEmpty())
        lines << pending;
    return lines;
}

QStringList passwordArgumentsIn(const QString &script)
{
    QStringList found;
    for (const QString &line : commandLines(script))
        for (const QRegularExpression &re : passwordArguments())
            if (re.match(line).hasMatch()) {
                found << line.trimmed();
                break;
            }
    return found;
}

// The rule itself, on lines that do and do not hand a password over.
TEST(SiteScripts, PasswordArgumentsAreRecognised)
{
    const struct {
        const char *line;
        bool argument;
    } cases[] = {
        {R"x($SUDO env ISC_USER=SYSDBA ISC_PASSWORD="$($SUDO head -n 1 /etc/korvel/sysdba-password)" isql-fb -q <<SQL)x",
         true},
        {R"x(sudo env KORVEL_TEST_PASSWORD="$p" ctest)x", true},
        {R"x(env -u DISPLAY HOME="$h" KORVEL_ADMIN_PASSWORD=demo scripts/demo.sh)x", true},
        {R"x(isql-fb -user SYSDBA -password "$p" localhost:/x.fdb)x", true},
        {R"x(isql-fb -q -u SYSDBA -p "$p")x", true},
        {R"x(gbak -b -user SYSDBA -pas "$p" a b)x", true},
        {R"x(fbsvcmgr localhost:service_mgr user SYSDBA password "$p" action_db_stats)x", true},
        {R"x(korvel-mkdb DB --password "$p")x", true},
        {R"x(ISC_USER=SYSDBA ISC_PASSWORD="$p" gsec -display KORVEL)x", false},
        {R"x(KORVEL_ADMIN_PASSWORD=demo env -u DISPLAY HOME="$h" scripts/demo.sh)x", false},
        {R"x(export ISC_USER="$login" ISC_PASSWORD="$password")x", false},
        {R"x(build/scripts/korvel-mkdb DB --user SYSDBA --password-file /etc/korvel/sysdba-password)x", false},
        {R"x($SUDO bash -c "$sysdba_shell" sysdba_isql "$@")x", false},
        {R"x(printf '%s\nquit\n' "$gsec_command" | ISC_USER=SYSDBA ISC_PASSWORD="$p" gsec >/dev/null)x", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(!passwordArgumentsIn(QString::fromUtf8(c.line)).isEmpty(), c.argument) << c.line;
    // A continued line is one command.
    EXPECT_FALSE(passwordArgumentsIn(QStringLiteral("$SUDO env ISC_USER=SYSDBA \\\n    ISC_PASSWORD=\"$x\" isql-fb"))
                     .isEmpty());
}

TEST(SiteScripts, NoPasswordIsACommandArgument)
{
    const QDir scripts(qEnvironmentVariable("KORVEL_SOURCE_DIR") + QStringLiteral("/scripts"));
    const QStringList names = scripts.entryList({QStringLiteral("*.sh")}, QDir::Files);
    for (const char *needed : {"setup-site.sh", "site-check.sh", "demo.sh", "test.sh"})
        EXPECT_TRUE(names.contains(QLatin1String(needed))) << needed;
    for (const QString &name : names) {
        QFile f(scripts.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QStringList found = passwordArgumentsIn(QString::fromUtf8(f.readAll()));
        EXPECT_TRUE(found.isEmpty()) << name.toStdString() << ":\n" << found.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
