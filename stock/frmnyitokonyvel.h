#pragma once

// TfrmNyitoKonyvel: "Nyitó készlet könyvelése " (menu "Nyitó eredmények
// könyvelése"). Lists the unposted opening lines recorded by "Leltári nyitó
// rögzítése". "Mozgások Lezárása" warns about the first stock row holding a
// quantity that no line covers and then enables "Összes könyvel", which posts
// every listed line, each in a transaction of its own: the line is marked
// posted and its position's stock set to the counted quantity, the difference
// valued at the line's price. A line that cannot be posted is skipped; one
// message at the end says how many were posted and which were not. A double
// click deletes a line still unposted.
//
// The list is a snapshot taken at the last refresh; every activation of the
// window among the others refreshes it (and disables "Összes könyvel").

#include "core/masterdataobjects.h"
#include "widgets/readstate.h"

#include <QString>
#include <QWidget>

#include <vector>

class QPushButton;
class QTableWidget;

class TfrmNyitoKonyvel : public QWidget {
    Q_OBJECT
public:
    explicit TfrmNyitoKonyvel(QWidget *owner);

    // User actions (public so that the main window and tests can drive them).
    void btn_FrissitClick();
    void FormActivate();
    void btn_LezarClick();
    void btn_KonyvelClick();
    void btn_BezarClick();
    void DBGridDblClick();

    // One listed opening line.
    struct Line {
        int azonosito = 0;
        QString raktKod;   // as stored
        QString ktghRe;    // as stored
    };
    const std::vector<Line> &Lines() const { return m_lines; }
    // False while the list is the one before a read that failed.
    bool ListCurrent() const { return m_readState.Current(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Refresh();
    // The list read again after a posting or a deletion, which `saved` tells
    // whether it was saved: a failure of the reading never reports it as not done.
    void RefreshAfter(bool saved);
    void CheckCompleteness();
    void PostAll();
    // Posts one line in a transaction of its own: an empty text, or why the
    // line could not be posted (it is rolled back then). `connectionLost`
    // tells whether the connection went meanwhile.
    QString PostLine(const Line &line, bool &connectionLost);
    void DeleteCurrent();

    TPartnerList FPartnerList;
    TAltKtghList FAltKtghList;
    TCsoportList FCsoportList;
    TTipusList FTipusList;
    TAfaTipusokList FAfaTipusokList;
    TTulajdonsagList FTulajdonsagList;

    QTableWidget *DBGrid;
    QPushButton *btn_Lezar;
    QPushButton *btn_Konyvel;
    QPushButton *btn_Frissit;
    QPushButton *btn_Bezar;

    std::vector<Line> m_lines;
    ReadState m_readState;
    // A line was refused because a place changed meanwhile: the lists are read again after the run.
    bool m_staleLists = false;
    bool m_shown = false;
    bool m_activeChild = false;
};
