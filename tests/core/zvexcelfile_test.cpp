/*
 * Tests the TZVExcelFile writer byte for byte. Each body runs on a fresh writer for one path; once
 * the writer is destroyed, the file's bytes are compared with kStart, the expected cell records
 * and kEnd. The tests also show four more things. A refused write throws ERangeError and adds
 * nothing, and text goes out in code page 1250. A writer ended by an exception or a full disk
 * leaves the former file in place. Where LibreOffice is installed, it reads the letters back.
 */
#include "core/coreerrors.h"
#include "core/stringgrid.h"
#include "core/zvexcelfile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace {

// Every file begins with these 18 bytes and ends with these 4, so a writer given no cells leaves
// 22 bytes.
const QByteArray kStart = QByteArray::fromHex("090808000000100000000000" "42000200e204");
const QByteArray kEnd = QByteArray::fromHex("0a000000");

// Builds the expected text cell record. It holds a two-byte tag and a length of text plus 8. Then
// come row, column, a zero and the text length, each as two bytes with the low byte first, and
// then the raw text. For example, label(0, 0, "") is 12 bytes and label(1, 1, "a") is 13.
QByteArray label(int row, int col, const QByteArray &text)
{
    QByteArray r = QByteArray::fromHex("0402");
    const int len = int(text.size()) + 8;
    r += char(len & 0xFF);
    r += char(len >> 8);
    for (int v : {row, col, 0, int(text.size())}) {
        r += char(v & 0xFF);
        r += char(v >> 8);
    }
    return r + text;
}

class ZVExcelFileTest : public ::testing::Test {
protected:
    QByteArray written(const std::function<void(TZVExcelFile &)> &body)
    {
        {
            TZVExcelFile file(path());
            body(file);
        }
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QString path() const { return dir.filePath(QStringLiteral("out.xls")); }
    QTemporaryDir dir;
};

struct ByteCase {
    const char *name;
    std::function<void(TZVExcelFile &)> body;
    QByteArray cells;
};

TEST_F(ZVExcelFileTest, ByteExactRecords)
{
    // The grid is columns by rows, 2 by 3; exported at 1, 1 its cells come out row by row, empty
    // ones as empty labels, so the cell at column 1, row 2 lands at row 3, column 2.
    TStringGrid grid(2, 3);
    grid.setCell(0, 0, QStringLiteral("a"));
    grid.setCell(1, 2, QStringLiteral("ő"));
    // WriteInteger keeps 5 and -1 in the short integer record but writes 536870912 (2^29) as a
    // full number record, like WriteFloat.
    const std::vector<ByteCase> cases = {
        {"empty file", [](TZVExcelFile &) {}, QByteArray()},
        {"label Név", [](TZVExcelFile &f) { f.WriteString(1, 2, QStringLiteral("Név")); },
         QByteArray::fromHex("04020b000200010000000300" "4ee976")},
        {"rk 5", [](TZVExcelFile &f) { f.WriteInteger(0, 0, 5); },
         QByteArray::fromHex("7e020a000000000000001600" "0000")},
        {"rk -1", [](TZVExcelFile &f) { f.WriteInteger(0, 0, -1); },
         QByteArray::fromHex("7e020a00000000000000feffffff")},
        {"number", [](TZVExcelFile &f) { f.WriteFloat(3, 1, 1.5); },
         QByteArray::fromHex("03020e0001000300000000000000" "0000f83f")},
        {"integer beyond rk range becomes a number", [](TZVExcelFile &f) { f.WriteInteger(0, 0, 536870912); },
         QByteArray::fromHex("03020e00000000000000000000000000c041")},
        {"grid 2x3 at 1,1",
         [&grid](TZVExcelFile &f) {
             f.Grid = &grid;
             f.ExportGrid(1, 1);
         },
         label(1, 1, "a") + label(1, 2, "") + label(2, 1, "") + label(2, 2, "") + label(3, 1, "") + label(3, 2, "\xf5")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(written(c.body).toHex(' '), (kStart + c.cells + kEnd).toHex(' ')) << c.name;
    EXPECT_EQ(written([](TZVExcelFile &) {}).size(), 22);
}

TEST_F(ZVExcelFileTest, NoGridWritesTwentyFiveEmptyCells)
{
    // With no Grid set, 25 empty labels of 12 bytes follow the 18 starting bytes, the first at row
    // 0, column 0.
    const QByteArray bytes = written([](TZVExcelFile &f) { f.ExportGrid(0, 0); });
    EXPECT_EQ(bytes.size(), 22 + 25 * 12);
    EXPECT_EQ(bytes.mid(18, 12), label(0, 0, ""));
}

TEST_F(ZVExcelFileTest, RefusedExportWritesNothingAndFileEnds)
{
    TStringGrid grid(2, 2);
    grid.setCell(1, 1, QStringLiteral("x"));
    TStringGrid longText(1, 1);
    longText.setCell(0, 0, QString(65528, QLatin1Char('y')));
    TStringGrid foreign(1, 1);
    foreign.setCell(0, 0, QStringLiteral("€"));

    // The file holds only the first cell. The first grid's first row would fit, yet none of its
    // cells is written, so a whole grid is checked before any cell goes out.
    const QByteArray bytes = written([&](TZVExcelFile &f) {
        f.WriteString(0, 0, QStringLiteral("fej"));
        f.Grid = &grid;
        EXPECT_THROW(f.ExportGrid(65535, 0), ERangeError);   // the second row would be 65536
        EXPECT_THROW(f.ExportGrid(0, -1), ERangeError);
        f.Grid = &longText;
        EXPECT_THROW(f.ExportGrid(0, 0), ERangeError);
        f.Grid = &foreign;
        EXPECT_THROW(f.ExportGrid(0, 0), ERangeError);
        EXPECT_THROW(f.WriteString(65536, 0, QStringLiteral("x")), ERangeError);
        EXPECT_THROW(f.WriteInteger(0, -1, 1), ERangeError);
    });
    EXPECT_EQ(bytes, kStart + label(0, 0, "fej") + kEnd);

    // The length field is text plus 8 in two bytes, so 65527 characters give the largest length,
    // 65535.
    longText.setCell(0, 0, QString(65527, QLatin1Char('y')));   // the longest text that fits
    const QByteArray longest = written([&](TZVExcelFile &f) {
        f.Grid = &longText;
        f.ExportGrid(0, 0);
    });
    EXPECT_EQ(longest.size(), 22 + 12 + 65527);
}

// Code page 1250 holds every letter of ISO-8859-2; these are the ones whose
// bytes differ between the two.
const std::vector<std::pair<QString, quint8>> kCp1250Letters = {
    {QStringLiteral("Š"), 0x8A}, {QStringLiteral("š"), 0x9A}, {QStringLiteral("Ť"), 0x8D},
    {QStringLiteral("ť"), 0x9D}, {QStringLiteral("Ž"), 0x8E}, {QStringLiteral("ž"), 0x9E},
    {QStringLiteral("Ś"), 0x8C}, {QStringLiteral("ś"), 0x9C}, {QStringLiteral("Ź"), 0x8F},
    {QStringLiteral("ź"), 0x9F}, {QStringLiteral("Ą"), 0xA5}, {QStringLiteral("ą"), 0xB9},
    {QStringLiteral("Ľ"), 0xBC}, {QStringLiteral("ľ"), 0xBE}, {QStringLiteral("ˇ"), 0xA1},
};

TEST_F(ZVExcelFileTest, TextsAreWrittenInCodePage1250)
{
    for (const auto &[letter, byte] : kCp1250Letters) {
        const QByteArray bytes = written([&letter](TZVExcelFile &f) { f.WriteString(0, 0, letter); });
        EXPECT_EQ(bytes, kStart + label(0, 0, QByteArray(1, char(byte))) + kEnd) << letter.toStdString();
    }
    // The Hungarian letters have the same bytes in both sets.
    const QByteArray hungarian =
        written([](TZVExcelFile &f) { f.WriteString(0, 0, QStringLiteral("ÁÉÍÓÖŐÚÜŰáéíóöőúüű")); });
    EXPECT_EQ(hungarian, kStart + label(0, 0, QByteArray::fromHex("c1c9cdd3d6d5dadcdbe1e9edf3f6f5fafcfb")) + kEnd);
    // The control characters 0x80..0x9F have no place in code page 1250.
    const QByteArray refused = written([](TZVExcelFile &f) {
        EXPECT_THROW(f.WriteString(0, 0, QString(QChar(0x85))), ERangeError);
    });
    EXPECT_EQ(refused, kStart + kEnd);
}

// A spreadsheet program reads the letters back (where LibreOffice is installed).
TEST_F(ZVExcelFileTest, LibreOfficeReadsTheLettersBack)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    QString expected;
    written([&expected](TZVExcelFile &f) {
        int row = 0;
        for (const auto &[letter, byte] : kCp1250Letters) {
            f.WriteString(0, row++, QStringLiteral("x") + letter);
            expected += QStringLiteral("x") + letter + QLatin1Char('\n');
        }
        f.WriteString(0, row, QStringLiteral("Šťastný Győző"));
        expected += QStringLiteral("Šťastný Győző\n");
    });
    QProcess lo;
    lo.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    // LibreOffice gets its own profile in the temporary directory and writes out.csv beside the
    // input; each text sits in column 0 of its own row, so each comes back as one line.
    lo.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                       QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                       QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                       dir.path(), path()});
    ASSERT_TRUE(lo.waitForFinished(120000));
    QFile csv(dir.filePath(QStringLiteral("out.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << lo.readAllStandardError().toStdString();
    QString text = QString::fromUtf8(csv.readAll());
    // Carriage returns are dropped so line endings do not matter.
    text.remove(QLatin1Char('\r'));
    EXPECT_EQ(text, expected);
}

// The file takes its name only when complete: a writer left by an error, or
// one whose disk is full, leaves the former file as it was.
TEST_F(ZVExcelFileTest, FormerFileStaysWhenWritingFails)
{
    const QByteArray former = written([](TZVExcelFile &f) { f.WriteString(0, 0, QStringLiteral("régi")); });
    const auto onDisk = [this] {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // The exception leaves the new writer unfinished: the former bytes stay, and only out.xls
    // remains in the directory.
    EXPECT_THROW(
        {
            TZVExcelFile file(path());
            file.WriteString(0, 0, QStringLiteral("új"));
            throw std::runtime_error("megszakítva");
        },
        std::runtime_error);
    EXPECT_EQ(onDisk(), former);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.xls")});

    // A full disk: the process may write no file beyond 4 KB.
    TStringGrid big(10, 200);
    // 2000 cells of 17 bytes each are far past the 4096-byte limit.
    for (int r = 0; r < big.rowCount(); ++r)
        for (int c = 0; c < big.colCount(); ++c)
            big.setCell(c, r, QStringLiteral("cella"));
    // Lowering the size limit and ignoring SIGXFSZ makes a write past it fail with EFBIG instead
    // of ending the process; both are restored after the try block.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        TZVExcelFile file(path());
        file.Grid = &big;
        file.ExportGrid(0, 0);
        // Inside the try, the failure is caught as an ECoreError whose message must hold the
        // system's text for EFBIG.
        file.finish();
    } catch (const ECoreError &e) {
        message = e.message();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(message.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << message.toStdString();
    EXPECT_EQ(onDisk(), former);

    // A complete file replaces the former one.
    EXPECT_NE(written([](TZVExcelFile &f) { f.WriteString(0, 0, QStringLiteral("új")); }), former);
}

TEST_F(ZVExcelFileTest, CannotCreateFile)
{
    // A path in a directory that does not exist makes the constructor throw.
    EXPECT_THROW(TZVExcelFile(dir.filePath(QStringLiteral("nincs/ilyen/out.xls"))), ECoreError);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
