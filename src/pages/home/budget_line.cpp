/*
 * Shows the budget summary for the month of the frame's today, with one red link per over-limit
 * kind that leads to the budget page. showMonthOf rebuilds the text and the links from the
 * database on each call, and clear deletes the links and hides the widget.
 */
#include "pages/home/budget_line.h"

#include "store/amounts.h"

#include "documents/budget_document.h"
#include "frame/frame.h"
#include "frame/link_label.h"
#include "pages/budget/budget_model.h"
#include "store/budget.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vx::pages {

BudgetLine::BudgetLine(frame::Frame& frame, QWidget* parent) : QWidget(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("budgetLine"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("budgetText"));
    m_text->setTextFormat(Qt::PlainText);
    col->addWidget(m_text);
    m_kinds = new QVBoxLayout;
    m_kinds->setContentsMargins(16, 0, 0, 0);
    col->addLayout(m_kinds);
    // Stays hidden until showMonthOf finds limits for the month.
    hide();
}

void BudgetLine::clear()
{
    // Each showMonthOf call makes new links, so the old ones are deleted here. m_links is the only
    // record of them, and overKinds reads from it.
    for (frame::LinkLabel* l : m_links)
        delete l;
    m_links.clear();
    m_text->clear();
    hide();
}

void BudgetLine::showMonthOf(store::Database& db)
{
    clear();
    const QDate month = store::budgetMonth(m_frame.today());
    // clear has already run, so a month without limits leaves the line empty and hidden.
    if (!store::monthHasLimits(db, month))
        return;
    const documents::BudgetHomeLine line = documents::budgetHomeLine(store::loadBudget(db, month));
    m_text->setText(store::shownAmounts(line.text));
    for (const QString& kind : line.overKinds) {
        auto* link = new frame::LinkLabel(kind, overLimitColor(), overLimitColor(), true, this);
        link->setObjectName(QStringLiteral("budgetOver"));
        link->setDisabledColor(overLimitColor());
        link->setToolTip(QStringLiteral("Лимит превышен"));
        // The link is disabled when the frame has no budget page, and setDisabledColor keeps it
        // red even then.
        link->setEnabled(m_frame.hasPage(QStringLiteral("budget")));
        connect(link, &frame::LinkLabel::clicked, this, [this] { m_frame.navigate(QStringLiteral("budget")); });
        m_kinds->addWidget(link);
        m_links.push_back(link);
    }
    show();
}

QString BudgetLine::text() const
{
    // Measured against the parent, so text is empty whenever the line is hidden, whether or not
    // the home page itself is on screen.
    return isVisibleTo(parentWidget()) ? m_text->text() : QString();
}

QStringList BudgetLine::overKinds() const
{
    QStringList kinds;
    for (const frame::LinkLabel* l : m_links)
        kinds << l->text();
    return kinds;
}

} // namespace vx::pages
