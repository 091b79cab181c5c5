#pragma once

// Shared helpers of the master-data window tests: a fresh database with the
// data module on it, and a way to act inside a modal editor.

#include "core/datamodule.h"
#include "masterdata/frmeditabstractitem.h"
#include "support/testdb.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class MasterDataWindowsDb : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // After the test's last action nothing is left open on the program's attachment.
    void TearDown() override;

    // A single integer (or text) from a select.
    static int count(const QString &sql);
    static QString text(const QString &sql);
    static void exec(const QString &sql) { DM->conDB.executeImmediate(sql); }

    static std::unique_ptr<TestDatabase> s_db;
    static std::unique_ptr<TDM> s_dm;
};

// The item window's tests: the database above, the C locale and a temporary
// folder of their own as the program's working folder (TempPath).
class ItemWindowDb : public MasterDataWindowsDb {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    static std::unique_ptr<QTemporaryDir> s_temp;
};

// Runs act on the editor window of type E as soon as it is shown modally.
// The call that opens the editor must follow directly.
template <class E> void onEditor(std::function<void(E &)> act)
{
    QTimer::singleShot(0, qApp, [act] {
        auto *editor = qobject_cast<E *>(QApplication::activeModalWidget());
        if (!editor) {
            ADD_FAILURE() << "no modal editor";
            if (auto *any = QApplication::activeModalWidget())
                any->close();
            return;
        }
        act(*editor);
        if (editor->isVisible())   // a test that did not close it: give up with Cancel
            editor->btn_BezarClick();
    });
}
