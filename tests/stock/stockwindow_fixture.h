#pragma once

// The fixture every stock-window test shares: one stock world (a fresh
// database with items, warehouses and lots) per test program, the program-wide
// state a window reads, the Hungarian locale (decimal comma), and empty
// movement and stock tables before each test.

#include "support/stock/engine_support.h"
#include "support/transactioncheck.h"

#include "core/beallitasok.h"
#include "core/datamodule.h"
#include "platform/clock.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

class StockWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_world = std::make_unique<StockWorld>(QStringLiteral("stockwindow"));
        DM = s_world->dm.get();
        CurrentUser = QStringLiteral("tellam");
        CegAdatok.DefRaktar = 1;
        applocale::setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
    }
    static void TearDownTestSuite()
    {
        applocale::resetLocale();
        DM = nullptr;
        s_world.reset();
    }
    void SetUp() override
    {
        w().exec("DELETE FROM TANYAGMOZGAS");
        w().exec("DELETE FROM TKESZLET");
    }
    // After the test's last action nothing is left open on the program's attachment.
    void TearDown() override { ExpectNoTransactionHeld(w().tdb, DM->conDB); }

    static StockWorld &w() { return *s_world; }

    // The window shown and active, kept alive by the test (not deleted on close).
    template <class Window> static std::unique_ptr<Window> openWindow()
    {
        auto window = std::make_unique<Window>(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    static QLineEdit *edit(QWidget *window, const char *name) { return window->findChild<QLineEdit *>(name); }

    // Data rows of a grid, each as its cells joined by "|".
    static QStringList gridRows(QTableWidget *grid)
    {
        QStringList rows;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->columnCount(); ++c)
                cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    static inline std::unique_ptr<StockWorld> s_world;
};
