/*
 * Builds and drives the appearance menu. build adds one checkable item per own style, then either
 * the system default item or one item per installed theme, all in one exclusive action group so
 * that only one stays checked. Each item carries its appearance value. Triggering an item runs
 * choose under runGuarded, which stores the value as the tag, applies it, emits appearanceChanged
 * and checks the item. applyStored only records and applies the value; it does not touch the menu.
 */
#include "shell/appearancemenu.h"

#include "platform/errordisplay.h"
#include "platform/styles.h"
#include "platform/themes.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

namespace {
// Theme j carries the value FirstTheme + j, so themes follow straight after the system default
// value.
constexpr int FirstTheme = appstyles::SystemDefault + 1;

bool isStyle(int value)
{
    return value >= 0 && value <= appstyles::SystemDefault;
}
}

AppearanceMenu::AppearanceMenu(QMenu *menu, themes::ThemeServices &themes, QObject *parent)
    : QObject(parent), m_menu(menu), m_themes(themes), m_group(new QActionGroup(this))
{
    m_group->setExclusive(true);
}

void AppearanceMenu::applyStored(int value)
{
    m_tag = value;
    if (isStyle(value) || isInstalledTheme(value))
        applyValue(value);
}

void AppearanceMenu::build()
{
    const int style = appstyles::current();
    for (int i = 0; i < appstyles::OwnStyleCount; ++i)
        addItem(i, appstyles::caption(i), style == i);

    const int count = m_themes.themeCount();
    if (count <= 0) {
        // With no themes installed, the system default gets an item of its own in place of the
        // theme items.
        addItem(appstyles::SystemDefault, QStringLiteral("Alapértelmezett"), style == appstyles::SystemDefault);
        return;
    }
    const int currentTheme = m_themes.currentThemeIndex();
    for (int j = 0; j < count; ++j)
        addItem(FirstTheme + j, m_themes.themeName(j), style == appstyles::SystemDefault && currentTheme == j);
}

QAction *AppearanceMenu::addItem(int value, const QString &caption, bool marked)
{
    auto *action = new QAction(caption, m_group);
    action->setData(value);
    action->setCheckable(true);
    action->setChecked(marked);
    m_menu->addAction(action);
    connect(action, &QAction::triggered, this, [this, value] { runGuarded([&] { choose(value); }); });
    return action;
}

bool AppearanceMenu::isInstalledTheme(int value) const
{
    // Turns the value into a theme index; with three themes, FirstTheme + 2 is index 2 and counts,
    // FirstTheme + 3 does not, and any style value gives a negative index.
    return value - FirstTheme >= 0 && value - FirstTheme < m_themes.themeCount();
}

// A style value is applied as it is; anything else sets the system default
// style and selects the theme it names, if that theme is installed.
void AppearanceMenu::applyValue(int value)
{
    if (isStyle(value)) {
        appstyles::apply(value);
        return;
    }
    appstyles::apply(appstyles::SystemDefault);
    if (isInstalledTheme(value))
        m_themes.selectTheme(value - FirstTheme);
}

void AppearanceMenu::choose(int value)
{
    m_tag = value;
    applyValue(value);
    emit appearanceChanged();
    // Checks the item even when choose is called directly rather than from a click, so the menu
    // matches the tag.
    if (QAction *chosen = item(value))
        chosen->setChecked(true);
    QCoreApplication::processEvents();
}

QAction *AppearanceMenu::item(int value) const
{
    for (QAction *action : m_group->actions())
        if (action->data().toInt() == value)
            return action;
    return nullptr;
}
