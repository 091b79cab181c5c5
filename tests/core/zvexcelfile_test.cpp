#include "core/coreerrors.h"
#include "core/stringgrid.h"
#include "core/zvexcelfile.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

const QByteArray kStart = QByteArray::fromHex("090808000000100000000000" "42000200e204");
const QByteArray kEnd = QByteArray::fromHex("0a000000");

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
    TStringGrid grid(2, 3);
    grid.setCell(0, 0, QStringLiteral("a"));
    grid.setCell(1, 2, QStringLiteral("ő"));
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

    longText.setCell(0, 0, QString(65527, QLatin1Char('y')));   // the longest text that fits
    const QByteArray longest = written([&](TZVExcelFile &f) {
        f.Grid = &longText;
        f.ExportGrid(0, 0);
    });
    EXPECT_EQ(longest.size(), 22 + 12 + 65527);
}

TEST_F(ZVExcelFileTest, CannotCreateFile)
{
    EXPECT_THROW(TZVExcelFile(dir.filePath(QStringLiteral("nincs/ilyen/out.xls"))), ECoreError);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
