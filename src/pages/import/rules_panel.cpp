/*
 * Shows the import's "описание содержит → вид" rules in a read-only three-column table, above a
 * row of fields that adds or removes one rule. m_rules is the only record of the rules: fill
 * rebuilds the table from it, and each add or remove then saves it to the settings and emits
 * rulesChanged for whoever proposes kinds.
 */
#include "pages/import/rules_panel.h"

#include "frame/frame.h"
#include "frame/prompter.h"
#include "frame/settings.h"
#include "pages/import/import_settings.h"
#include "store/kinds.h"
#include "store/limits.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vx::pages {

using namespace import_settings;

namespace {
const QString kIncome = QStringLiteral("Приход");
const QString kExpense = QStringLiteral("Расход");
} // namespace

RulesPanel::RulesPanel(frame::Frame& frame, QWidget* parent)
    : QGroupBox(QStringLiteral("Правила: описание содержит → вид"), parent), m_frame(frame)
{
    auto* rules = new QVBoxLayout(this);
    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(QStringLiteral("rulesTable"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Тип"), QStringLiteral("Описание содержит"), QStringLiteral("Вид")});
    // Cells cannot be edited, so the table changes only through add and remove.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->setColumnWidth(2, 200);
    m_table->setMaximumHeight(120);
    rules->addWidget(m_table);
    auto* ruleRow = new QHBoxLayout;
    m_side = new QComboBox(this);
    m_side->setObjectName(QStringLiteral("ruleSideCombo"));
    // Expense sits at index 0 and income at index 1; add relies on index 1 meaning income.
    m_side->addItems({kExpense, kIncome});
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("ruleTextEdit"));
    m_text->setPlaceholderText(QStringLiteral("описание содержит"));
    m_kind = new QLineEdit(this);
    m_kind->setObjectName(QStringLiteral("ruleKindEdit"));
    m_kind->setPlaceholderText(QStringLiteral("вид"));
    // The kind's length is capped at the same limit the grid applies to typed kinds.
    m_kind->setMaxLength(store::kKindMaxLength);
    auto* addButton = new QPushButton(QStringLiteral("Добавить"), this);
    addButton->setObjectName(QStringLiteral("addRuleButton"));
    auto* removeButton = new QPushButton(QStringLiteral("Удалить"), this);
    removeButton->setObjectName(QStringLiteral("removeRuleButton"));
    ruleRow->addWidget(m_side);
    ruleRow->addWidget(m_text, 2);
    ruleRow->addWidget(plainLabel(QStringLiteral("→"), this));
    ruleRow->addWidget(m_kind, 1);
    ruleRow->addWidget(addButton);
    ruleRow->addWidget(removeButton);
    rules->addLayout(ruleRow);

    // A user who never had rules starts with the starter table; one who removed them all keeps none.
    const QString kept = frame::readSetting(kSection, kRulesKey, QStringLiteral("starter"));
    m_rules = kept == QLatin1String("starter") ? store::starterRules() : store::rulesFromText(kept);
    fill();
    connect(addButton, &QPushButton::clicked, this, &RulesPanel::add);
    connect(m_kind, &QLineEdit::returnPressed, this, &RulesPanel::add);
    connect(removeButton, &QPushButton::clicked, this, &RulesPanel::remove);
}

void RulesPanel::fill()
{
    // setRowCount shrinks or grows the table first; each cell of every remaining row is then given
    // a new item.
    m_table->setRowCount(int(m_rules.size()));
    for (int i = 0; i < int(m_rules.size()); ++i) {
        const store::KindRule& r = m_rules[std::size_t(i)];
        m_table->setItem(i, 0, new QTableWidgetItem(r.side == store::RuleSide::Income ? kIncome : kExpense));
        m_table->setItem(i, 1, new QTableWidgetItem(r.contains));
        m_table->setItem(i, 2, new QTableWidgetItem(r.kind));
    }
}

void RulesPanel::add()
{
    const QString text = m_text->text().trimmed();
    const QString kind = m_kind->text().trimmed();
    // Both fields must be filled. Focus goes to the description field when it is empty, and
    // otherwise to the kind field.
    if (text.isEmpty() || kind.isEmpty()) {
        m_frame.prompter().message(store::kAttentionTitle,
                                   QStringLiteral("Введите текст, который содержит описание, и вид."));
        (text.isEmpty() ? m_text : m_kind)->setFocus();
        return;
    }
    // Kinds with a reserved prefix are refused with the message that names that prefix.
    if (const auto prefix = store::reservedPrefixOf(kind)) {
        m_frame.prompter().message(store::kAttentionTitle, store::reservedKindMessage(*prefix));
        m_kind->setFocus();
        return;
    }
    // The order matters: the rule is stored, the fields cleared, the table rebuilt and saved, and
    // only then are listeners told.
    m_rules.push_back({m_side->currentIndex() == 1 ? store::RuleSide::Income : store::RuleSide::Expense, text, kind});
    m_text->clear();
    m_kind->clear();
    fill();
    save();
    Q_EMIT rulesChanged();
    m_text->setFocus();
}

void RulesPanel::remove()
{
    const int row = m_table->currentRow();
    // currentRow is -1 when nothing is selected; out-of-range rows are ignored.
    if (row < 0 || row >= int(m_rules.size()))
        return;
    m_rules.erase(m_rules.begin() + row);
    fill();
    save();
    Q_EMIT rulesChanged();
}

void RulesPanel::save() const
{
    // The whole list is written on each change, so an emptied list is saved as well.
    frame::writeSetting(kSection, kRulesKey, store::rulesToText(m_rules));
}

} // namespace vx::pages
