#include "widgets/fieldlimit.h"

#include "platform/dialogservice.h"
#include "platform/latin2.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QValidator>

namespace {

// Refuses what cannot be stored and tells why once the edit's own signal has
// returned: a modal box opened inside the edit's input handling would run an
// event loop under it.
class ColumnValidator final : public QValidator {
public:
    ColumnValidator(QObject *parent, int length, QString label)
        : QValidator(parent), length_(length), label_(std::move(label))
    {
    }

    State validate(QString &input, int &) const override
    {
        const QString problem = ColumnTextProblem(input, length_, label_);
        if (problem.isEmpty())
            return Acceptable;
        warnLater(problem);
        return Invalid;
    }

private:
    void warnLater(const QString &problem) const
    {
        if (pending_)
            return;
        pending_ = true;
        QPointer<ColumnValidator> self(const_cast<ColumnValidator *>(this));
        QTimer::singleShot(0, parent(), [self, problem] {
            if (!self)
                return;
            self->pending_ = false;
            dialogs::MessageRequest request;
            request.caption = QStringLiteral("Figyelem");
            request.text = problem;
            request.icon = dialogs::Icon::Warning;
            dialogs::service().message(request);
        });
    }

    int length_;
    QString label_;
    mutable bool pending_ = false;
};

} // namespace

QString ColumnTextProblem(const QString &text, int columnLength, const QString &label)
{
    if (const auto bad = latin2::firstUnencodable(text))
        return QStringLiteral("A(z) „%1” mező olyan karaktert tartalmaz, amely nem tárolható: „%2”.")
            .arg(label, QString(*bad));
    if (columnLength > 0 && text.size() > columnLength)
        return QStringLiteral("A(z) „%1” mező legfeljebb %2 karakter hosszú lehet (a szöveg %3 karakteres).")
            .arg(label)
            .arg(columnLength)
            .arg(text.size());
    return {};
}

void LimitToColumn(QLineEdit *edit, int columnLength, const QString &label)
{
    // No maxLength: QLineEdit would cut a longer paste without a word.
    edit->setValidator(new ColumnValidator(edit, columnLength, label));
}

void LimitToColumn(QComboBox *editableCombo, int columnLength, const QString &label)
{
    if (QLineEdit *edit = editableCombo->lineEdit())
        LimitToColumn(edit, columnLength, label);
}
