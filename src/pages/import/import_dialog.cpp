#include "pages/import/import_dialog.h"

#include "file/database.h"
#include "frame/action_runner.h"
#include "frame/frame.h"
#include "frame/prompter.h"
#include "frame/settings.h"
#include "pages/import/csv_layout_box.h"
#include "pages/import/import_model.h"
#include "pages/import/import_settings.h"
#include "pages/import/rules_panel.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/kinds.h"
#include "store/limits.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vx::pages {

using namespace import_settings;

void ImportDialog::run(frame::Frame& frame, QWidget* parent)
{
    if (!frame.database())
        return;
    ImportDialog dialog(frame, parent);
    dialog.exec();
}

ImportDialog::ImportDialog(frame::Frame& frame, QWidget* parent) : QDialog(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("import"));
    setWindowTitle(QStringLiteral("Импорт выписки"));
    auto* layout = new QVBoxLayout(this);

    // The file and the account.
    auto* top = new QFormLayout;
    auto* fileRow = new QHBoxLayout;
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("fileEdit"));
    m_file->setReadOnly(true);
    auto* browse = new QPushButton(QStringLiteral("Обзор..."), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    top->addRow(plainLabel(QStringLiteral("Выписка (OFX, QFX, QIF, CSV):"), this), fileRow);
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("accountCombo"));
    top->addRow(plainLabel(QStringLiteral("Счет:"), this), m_account);
    layout->addLayout(top);
    m_accountsNote = plainLabel(QString(), this);
    m_accountsNote->setObjectName(QStringLiteral("accountsNote"));
    m_accountsNote->setWordWrap(true);
    m_accountsNote->hide();
    layout->addWidget(m_accountsNote);

    m_csvBox = new CsvLayoutBox(this);
    m_csvBox->hide();
    layout->addWidget(m_csvBox);

    m_error = plainLabel(QString(), this);
    m_error->setObjectName(QStringLiteral("errorLabel"));
    m_error->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    auto* readingRow = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("readProgress"));
    m_progress->setRange(0, 100);
    m_progress->setFormat(QStringLiteral("Чтение выписки: %p%"));
    m_cancelRead = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancelRead->setObjectName(QStringLiteral("cancelReadButton"));
    readingRow->addWidget(m_progress, 1);
    readingRow->addWidget(m_cancelRead);
    layout->addLayout(readingRow);
    m_progress->hide();
    m_cancelRead->hide();

    // The preview.
    m_model = new ImportModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("previewGrid"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(ImportModel::Text, QHeaderView::Stretch);
    m_grid->setColumnWidth(ImportModel::Tick, 28);
    m_grid->setColumnWidth(ImportModel::Line, 60);
    m_grid->setColumnWidth(ImportModel::Kind, 160);
    m_grid->setColumnHidden(ImportModel::Account, true);
    layout->addWidget(m_grid, 1);
    m_summary = plainLabel(QString(), this);
    m_summary->setObjectName(QStringLiteral("summaryLabel"));
    layout->addWidget(m_summary);
    m_balanceLabel = new QLabel(this);
    m_balanceLabel->setObjectName(QStringLiteral("balanceLabel"));
    m_balanceLabel->setTextFormat(Qt::RichText); // the difference in red; every figure escaped
    m_balanceLabel->hide();
    layout->addWidget(m_balanceLabel);
    // Rows no rule gave a kind would be written without one: one kind for all of them at once.
    auto* blankRow = new QHBoxLayout;
    m_blankLabel = plainLabel(QString(), this);
    m_blankLabel->setObjectName(QStringLiteral("blankKindLabel"));
    m_blankKind = new QComboBox(this);
    m_blankKind->setObjectName(QStringLiteral("blankKindCombo"));
    m_blankKind->setEditable(true);
    m_blankKind->setInsertPolicy(QComboBox::NoInsert);
    m_blankKind->setMinimumContentsLength(20);
    m_blankKind->lineEdit()->setMaxLength(store::kKindMaxLength);
    m_blankButton = new QPushButton(QStringLiteral("Задать"), this);
    m_blankButton->setObjectName(QStringLiteral("blankKindButton"));
    blankRow->addWidget(m_blankLabel);
    blankRow->addWidget(m_blankKind);
    blankRow->addWidget(m_blankButton);
    blankRow->addStretch(1);
    layout->addLayout(blankRow);

    m_rulesPanel = new RulesPanel(m_frame, this);
    layout->addWidget(m_rulesPanel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_import = new QPushButton(QStringLiteral("Импортировать"), this);
    m_import->setObjectName(QStringLiteral("importButton"));
    m_import->setEnabled(false);
    m_close = new QPushButton(QStringLiteral("Закрыть"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    buttons->addWidget(m_import);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    resize(900, 680);
    // Enter in a field must not press a button by itself (a file chooser, or the import).
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    // The accounts, none chosen: the statement's own account chooses one, or the user does.
    if (store::Database* db = m_frame.database())
        m_frame.actions().run(nullptr, [&] { m_account->addItems(store::accountNames(*db)); });
    m_account->setCurrentIndex(-1);
    m_account->setPlaceholderText(QStringLiteral("выберите счет"));
    if (store::Database* db = m_frame.database())
        m_frame.actions().run(nullptr, [&] {
            QStringList kinds;
            for (const store::KindBook book : {store::KindBook::Expense, store::KindBook::Income})
                for (const store::Kind& k : store::listKinds(*db, book))
                    if (!kinds.contains(k.name))
                        kinds << k.name;
            m_blankKind->addItems(kinds);
        });
    m_blankKind->setCurrentText(QString());
    m_csvBox->showOptions(store::csvOptionsFromText(frame::readSetting(kSection, csvKey(account()))));

    connect(browse, &QPushButton::clicked, this, &ImportDialog::chooseFile);
    connect(m_account, &QComboBox::currentIndexChanged, this, &ImportDialog::accountChosen);
    connect(m_csvBox, &CsvLayoutBox::edited, this, &ImportDialog::csvOptionsEdited);
    connect(m_model, &ImportModel::ticksChanged, this, &ImportDialog::updateSummary);
    connect(m_model, &ImportModel::ticksChanged, this, &ImportDialog::updateBlankKinds);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &ImportDialog::updateBlankKinds);
    connect(m_blankButton, &QPushButton::clicked, this, &ImportDialog::setBlankKinds);
    connect(m_rulesPanel, &RulesPanel::rulesChanged, this, &ImportDialog::rulesChanged);
    connect(m_import, &QPushButton::clicked, this, &ImportDialog::importTicked);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cancelRead, &QPushButton::clicked, this, &ImportDialog::cancelRead);
    connect(&m_reading, &QFutureWatcherBase::finished, this, &ImportDialog::readFinished);
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_control)
            m_progress->setValue(m_control->percent());
    });
    updateSummary();
    updateBlankKinds();
}

ImportDialog::~ImportDialog()
{
    // The reader stops at its next look at the flag; its rows go with the finished future.
    if (m_control) {
        m_control->cancel();
        m_reading.waitForFinished();
    }
}

void ImportDialog::reject()
{
    if (m_writing) // Escape while writing: "Отмена" stops the write, the dialog stays
        return;
    QDialog::reject();
}

QString ImportDialog::account() const
{
    return m_account->currentText();
}

void ImportDialog::chooseFile()
{
    const QString path = m_frame.prompter().openFileName(
        QStringLiteral("Импорт выписки"), QStringLiteral("Выписки (*.ofx *.qfx *.qif *.csv *.txt);;Все файлы (*)"));
    if (!path.isEmpty())
        setFile(path);
}

void ImportDialog::setFile(const QString& path)
{
    m_path = path;
    m_file->setText(path);
    const bool csv = store::formatOfPath(path) == store::StatementFormat::Csv;
    m_csvBox->setVisible(csv);
    // A layout the account remembers stands; otherwise the file's separator and code page are guessed.
    if (csv && frame::readSetting(kSection, csvKey(account())).isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            m_csvBox->showOptions(store::guessCsvOptions(file.read(64 * 1024)));
    }
    readStatement();
}

// ---- The CSV layout -------------------------------------------------------------------------

void ImportDialog::csvOptionsEdited()
{
    if (!m_path.isEmpty() && store::formatOfPath(m_path) == store::StatementFormat::Csv)
        readStatement();
}

void ImportDialog::accountChosen()
{
    if (!m_path.isEmpty() && store::formatOfPath(m_path) == store::StatementFormat::Csv) {
        const QString saved = frame::readSetting(kSection, csvKey(account()));
        if (!saved.isEmpty())
            m_csvBox->showOptions(store::csvOptionsFromText(saved));
        readStatement();
        return;
    }
    m_csvBox->showOptions(store::csvOptionsFromText(frame::readSetting(kSection, csvKey(account()))));
    updatePreview();
}

// ---- The preview ---------------------------------------------------------------------------

void ImportDialog::updateSummary()
{
    m_summary->setText(QStringLiteral("Операций: %1, отмечено для импорта: %2, без вида: %3, уже есть: %4")
                           .arg(m_model->rowCount())
                           .arg(m_model->tickedCount())
                           .arg(m_model->blankKindCount())
                           .arg(m_model->duplicateCount()));
    m_import->setEnabled(m_model->tickedCount() > 0 && m_error->isHidden() && !m_control);
    const QString balance = balanceText();
    m_balanceLabel->setText(balance);
    m_balanceLabel->setVisible(!balance.isEmpty());
}

QString ImportDialog::balanceText() const
{
    // The statement's closing balance beside the account's after the ticked rows are written.
    if (!m_facts.closingBalance || !m_balance || m_model->rowCount() == 0)
        return QString();
    store::Money after = *m_balance;
    for (const store::ImportRow& r : m_model->rows())
        if (r.ticked && r.account == account())
            after = after + r.row.amount;
    const store::Money stated = *m_facts.closingBalance;
    const QString on = m_facts.balanceDate.isValid() ? QStringLiteral(" на ") + store::shortDate(m_facts.balanceDate)
                                                     : QString();
    QString text = QStringLiteral("Остаток по выписке%1: %2; на счете после импорта: %3.")
                       .arg(on, stated.text(), after.text())
                       .toHtmlEscaped();
    if (stated != after)
        text += QStringLiteral(" <span style=\"color:#c00000\">Разница: %1.</span>")
                    .arg((after - stated).text().toHtmlEscaped());
    else
        text += QStringLiteral(" Совпадает.");
    return text;
}

void ImportDialog::updateBlankKinds()
{
    const int blank = m_model->blankKindCount();
    m_blankLabel->setText(QStringLiteral("Строк без вида: %1. Вид для них:").arg(blank));
    m_blankKind->setEnabled(blank > 0);
    m_blankButton->setEnabled(blank > 0);
}

void ImportDialog::setBlankKinds()
{
    const QString kind = m_blankKind->currentText().trimmed();
    if (kind.isEmpty()) {
        m_frame.prompter().message(store::kAttentionTitle, QStringLiteral("Выберите или введите вид."));
        m_blankKind->setFocus();
        return;
    }
    if (const auto prefix = store::reservedPrefixOf(kind)) {
        m_frame.prompter().message(store::kAttentionTitle, store::reservedKindMessage(*prefix));
        m_blankKind->setFocus();
        return;
    }
    m_model->setBlankKinds(kind);
}

void ImportDialog::rulesChanged()
{
    m_model->applyRules(m_rulesPanel->rules());
}

} // namespace vx::pages
