#include "widgets/fieldlimit.h"

#include "platform/dialogservice.h"
#include "platform/latin2.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <QValidator>

#include <algorithm>
#include <memory>

namespace {

// Set on a field whose text is kept in capitals.
const char *const kCapitals = "korvelCapitals";

// Shows the warning once the edit's own signal has returned: a modal box opened
// inside the edit's input handling would run an event loop under it. Several
// refused keystrokes before it is shown give one box.
class DeferredWarning {
public:
    void post(QObject *context, const QString &problem)
    {
        if (*m_pending)
            return;
        *m_pending = true;
        QTimer::singleShot(0, context, [pending = m_pending, problem] {
            *pending = false;
            dialogs::MessageRequest request;
            request.caption = QStringLiteral("Figyelem");
            request.text = problem;
            request.icon = dialogs::Icon::Warning;
            dialogs::service().message(request);
        });
    }

private:
    std::shared_ptr<bool> m_pending = std::make_shared<bool>(false);
};

// Keeps a multi-line text within its column: an edit that breaks the rule is
// taken back whole.
class MemoLimit final : public QObject {
public:
    MemoLimit(QPlainTextEdit *memo, int length, QString label)
        : QObject(memo), memo_(memo), length_(length), label_(std::move(label)), accepted_(memo->toPlainText())
    {
        connect(memo, &QPlainTextEdit::textChanged, this, &MemoLimit::check);
    }

private:
    void check()
    {
        const QString text = memo_->toPlainText();
        const QString problem = ColumnTextProblem(text, length_, label_);
        if (problem.isEmpty()) {
            accepted_ = text;
            return;
        }
        // Where the edit began: the typed or pasted text ends at the cursor.
        const int added = int(text.length() - accepted_.length());
        const int position = std::clamp(int(memo_->textCursor().position()) - std::max(added, 0), 0,
                                        int(accepted_.length()));
        {
            const QSignalBlocker blocker(memo_);
            memo_->setPlainText(accepted_);
            QTextCursor cursor = memo_->textCursor();
            cursor.setPosition(position);
            memo_->setTextCursor(cursor);
        }
        warning_.post(this, problem);
    }

    QPlainTextEdit *memo_;
    int length_;
    QString label_;
    QString accepted_;
    DeferredWarning warning_;
};

// Refuses what cannot be stored and tells why once the edit's own signal has
// returned.
class ColumnValidator final : public QValidator {
public:
    ColumnValidator(QObject *parent, int length, QString label)
        : QValidator(parent), length_(length), label_(std::move(label))
    {
    }

    State validate(QString &input, int &) const override
    {
        const auto *edit = qobject_cast<const QWidget *>(parent());
        const bool capitals = edit && edit->property(kCapitals).toBool();
        const QString problem = ColumnTextProblem(capitals ? input.toUpper() : input, length_, label_);
        if (problem.isEmpty())
            return Acceptable;
        warning_.post(const_cast<ColumnValidator *>(this), problem);
        return Invalid;
    }

private:
    int length_;
    QString label_;
    mutable DeferredWarning warning_;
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

void MeasureInCapitals(QLineEdit *edit)
{
    edit->setProperty(kCapitals, true);
}

QString ToCapitals(const QString &text, int &cursor)
{
    cursor = int(text.left(std::clamp(cursor, 0, int(text.size()))).toUpper().size());
    return text.toUpper();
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

void LimitToColumn(QPlainTextEdit *memo, int columnLength, const QString &label)
{
    new MemoLimit(memo, columnLength, label);
}
