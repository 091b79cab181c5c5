// Every file the program writes replaces the former one only when written
// whole. The new files here are far smaller than the write buffer, so a full
// disk or a file-size limit refuses them only at the last flush; the former
// file must stay byte for byte and the message must give the system's reason.

#include "core/coreerrors.h"
#include "core/inifile.h"
#include "core/safefile.h"
#include "core/stringgrid.h"
#include "core/zvexcelfile.h"
#include "support/fulldisk.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Pairs a name, used in the generated test names, with a function that writes fresh content to the
// given path through one of the program's writers; a failed write is expected to arrive as
// ECoreError, which the attempt below catches.
struct Writer {
    const char *name;
    std::function<void(const QString &path)> write;   // a new content of about 2 KB
};

// Built once on first use and shared by the fixture and the name generator, so index i from the
// parameter Range always picks the same writer; each entry adds two cases to every test, one for
// each Failure.
const std::vector<Writer> &writers()
{
    static const std::vector<Writer> all = {
        {"statement file", [](const QString &path) { WriteFileWhole(path, QByteArray(2000, 's')); }},
        {"written in pieces",
         [](const QString &path) {
             TSafeFile file(path);
             // Twenty pieces of 100 bytes make 2000 bytes, so no single piece passes the 1024-byte
             // limit used below, only the whole content does.
             for (int i = 0; i < 20; ++i)
                 file.write(QByteArray(100, char('a' + i)));
             file.commit();
         }},
        {"spreadsheet",
         [](const QString &path) {
             TStringGrid grid(4, 20);
             for (int r = 0; r < grid.rowCount(); ++r)
                 for (int c = 0; c < grid.colCount(); ++c)
                     grid.setCell(c, r, QStringLiteral("cella ő%1").arg(r));
             TZVExcelFile excel(path);
             excel.Grid = &grid;
             excel.ExportGrid(1, 1);
             excel.finish();
         }},
        {"configuration",
         [](const QString &path) {
             TIniFile ini(path);
             ini.writeString(QStringLiteral("Defaults"), QStringLiteral("FONTNAME"), QString(2000, QLatin1Char('f')));
             ini.save();
         }},
    };
    return all;
}

enum class Failure { FullFileSystem, FileSizeLimit };

const QByteArray kFormer = "[Defaults]\nFONTNAME=Sans\n";

class FullDiskTest : public ::testing::TestWithParam<std::tuple<Failure, int>> {
protected:
    // The second tuple element is the index into writers(), the first is the Failure kind.
    const Writer &writer() const { return writers()[size_t(std::get<1>(GetParam()))]; }
};

TEST_P(FullDiskTest, FormerFileStaysAndTheReasonIsShown)
{
    const Failure failure = std::get<0>(GetParam());
    FullFileSystem disk;
    QTemporaryDir plainDir;
    QString dir;
    // disk is built in both branches but used only for the full file system; when it cannot be
    // mounted the case is skipped with the reason whyNot gives, while the file-size case runs in
    // an ordinary temporary directory.
    if (failure == Failure::FullFileSystem) {
        if (!disk.mounted())
            GTEST_SKIP() << disk.whyNot().toStdString();
        dir = disk.path();
    } else {
        dir = plainDir.path();
    }
    const QString path = QDir(dir).filePath(QStringLiteral("old.dat"));
    {
        // The former file is written before the disk is filled or the limit is set, since either
        // would refuse this write too; the block closes it before the attempt.
        QFile former(path);
        ASSERT_TRUE(former.open(QIODevice::WriteOnly));
        ASSERT_EQ(former.write(kFormer), kFormer.size());
    }

    QString message;
    int expected = 0;
    // message stays empty unless the writer throws ECoreError, so a write that goes through fails
    // both contains checks below; any other exception leaves the lambda and fails the test.
    const auto attempt = [&] {
        try {
            writer().write(path);
        } catch (const ECoreError &e) {
            message = e.message();
        }
    };
    if (failure == Failure::FullFileSystem) {
        ASSERT_TRUE(disk.fill());
        expected = ENOSPC;
        attempt();
    } else {
        expected = EFBIG;
        // The 1024-byte limit is below the roughly 2000 bytes each writer produces; the object is
        // scoped to this branch, so it is gone before the checks below read the directory.
        FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.ok());
        attempt();
    }

    EXPECT_TRUE(message.contains(SystemReason(expected))) << message.toStdString();
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    EXPECT_EQ(FileBytes(path), std::optional<QByteArray>(kFormer));
    // Hidden files are listed too, so a dot-named temporary left behind would show; the entry
    // named filler is removed from the list before comparing.
    QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral("filler"));
    EXPECT_EQ(left, QStringList{QStringLiteral("old.dat")}) << "no temporary file stays behind";
}

// Once there is room again, the same write replaces the former file.
TEST_P(FullDiskTest, WithRoomTheFileIsReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.dat"));
    {
        QFile former(path);
        ASSERT_TRUE(former.open(QIODevice::WriteOnly));
        former.write(kFormer);
    }
    writer().write(path);
    const auto bytes = FileBytes(path);
    ASSERT_TRUE(bytes);
    // Over 1024 bytes means the FileSizeLimit case really exceeds its limit; under 16 KB keeps the
    // content within the write buffer, as the file's header comment requires.
    EXPECT_GT(bytes->size(), 1024);
    EXPECT_LT(bytes->size(), 16 * 1024) << "the case must stay below the write buffer";
}

INSTANTIATE_TEST_SUITE_P(Writers, FullDiskTest,
                         ::testing::Combine(::testing::Values(Failure::FullFileSystem, Failure::FileSizeLimit),
                                            ::testing::Range(0, int(writers().size()))),
                         [](const auto &info) {
                             // The name is the failure kind plus the writer's name with every
                             // non-alphanumeric character turned into an underscore, because gtest
                             // accepts only letters, digits and underscores: "written in pieces"
                             // with a full file system gives FullFileSystem_written_in_pieces.
                             std::string name = std::get<0>(info.param) == Failure::FullFileSystem ? "FullFileSystem_"
                                                                                                    : "FileSizeLimit_";
                             for (const char *c = writers()[size_t(std::get<1>(info.param))].name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // As in the program: Qt's own texts in Hungarian, so a message that
    // quoted Qt's "Unknown error" would show "Ismeretlen hiba" here too.
    QTranslator qtTranslator;
    // If the Hungarian Qt translation cannot be loaded, the translator is not installed and the
    // tests still run with Qt's untranslated texts.
    if (qtTranslator.load(QLocale(QLocale::Hungarian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
