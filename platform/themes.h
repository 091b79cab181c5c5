#pragma once

// Theme services: bitmap themes drawn through Qt style sheets.
//
// The themes live in the directory "Themes" beside the program, one
// subdirectory per theme holding its style sheet "style.qss" and the bitmaps
// it refers to (url() paths relative to the theme's directory). A theme's
// name is the name of its subdirectory; themes are numbered from 0 in name
// order. The main window relies only on the count, the names, selection and
// the current index, so tests can replace the service.

#include <QString>
#include <QStringList>

namespace themes {

class ThemeServices {
public:
    virtual ~ThemeServices() = default;
    virtual int themeCount() const = 0;
    virtual QString themeName(int index) const = 0;   // empty for an index out of range
    virtual void selectTheme(int index) = 0;          // an index out of range changes nothing
    virtual int currentThemeIndex() const = 0;        // -1 while no theme is selected
};

// The themes of one directory; selecting one installs its style sheet as the
// application's style sheet, which restyles every shown window.
class DirectoryThemeServices : public ThemeServices {
public:
    explicit DirectoryThemeServices(const QString &themesDirectory);

    int themeCount() const override;
    QString themeName(int index) const override;
    void selectTheme(int index) override;
    int currentThemeIndex() const override;

    // The style sheet of theme `index`, its url() paths made absolute.
    QString styleSheet(int index) const;

    // "Themes" beside the program file.
    static QString defaultDirectory();

private:
    QString m_directory;
    QStringList m_names;
    int m_current = -1;
};

// The program's theme service, made on first use over defaultDirectory().
ThemeServices &themeServices();

} // namespace themes
