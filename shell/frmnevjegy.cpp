/*
 * Builds the about box: a sunken panel with the current year and month, the painted icon beside
 * four fixed lines of text, and a default OK button, all placed in one grid. The grid's fixed size
 * constraint sizes the dialog to its contents and keeps it there. OK accepts, and the header's
 * reject override makes Escape accept too, so both close with the same result.
 */
#include "shell/frmnevjegy.h"

#include "platform/clock.h"
#include "shell/logo.h"
#include "widgets/focusedcaption.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmNevjegy::TfrmNevjegy(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmNevjegy"));
    setWindowTitle(QStringLiteral("Névjegy"));

    // The text is computed once, when the box is built; a box left open past a month's end keeps
    // the old month.
    PanelYearMonth = new QLabel(yearMonthText(), this);
    PanelYearMonth->setObjectName(QStringLiteral("PanelYearMonth"));
    PanelYearMonth->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelYearMonth->setAlignment(Qt::AlignCenter);
    PanelYearMonth->setMinimumHeight(24);

    auto *Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(korvelIcon());
    Image1->setFixedSize(32, 32);

    const QString lines[] = {
        QStringLiteral("Korvel 1.0 raktárnyilvántartó program"),
        QStringLiteral("Készítette: Korvel Szoftver Kft."),
        QStringLiteral("Telefon: +36 1 555 0100"),
        QStringLiteral("E-mail: info@korvel.hu"),
    };
    auto *text = new QVBoxLayout;
    for (const QString &line : lines)
        text->addWidget(new QLabel(line, this));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    KeepRoomForFocusedCaption(OKButton);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);   // Escape rejects: also closes

    auto *grid = new QGridLayout(this);
    grid->addWidget(PanelYearMonth, 0, 0, 1, 2);
    grid->addWidget(Image1, 1, 0, Qt::AlignTop);
    grid->addLayout(text, 1, 1);
    grid->addWidget(OKButton, 2, 0, 1, 2, Qt::AlignHCenter);
    // layout() is the grid installed on the dialog above; SetFixedSize pins the dialog to the
    // layout's size hint, so it cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QString TfrmNevjegy::yearMonthText()
{
    // The date comes from appclock and the month name from applocale's locale, not from the system
    // clock or locale.
    const QDate today = appclock::today();
    return QString::number(today.year()) + QStringLiteral(". ")
        + applocale::locale().monthName(today.month(), QLocale::LongFormat);
}
