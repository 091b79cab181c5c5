#pragma once

// The about box ("Névjegy"), opened modally from the main menu.

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmNevjegy : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNevjegy(QWidget *owner);

    // Today's year, ". " and the month's full name, e.g. "2024. március".
    static QString yearMonthText();

    // Escape, like the OK button, closes the box with the result OK.
    void reject() override { accept(); }

    QLabel *PanelYearMonth = nullptr;
    QPushButton *OKButton = nullptr;
};
