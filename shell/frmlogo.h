#pragma once

// The splash window shown beside the login dialog.

#include <QWidget>

class QLabel;

class TfrmLogo : public QWidget {
    Q_OBJECT
public:
    // programDir: where "Release.txt" is looked for (the program's own directory).
    explicit TfrmLogo(QWidget *owner, const QString &programDir = QString());

    // The trimmed text of "Release.txt" in programDir (the program's directory
    // when empty), or "Korvel 1.0 for Linux"
    // when the file is missing or holds only blanks and line breaks.
    static QString releaseCaption(const QString &programDir);

    QLabel *LabelRelease = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *Image = nullptr;
};
