#pragma once

// The company data and defaults: the one row of TBEALLIT.
//  - TBeallitasok: the settings object the settings window edits and writes back;
//  - CegAdatok: the program-wide copy filled once at start-up by LoadCegAdatok,
//    read by the stock windows (DefRaktar: the warehouse they start on).

#include <QDateTime>
#include <QString>

namespace db {
class Statement;
}

class TBeallitasok {
public:
    TBeallitasok();   // the defaults a freshly created settings row receives

    QString CegNev;
    QString CegOrszag;
    QString CegIrsz;
    QString CegTelep;
    QString CegUtca;
    QString CegTel;
    QString CegFax;
    QString CegEmail;
    QString CegBankszla;
    QString CegAdoszam;
    qint32 DefRaktar = 0;
    qint32 DefKtgh = 0;
    qint32 DefFizhatarido = 0;
    QString DefFizmod;
    QString DefSzamlamegjegyz;
    QString DefValutaformat;
    double DefArres = 0;
    QString SzlaEmblema;
    qint32 SzlaPeldany = 2;
    // FIDO of the row as loaded (invalid when null); not written: a save
    // writes the time of the save.
    QDateTime Ido;

    // Reads every field from the current row of an open select on TBEALLIT
    // (null texts give empty, null numbers 0).
    void LoadFromDataSet(const db::Statement &DataSet);
    // Sets the parameters of iBeallit or uBeallit; does not execute.
    void SaveToParams(db::Statement &Params, const QString &UserId, const QDateTime &Ido) const;
};

// The settings row as a plain record. DefKtgh is text here (empty when null).
struct RBeallitasok {
    QString CegNev;
    QString CegOrszag;
    QString CegIrsz;
    QString CegTelep;
    QString CegUtca;
    QString CegTel;
    QString CegFax;
    QString CegEmail;
    QString CegBankszla;
    QString CegAdoszam;
    qint32 DefRaktar = 0;
    QString DefKtgh;
    qint32 DefFizhatarido = 0;
    QString DefFizmod;
    QString DefSzamlamegjegyz;
    QString DefValutaformat;
    double DefArres = 0;
    QString SzlaEmblema;
    qint32 SzlaPeldany = 0;
};

extern RBeallitasok CegAdatok;

// Fills CegAdatok from the first row of DM's tBeallit. An empty table leaves it
// as it was; an error is shown in a message box captioned with the application's
// title, and the fields copied so far stay.
void LoadCegAdatok();
