// Position codes, stock rounding, the stored picture format and property value
// texts: the parts of the stock core that need no database.

#include "core/keszlet.h"
#include "core/raktarihely.h"
#include "core/torzselem.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "support/recordingdialogs.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Only the id and name vary between cases; the other constructor arguments stay fixed.
std::shared_ptr<TAltKtgh> ktgh(int id, const QString &name)
{
    return std::make_shared<TAltKtgh>(quint8(1), id, name, false);
}

TEST(Position, CodeAndTextFollowTheLayout)
{
    struct Case {
        int id;
        QString sor, oszlop, polc, doboz;
        QString code, text;
    };
    // First case traced: id 12 gives "0012", row "7" gives "0007", empty column gives "0000",
    // shelf "ABCDE" is cut to "ABCD" and box "  B1 " is trimmed to "B1". The second case has an
    // empty box, so its text has no Doboz part. The third shows an id of 10000 kept whole as five
    // digits.
    const Case cases[] = {
        {12, "7", "", "ABCDE", "  B1 ", "001200070000ABCDB1", "Raktár [Sor:0007 Oszlop:0000 Polc:ABCD Doboz:B1]"},
        {1, "12", "A", "12345", "", "00010012000A1234", "Raktár [Sor:0012 Oszlop:000A Polc:1234]"},
        {10000, "1", "1", "1", "x", "10000000100010001x", "Raktár [Sor:0001 Oszlop:0001 Polc:0001 Doboz:x]"},
    };
    for (const Case &c : cases) {
        const TRaktariHely hely(ktgh(c.id, "Raktár"), c.sor, c.oszlop, c.polc, c.doboz);
        EXPECT_EQ(hely.GetCode(), c.code);
        EXPECT_EQ(hely.GetText(), c.text);
    }
}

TEST(Position, CreateFromCodeFindsTheCostCentreOrUsesAPlaceholder)
{
    TAltKtghList list;
    list.AddItem(std::static_pointer_cast<TIntID>(ktgh(3, "Főraktár")));
    const TRaktariHely own(list.FindItem("3"), "1", "2", "3", "A7");
    // Parsing a generated code gives the same code back. Because id 3 is in the list, KtghExternal
    // is set and the text uses the list item's name.
    const TRaktariHely parsed = TRaktariHely::CreateFromCode(own.GetCode(), list);
    EXPECT_EQ(parsed.GetCode(), own.GetCode());
    EXPECT_TRUE(parsed.KtghExternal);
    EXPECT_EQ(parsed.GetText(), QStringLiteral("Főraktár [Sor:0001 Oszlop:0002 Polc:0003 Doboz:A7]"));

    // Id 9 is not in the list, so the code starts with "0000", KtghExternal stays false and the
    // text starts with an empty name.
    const TRaktariHely unknown = TRaktariHely::CreateFromCode("0009000100010001", list);
    EXPECT_FALSE(unknown.KtghExternal);
    EXPECT_TRUE(unknown.GetCode().startsWith("0000"));
    EXPECT_TRUE(unknown.GetText().startsWith(" [Sor:"));

    const TRaktariHely sheet = TRaktariHely::CreateWorkSheet("MLAP", "123");
    // The code is "0000", "MLAP", "0000", "0000", "123". The non-digit row still parses back
    // unchanged, while a non-numeric id part throws (last line).
    EXPECT_EQ(sheet.GetCode(), QStringLiteral("0000MLAP00000000123"));
    EXPECT_EQ(sheet.GetText(), QStringLiteral(" [Sor:MLAP Oszlop:0000 Polc:0000 Doboz:123]"));
    EXPECT_EQ(TRaktariHely::CreateFromCode(sheet.GetCode(), list).GetCode(), sheet.GetCode());

    EXPECT_THROW(TRaktariHely::CreateFromCode("AB12000100010001", list), EConvertError);
}

TEST(StockRounding, HalvesGoToTheEvenNeighbour)
{
    // 0.125 goes down to 0.12 and 0.375 up to 0.38, so each half goes to the even last digit.
    // RoundValue keeps four decimals: 0.03125 gives 0.0312.
    EXPECT_DOUBLE_EQ(RoundQuantity(0.125), 0.12);
    EXPECT_DOUBLE_EQ(RoundQuantity(0.375), 0.38);
    EXPECT_DOUBLE_EQ(RoundQuantity(0.008), 0.01);
    EXPECT_DOUBLE_EQ(RoundQuantity(0.004), 0);
    EXPECT_DOUBLE_EQ(RoundValue(0.03125), 0.0312);
    // In double, 0.7 + 0.2 is slightly below 0.9 and 0.9 - 0.7 - 0.2 is a tiny negative number,
    // yet they give 90 and 0.
    EXPECT_EQ(Hundredths(0.7 + 0.2), 90);
    EXPECT_EQ(Hundredths(0.9 - 0.7 - 0.2), 0);
    // The float 0.1 widened to double is about 0.1000000015; FromSingle returns 0.1 for it, and a
    // double 0.1 also stays 0.1.
    EXPECT_DOUBLE_EQ(FromSingle(double(0.1f)), 0.1);
    EXPECT_DOUBLE_EQ(FromSingle(0.1), 0.1);
}

// The test compares against a second call, so both calls must encode the same bytes.
QByteArray pngBytes()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(Picture, StoredAsAFastestLevelZlibStreamOfTheFileBytes)
{
    TKep kep;
    ASSERT_TRUE(kep.loadFromData(pngBytes()));
    const QByteArray stored = CompressStream(kep.fileBytes());
    ASSERT_GE(stored.size(), 2);
    // 0x78 is the zlib header for deflate with a 32K window; 0x01 marks the fastest compression
    // level with valid check bits.
    EXPECT_EQ(quint8(stored[0]), 0x78);
    EXPECT_EQ(quint8(stored[1]), 0x01);
    EXPECT_EQ(DecompressStream(stored), pngBytes());

    db::Field field("FIMAGE", db::FieldType::Blob, 0);
    field.set(stored);
    TKep loaded;
    TTorzsElem::LoadImage(field, loaded);
    EXPECT_EQ(loaded.image().size(), QSize(3, 2));

    TKep made;
    // A picture set from an image rather than loaded from file bytes gets file bytes with the "BM"
    // bitmap signature.
    made.setImage(kep.image());
    EXPECT_TRUE(made.fileBytes().startsWith("BM"));
}

TEST(Picture, ABrokenStreamIsReportedAndLeavesNoPicture)
{
    DialogRecorder rec;
    QByteArray stored = CompressStream(pngBytes());
    // Chopping six bytes removes the trailing Adler-32 checksum and some deflate data, so
    // decompression cannot succeed.
    stored.chop(6);
    db::Field field("FIMAGE", db::FieldType::Blob, 0);
    field.set(stored);
    TKep kep;
    // A picture is loaded first, so isEmpty below shows that LoadImage cleared an existing
    // picture.
    kep.loadFromData(pngBytes());
    TTorzsElem::LoadImage(field, kep);
    EXPECT_TRUE(kep.isEmpty());
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].caption, QStringLiteral("Figyelem"));

    db::Param param("IMAGE", db::ParamType::Blob);
    // The parameter is given a value first, so isNull shows that saving an empty picture sets it
    // to null.
    param.setAsBlob("x");
    TTorzsElem::SaveImageToParam(param, &kep);
    EXPECT_TRUE(param.isNull());
}

class ValueText : public ::testing::Test {
protected:
    // The Hungarian locale uses a decimal comma. TearDown resets the locale so later tests see the
    // default.
    void SetUp() override { applocale::setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary)); }
    void TearDown() override { applocale::resetLocale(); }

    QString text(quint8 tipus, double dbl, const QString &str = QStringLiteral("x"))
    {
        auto def = std::make_shared<TTulajdonsag>(1, "t", tipus, "", false);
        TTulajdonsagErtek value(0, "ertek", nullptr, def);
        value.StrValue = str;
        value.DblValue = dbl;
        return value.GetValueText();
    }
};

TEST_F(ValueText, ShownByTheValueType)
{
    // Real values show two decimals with a comma; integer values round halves to even (2.5 gives
    // 2, 3.5 gives 4); "#NULL#" text shows as empty. Date values take the fraction as time of day:
    // 0.5 gives 12:00:00, and day 2 is 1 Jan 1900. A zero fraction shows only the date, and a zero
    // day shows only the time.
    EXPECT_EQ(text(ttValosSzam, 3.14159), QStringLiteral("3,14"));
    EXPECT_EQ(text(ttEgeszSzam, 2.5), QStringLiteral("2"));
    EXPECT_EQ(text(ttEgeszSzam, 3.5), QStringLiteral("4"));
    EXPECT_EQ(text(ttSzoveg, 0, "szöveg"), QStringLiteral("szöveg"));
    EXPECT_EQ(text(ttSzoveg, 0, "#NULL#"), QString());
    EXPECT_EQ(text(ttDatumIdo, 0.5), QStringLiteral("12:00:00"));
    const QString jan1 = applocale::locale().toString(QDate(1900, 1, 1), QLocale::ShortFormat);
    EXPECT_EQ(text(ttDatumIdo, 2.25), jan1 + QStringLiteral(" 6:00:00"));
    EXPECT_EQ(text(ttDatumIdo, 2.0), jan1);
}

TEST_F(ValueText, SetValueConvertsOrRefuses)
{
    auto def = std::make_shared<TTulajdonsag>(1, "t", ttValosSzam, "", false);
    TTulajdonsagErtek value(0, "ertek", nullptr, def);
    // The text is parsed with the locale, so "2,5" gives 2.5. Text that is not a number throws for
    // the integer type. ttUres stores "#NULL#", and a date with 6:00 parses back to 2.25.
    value.SetValue("2,5", ttValosSzam);
    EXPECT_DOUBLE_EQ(value.DblValue, 2.5);
    EXPECT_THROW(value.SetValue("abc", ttEgeszSzam), EConvertError);
    value.SetValue("", ttUres);
    EXPECT_EQ(value.StrValue, QStringLiteral("#NULL#"));
    const QString jan1 = applocale::locale().toString(QDate(1900, 1, 1), QLocale::ShortFormat);
    value.SetValue(jan1 + " 6:00", ttDatumIdo);
    EXPECT_DOUBLE_EQ(value.DblValue, 2.25);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
