/*
 * Lists the themes of one directory and installs a chosen theme's style sheet for the whole
 * application. The constructor fixes the name list once, so themes added later are not seen.
 * styleSheet reads a theme's style.qss and rewrites its relative url() paths against the theme's
 * directory, and selectTheme hands the result to the application.
 */
#include "platform/themes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace themes {

namespace {

const QString kStyleSheetFile = QStringLiteral("style.qss");

// url(button.png) -> url("/abs/Themes/Name/button.png"); absolute paths and
// resource paths stay as they are.
QString absoluteUrls(const QString &sheet, const QString &themeDir)
{
    static const QRegularExpression url(QStringLiteral(R"(url\(\s*["']?([^"')]+?)["']?\s*\))"));
    QString result;
    qsizetype last = 0;
    auto it = url.globalMatch(sheet);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString path = m.captured(1);
        result += sheet.mid(last, m.capturedStart() - last);
        // A path starting with '/' or ':' is copied unchanged. url(img/a.png) in theme directory
        // /t/X becomes url("/t/X/img/a.png").
        if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char(':')))
            result += m.captured(0);
        else
            result += QStringLiteral("url(\"%1\")").arg(QDir(themeDir).absoluteFilePath(path));
        last = m.capturedEnd();
    }
    result += sheet.mid(last);
    return result;
}

} // namespace

DirectoryThemeServices::DirectoryThemeServices(const QString &themesDirectory)
    : m_directory(themesDirectory)
{
    const QDir dir(themesDirectory);
    const QStringList subdirs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : subdirs)
        if (QFile::exists(dir.filePath(name + QLatin1Char('/') + kStyleSheetFile)))
            m_names << name;
}

int DirectoryThemeServices::themeCount() const
{
    return int(m_names.size());
}

QString DirectoryThemeServices::themeName(int index) const
{
    return index >= 0 && index < themeCount() ? m_names.at(index) : QString();
}

QString DirectoryThemeServices::styleSheet(int index) const
{
    if (index < 0 || index >= themeCount())
        return {};
    const QString themeDir = QDir(m_directory).filePath(m_names.at(index));
    QFile file(QDir(themeDir).filePath(kStyleSheetFile));
    // An unreadable sheet gives an empty text, which selectTheme then installs as no style sheet.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return absoluteUrls(QString::fromUtf8(file.readAll()), themeDir);
}

void DirectoryThemeServices::selectTheme(int index)
{
    if (index < 0 || index >= themeCount())
        return;
    m_current = index;
    // The index is recorded even when there is no application object; in that case the sheet is
    // not installed.
    if (qApp)
        qApp->setStyleSheet(styleSheet(index));
}

int DirectoryThemeServices::currentThemeIndex() const
{
    return m_current;
}

QString DirectoryThemeServices::defaultDirectory()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Themes"));
}

ThemeServices &themeServices()
{
    static DirectoryThemeServices services(DirectoryThemeServices::defaultDirectory());
    return services;
}

} // namespace themes
