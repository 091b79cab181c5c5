#pragma once

// The "Felület" menu: the six own widget styles, then either the system
// default style ("Alapértelmezett") or one item per installed theme.
// Appearance values (stored as SKIN): 0..5 own styles, 6 the system default,
// 7 + j theme j.

#include <QObject>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace themes { class ThemeServices; }

class AppearanceMenu : public QObject {
    Q_OBJECT
public:
    AppearanceMenu(QMenu *menu, themes::ThemeServices &themes, QObject *parent = nullptr);

    // The value written back as SKIN (the menu's Tag).
    int tag() const { return m_tag; }

    // The stored value at start: kept as the tag; applied when it names a
    // style or an installed theme, otherwise nothing is applied.
    void applyStored(int value);

    // Makes the menu's items and marks the current appearance.
    void build();

    // SkinMenuClick: an item was chosen.
    void choose(int value);

    // The item carrying `value`, or nullptr.
    QAction *item(int value) const;

signals:
    void appearanceChanged();

private:
    QAction *addItem(int value, const QString &caption, bool marked);
    bool isInstalledTheme(int value) const;
    void applyValue(int value);

    QMenu *m_menu;
    themes::ThemeServices &m_themes;
    QActionGroup *m_group;
    int m_tag = 0;
};
