#include "pages/register/editor_panel.h"

#include "controls/button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

namespace vx::pages::editor_panel {

Buttons addRuleAndButtons(QVBoxLayout* column, QWidget* parent, const Names& names, int trailingSpace)
{
    auto* rule = new QFrame(parent);
    rule->setObjectName(names.rule);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    column->addWidget(rule);
    auto* row = new QHBoxLayout;
    row->addStretch();
    Buttons b{new controls::Button(QStringLiteral("OK"), parent),
              new controls::Button(QStringLiteral("Отмена"), parent)};
    b.ok->setObjectName(names.ok);
    b.cancel->setObjectName(names.cancel);
    for (controls::Button* button : {b.ok, b.cancel}) {
        button->setMinimumWidth(84);
        row->addWidget(button);
    }
    if (trailingSpace > 0)
        row->addSpacing(trailingSpace);
    column->addLayout(row);
    return b;
}

void installEnterEscape(QWidget* panel, const QString& enterName, const QString& escapeName,
                        const controls::Button* cancelButton, std::function<void()> accept,
                        std::function<void()> reject)
{
    const struct {
        const QString& name;
        QKeySequence key;
        bool enter;
    } keys[] = {{enterName, QKeySequence(Qt::Key_Return), true},
                {enterName, QKeySequence(Qt::Key_Enter), true},
                {escapeName, QKeySequence(Qt::Key_Escape), false}};
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(k.key, panel);
        shortcut->setObjectName(k.name);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, panel,
                         [cancelButton, accept, reject, enter = k.enter] {
                             if (enter && !cancelButton->hasFocus())
                                 accept();
                             else
                                 reject();
                         });
    }
}

} // namespace vx::pages::editor_panel
