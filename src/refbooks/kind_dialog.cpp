/*
 * Edits one book of kinds, income or expense, through a single name field. The titles and captions
 * are chosen by the book. The flow runs check, then askBeforeWrite, then write. For an existing
 * kind whose name changed, askBeforeWrite counts the entries and plans under the old name and asks
 * whether to rename them too. The answer waits in m_renameUses until write passes it to the store.
 */
#include "refbooks/kind_dialog.h"

#include "controls/text_line.h"
#include "file/error.h"
#include "frame/action_runner.h"
#include "frame/frame.h"
#include "frame/prompter.h"

#include <QGridLayout>
#include <QLabel>
#include <algorithm>

namespace vx::refbooks {

namespace {

// One visible column. The chooser label's object name differs from the currency dialog's.
BookDialog::Texts textsFor(store::KindBook kinds)
{
    const bool income = kinds == store::KindBook::Income;
    return {income ? QStringLiteral("Виды прихода") : QStringLiteral("Виды расхода"),
            QStringLiteral("Label5"),
            income ? QStringLiteral("Добавить вид прихода") : QStringLiteral("Добавить вид расхода"),
            income ? QStringLiteral("Изменить вид прихода") : QStringLiteral("Изменить вид расхода"),
            {QStringLiteral("Вид")},
            {343}, // 5150 twips
            125};  // 1875 twips
}

// "в 1 записи", "в 2 записях"; "1 запланированной", "5 запланированных".
QString countIn(qint64 n, const char* one, const char* many)
{
    // Example: 1, 21 and 101 take the singular form. 11, 111, 0, 2 and 5 take the plural form.
    const bool single = n % 10 == 1 && n % 100 != 11;
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(single ? one : many);
}
} // namespace

QString KindDialog::renameQuestion(const store::KindUses& uses)
{
    // Example: 3 entries and no plans give "Переименовать вид и в 3 записях?". 1 entry and 5 plans
    // give "... в 1 записи (и 5 запланированных)?".
    QString text = QStringLiteral("Переименовать вид и в ") + countIn(uses.entries, "записи", "записях");
    // The plans part appears only when some plans use the kind.
    if (uses.plans > 0)
        text += QStringLiteral(" (и ") + countIn(uses.plans, "запланированной", "запланированных") +
                QLatin1Char(')');
    return text + QLatin1Char('?');
}

KindDialog::KindDialog(frame::Frame& frame, store::KindBook kinds, QWidget* parent)
    : BookDialog(frame, kinds == store::KindBook::Income ? Book::IncomeKinds : Book::ExpenseKinds, textsFor(kinds),
                 parent),
      m_kinds(kinds)
{
    QWidget* panel = editorPanel();
    auto* caption = new QLabel(
        kinds == store::KindBook::Income ? QStringLiteral("Вид прихода:") : QStringLiteral("Вид расхода:"), panel);
    caption->setObjectName(QStringLiteral("Label2"));
    m_name = new controls::TextLine(panel);
    m_name->setObjectName(QStringLiteral("TextLine1"));
    // Typing limit; fillEditor may raise it for a longer stored name.
    m_name->setMaxLength(store::kKindMaxLength);
    fieldGrid()->addWidget(caption, 0, 0);
    fieldGrid()->addWidget(m_name, 0, 1);
    // Called last, once the name field exists, since it sets the tab order and fills the grid.
    load();
}

std::vector<BookRow> KindDialog::readRows(store::Database& db)
{
    // Kept in grid order so fillEditor can index it by grid row.
    m_rows = store::listKinds(db, m_kinds);
    std::vector<BookRow> rows;
    rows.reserve(m_rows.size());
    for (const store::Kind& k : m_rows)
        rows.push_back({k.id, {k.name}});
    return rows;
}

QWidget* KindDialog::fillEditor(int row)
{
    const QString name = row < 0 ? QString() : m_rows.at(size_t(row)).name;
    // A longer kind typed in an entry editor is shown and saved whole; only typing is held to 25.
    m_name->setMaxLength(std::max(store::kKindMaxLength, int(name.size())));
    m_name->setText(name);
    return m_name;
}

std::optional<BookDialog::Refusal> KindDialog::check(store::Database&, qint64)
{
    // Only the book and the typed name are judged; the database and the editing ID are not
    // consulted.
    const auto problem = store::kindProblem(m_kinds, m_name->text());
    if (!problem)
        return std::nullopt;
    return Refusal{store::kAttentionTitle, *problem, m_name};
}

bool KindDialog::askBeforeWrite(store::Database& db, qint64 editingId)
{
    // The entries hold a copy of the kind: a renamed kind would otherwise leave them under a name
    // the book no longer has.
    m_renameUses = false;
    // A new kind has no entries under it yet, so nothing is asked.
    if (editingId == 0)
        return true;
    std::optional<QString> old;
    store::KindUses uses;
    // The reads run through the frame's action runner. When it reports failure, false keeps the
    // editor open and nothing is written.
    if (!frame().actions().run(nullptr, [&] {
            old = store::kindName(db, m_kinds, editingId);
            // Uses are counted only when the name really changes. An unchanged name leaves uses as
            // default-constructed.
            if (old && *old != m_name->text())
                uses = store::kindUses(db, m_kinds, *old);
        }))
        return false;
    if (uses.any())
        m_renameUses = frame().prompter().question(QStringLiteral("Подтверждение"), renameQuestion(uses));
    return true;
}

qint64 KindDialog::write(store::Database& db, qint64 editingId)
{
    if (editingId == 0)
        return store::createKind(db, m_kinds, m_name->text());
    // m_renameUses was set by askBeforeWrite in the same save.
    store::changeKind(db, m_kinds, editingId, m_name->text(), m_renameUses);
    return editingId;
}

void KindDialog::deleteRow(store::Database& db, qint64 id)
{
    // No checkDeletable override here, so the base's empty default lets every kind reach the
    // deletion question.
    store::deleteKind(db, m_kinds, id);
}

} // namespace vx::refbooks
