/*
 * Runs the statement import dialog: the user picks a file and an account, the file is read on a
 * worker thread into statement rows, and those rows become a preview in ImportModel. Reading is
 * started only by readStatement and ended only by readFinished, and m_control is non-null for
 * exactly that span. Every method that could start a second read, or write rows, checks m_control
 * first. The CSV layout, the kind rules, the last account used and which account each bank
 * statement went to are kept in the "Import" settings section. Of these, only the rules are
 * written before a successful import.
 */
#include "pages/import/import_dialog.h"

#include "file/database.h"
#include "frame/action_runner.h"
#include "frame/frame.h"
#include "frame/prompter.h"
#include "frame/settings.h"
#include "pages/import/import_model.h"
#include "store/accounts.h"
#include "store/import/statement_account.h"
#include "store/kinds.h"
#include "store/limits.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace vx::pages {

namespace {

const QString kSection = QStringLiteral("Import");
const QString kRulesKey = QStringLiteral("Rules");
const QString kAccountKey = QStringLiteral("Account");
const QString kIncome = QStringLiteral("Приход");
const QString kExpense = QStringLiteral("Расход");

// The UTF-8 bytes of the name are hex-encoded, so "A/B" becomes "Csv_412f42", and an empty name
// gives just "Csv_".
QString csvKey(const QString& account)
{
    // Account names may hold "/" and other characters the settings read as structure.
    return QStringLiteral("Csv_") + QString::fromLatin1(account.toUtf8().toHex());
}

// Same hex scheme as csvKey, keyed by the account id found in the statement rather than by the
// household account's name.
QString statementKey(const QString& accountId)
{
    return QStringLiteral("Statement_") + QString::fromLatin1(accountId.toUtf8().toHex());
}

// The position in this list is the separator combo's index, and showCsvOptions maps a separator
// back to that index. Reordering the list changes which entry a saved layout selects.
const QList<QPair<QString, QChar>>& separators()
{
    static const QList<QPair<QString, QChar>> list = {
        {QStringLiteral("; (точка с запятой)"), QLatin1Char(';')},
        {QStringLiteral(", (запятая)"), QLatin1Char(',')},
        {QStringLiteral("Табуляция"), QLatin1Char('\t')},
        {QStringLiteral("| (черта)"), QLatin1Char('|')},
    };
    return list;
}

// The spin boxes show 1-based column numbers up to 256, and csvOptions subtracts one. With a
// minimum of 0, the lowest value stands for "no column".
QSpinBox* columnSpin(const char* name, int minimum, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(minimum, 256);
    return s;
}

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

// With no open database the dialog is never built, so the constructor and every slot can count on
// the frame having had one at start.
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

    // The CSV layout.
    m_csvBox = new QGroupBox(QStringLiteral("Настройки CSV"), this);
    m_csvBox->setObjectName(QStringLiteral("csvOptions"));
    auto* csv = new QGridLayout(m_csvBox);
    m_separator = new QComboBox(m_csvBox);
    m_separator->setObjectName(QStringLiteral("separatorCombo"));
    for (const auto& [caption, c] : separators())
        m_separator->addItem(caption, QVariant(QString(c)));
    m_encoding = new QComboBox(m_csvBox);
    m_encoding->setObjectName(QStringLiteral("encodingCombo"));
    m_encoding->addItems({QStringLiteral("UTF-8"), QStringLiteral("Windows-1251")});
    m_header = columnSpin("headerSpin", 0, m_csvBox);
    m_dateColumn = columnSpin("dateColumnSpin", 1, m_csvBox);
    m_amountMode = new QComboBox(m_csvBox);
    m_amountMode->setObjectName(QStringLiteral("amountModeCombo"));
    m_amountMode->addItems(
        {QStringLiteral("Сумма со знаком в одном столбце"), QStringLiteral("Приход и расход в двух столбцах")});
    m_amountColumn = columnSpin("amountColumnSpin", 1, m_csvBox);
    m_incomeColumn = columnSpin("incomeColumnSpin", 1, m_csvBox);
    m_expenseColumn = columnSpin("expenseColumnSpin", 1, m_csvBox);
    m_descriptionColumn = columnSpin("descriptionColumnSpin", 0, m_csvBox);
    // Value 0 displays "нет" and becomes descriptionColumn -1 in csvOptions.
    m_descriptionColumn->setSpecialValueText(QStringLiteral("нет"));
    // Three rows of three fields, so the preview keeps the room.
    const std::pair<const char*, QWidget*> fields[] = {
        {"Разделитель:", m_separator},         {"Кодировка:", m_encoding},
        {"Строк заголовка:", m_header},        {"Суммы:", m_amountMode},
        {"Столбец даты:", m_dateColumn},       {"Столбец описания:", m_descriptionColumn},
        {"Столбец суммы:", m_amountColumn},    {"Столбец прихода:", m_incomeColumn},
        {"Столбец расхода:", m_expenseColumn},
    };
    // Lays the nine fields out three per row, with each label and its field side by side. Entry
    // i=4 ("Столбец даты:") lands in row 1, with its label in grid column 2 and its spin box in
    // column 3.
    for (int i = 0; i < int(std::size(fields)); ++i) {
        csv->addWidget(plainLabel(QString::fromUtf8(fields[i].first), m_csvBox), i / 3, (i % 3) * 2);
        csv->addWidget(fields[i].second, i / 3, (i % 3) * 2 + 1);
    }
    // Columns 1, 3 and 5 hold the fields, so only they stretch, and the first field column takes
    // twice the share.
    csv->setColumnStretch(1, 2);
    csv->setColumnStretch(3, 1);
    csv->setColumnStretch(5, 1);
    // Stays hidden until setFile picks a CSV file.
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
    // The reader reports a percentage, which the 100 ms timer set up below copies into the bar.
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
    layout->addWidget(m_grid, 1);
    m_summary = plainLabel(QString(), this);
    m_summary->setObjectName(QStringLiteral("summaryLabel"));
    layout->addWidget(m_summary);
    // Rows no rule gave a kind would be written without one: one kind for all of them at once.
    auto* blankRow = new QHBoxLayout;
    m_blankLabel = plainLabel(QString(), this);
    m_blankLabel->setObjectName(QStringLiteral("blankKindLabel"));
    m_blankKind = new QComboBox(this);
    m_blankKind->setObjectName(QStringLiteral("blankKindCombo"));
    m_blankKind->setEditable(true);
    m_blankKind->setInsertPolicy(QComboBox::NoInsert);
    m_blankKind->setMinimumContentsLength(20);
    // Capped at the same length as a kind typed into a rule.
    m_blankKind->lineEdit()->setMaxLength(store::kKindMaxLength);
    m_blankButton = new QPushButton(QStringLiteral("Задать"), this);
    m_blankButton->setObjectName(QStringLiteral("blankKindButton"));
    blankRow->addWidget(m_blankLabel);
    blankRow->addWidget(m_blankKind);
    blankRow->addWidget(m_blankButton);
    blankRow->addStretch(1);
    layout->addLayout(blankRow);

    // The rules.
    auto* rulesBox = new QGroupBox(QStringLiteral("Правила: описание содержит → вид"), this);
    auto* rules = new QVBoxLayout(rulesBox);
    m_rulesTable = new QTableWidget(0, 3, rulesBox);
    m_rulesTable->setObjectName(QStringLiteral("rulesTable"));
    m_rulesTable->setHorizontalHeaderLabels(
        {QStringLiteral("Тип"), QStringLiteral("Описание содержит"), QStringLiteral("Вид")});
    m_rulesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rulesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rulesTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rulesTable->verticalHeader()->hide();
    m_rulesTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_rulesTable->setColumnWidth(2, 200);
    m_rulesTable->setMaximumHeight(120);
    rules->addWidget(m_rulesTable);
    auto* ruleRow = new QHBoxLayout;
    m_ruleSide = new QComboBox(rulesBox);
    m_ruleSide->setObjectName(QStringLiteral("ruleSideCombo"));
    m_ruleSide->addItems({kExpense, kIncome});
    m_ruleText = new QLineEdit(rulesBox);
    m_ruleText->setObjectName(QStringLiteral("ruleTextEdit"));
    m_ruleText->setPlaceholderText(QStringLiteral("описание содержит"));
    m_ruleKind = new QLineEdit(rulesBox);
    m_ruleKind->setObjectName(QStringLiteral("ruleKindEdit"));
    m_ruleKind->setPlaceholderText(QStringLiteral("вид"));
    m_ruleKind->setMaxLength(store::kKindMaxLength);
    auto* addRuleButton = new QPushButton(QStringLiteral("Добавить"), rulesBox);
    addRuleButton->setObjectName(QStringLiteral("addRuleButton"));
    auto* removeRuleButton = new QPushButton(QStringLiteral("Удалить"), rulesBox);
    removeRuleButton->setObjectName(QStringLiteral("removeRuleButton"));
    ruleRow->addWidget(m_ruleSide);
    ruleRow->addWidget(m_ruleText, 2);
    ruleRow->addWidget(plainLabel(QStringLiteral("→"), rulesBox));
    ruleRow->addWidget(m_ruleKind, 1);
    ruleRow->addWidget(addRuleButton);
    ruleRow->addWidget(removeRuleButton);
    rules->addLayout(ruleRow);
    layout->addWidget(rulesBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_import = new QPushButton(QStringLiteral("Импортировать"), this);
    m_import->setObjectName(QStringLiteral("importButton"));
    m_import->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    buttons->addWidget(m_import);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The import button starts disabled; updateSummary enables it once there are ticked rows, no
    // error and no running read.
    resize(900, 680);
    // Enter in a field must not press a button by itself (a file chooser, or the import).
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    // The accounts, the last one used chosen.
    if (store::Database* db = m_frame.database())
        m_frame.actions().run(nullptr, [&] { m_account->addItems(store::accountNames(*db)); });
    // If the remembered account no longer exists, findText returns -1 and the combo keeps its
    // first entry.
    const int last = m_account->findText(frame::readSetting(kSection, kAccountKey), Qt::MatchExactly);
    if (last >= 0)
        m_account->setCurrentIndex(last);
    // Expense kinds are listed first, then any income kinds whose name is not already there, so
    // each name appears once.
    if (store::Database* db = m_frame.database())
        m_frame.actions().run(nullptr, [&] {
            QStringList kinds;
            for (const store::KindBook book : {store::KindBook::Expense, store::KindBook::Income})
                for (const store::Kind& k : store::listKinds(*db, book))
                    if (!kinds.contains(k.name))
                        kinds << k.name;
            m_blankKind->addItems(kinds);
        });
    // Clears the edit text so the combo does not start out showing the first kind as though it had
    // been chosen.
    m_blankKind->setCurrentText(QString());
    m_rules = store::rulesFromText(frame::readSetting(kSection, kRulesKey));
    fillRules();
    // Loads the layout saved for whichever account is selected now. This happens before the
    // connects below, so it starts no read.
    showCsvOptions(store::csvOptionsFromText(frame::readSetting(kSection, csvKey(account()))));

    // All signals are wired only after the widgets are filled, so filling them triggers neither
    // accountChosen nor csvOptionsEdited.
    connect(browse, &QPushButton::clicked, this, &ImportDialog::chooseFile);
    connect(m_account, &QComboBox::currentIndexChanged, this, &ImportDialog::accountChosen);
    for (QComboBox* c : {m_separator, m_encoding, m_amountMode})
        connect(c, &QComboBox::currentIndexChanged, this, &ImportDialog::csvOptionsEdited);
    for (QSpinBox* s : {m_header, m_dateColumn, m_amountColumn, m_incomeColumn, m_expenseColumn, m_descriptionColumn})
        connect(s, &QSpinBox::valueChanged, this, &ImportDialog::csvOptionsEdited);
    connect(m_model, &ImportModel::ticksChanged, this, &ImportDialog::updateSummary);
    connect(m_model, &ImportModel::ticksChanged, this, &ImportDialog::updateBlankKinds);
    // Editing a kind cell in the grid changes the blank-kind count without changing any ticks, so
    // dataChanged is needed as well.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &ImportDialog::updateBlankKinds);
    connect(m_blankButton, &QPushButton::clicked, this, &ImportDialog::setBlankKinds);
    connect(addRuleButton, &QPushButton::clicked, this, &ImportDialog::addRule);
    connect(m_ruleKind, &QLineEdit::returnPressed, this, &ImportDialog::addRule);
    connect(removeRuleButton, &QPushButton::clicked, this, &ImportDialog::removeRule);
    connect(m_import, &QPushButton::clicked, this, &ImportDialog::importTicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cancelRead, &QPushButton::clicked, this, &ImportDialog::cancelRead);
    connect(&m_reading, &QFutureWatcherBase::finished, this, &ImportDialog::readFinished);
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        // The timer keeps running until showReading(false) stops it, so it can fire after a read
        // has ended; the null check covers that.
        if (m_control)
            m_progress->setValue(m_control->percent());
    });
    updateSummary();
    updateBlankKinds();
}

// The worker owns its own copies of the path, the options and the control, but the future watcher
// is a member. The destructor therefore cancels the read and waits for it before that member goes
// away.
ImportDialog::~ImportDialog()
{
    // The reader stops at its next look at the flag; its rows go with the finished future.
    if (m_control) {
        m_control->cancel();
        m_reading.waitForFinished();
    }
}

QString ImportDialog::account() const
{
    return m_account->currentText();
}

// An empty path means the chooser was cancelled, and the current file and preview stay as they
// were.
void ImportDialog::chooseFile()
{
    const QString path = m_frame.prompter().openFileName(
        QStringLiteral("Импорт выписки"), QStringLiteral("Выписки (*.ofx *.qfx *.qif *.csv *.txt);;Все файлы (*)"));
    if (!path.isEmpty())
        setFile(path);
}

// Every new file is read again, even if it is the same path. A non-CSV file hides the CSV box but
// leaves its values in place.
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
            showCsvOptions(store::guessCsvOptions(file.read(64 * 1024)));
    }
    readStatement();
}

// ---- The CSV layout -------------------------------------------------------------------------

store::CsvOptions ImportDialog::csvOptions() const
{
    // Converts the 1-based spins into 0-based columns, with -1 meaning unused. In two-column mode
    // with income 2 and expense 3 the result is amount -1, income 1, expense 2; a description of 0
    // ("нет") becomes -1.
    store::CsvOptions o;
    const QString sep = m_separator->currentData().toString();
    // An item with no data would give an empty string; ';' is used in that case.
    o.separator = sep.isEmpty() ? QLatin1Char(';') : sep[0];
    o.encoding = m_encoding->currentIndex() == 1 ? store::TextEncoding::Windows1251 : store::TextEncoding::Utf8;
    o.headerLines = m_header->value();
    o.dateColumn = m_dateColumn->value() - 1;
    const bool twoColumns = m_amountMode->currentIndex() == 1;
    o.amountColumn = twoColumns ? -1 : m_amountColumn->value() - 1;
    o.incomeColumn = twoColumns ? m_incomeColumn->value() - 1 : -1;
    o.expenseColumn = twoColumns ? m_expenseColumn->value() - 1 : -1;
    o.descriptionColumn = m_descriptionColumn->value() - 1;
    return o;
}

// m_filling makes csvOptionsEdited ignore the signals these setters emit, so showing a layout
// never starts a read by itself.
void ImportDialog::showCsvOptions(const store::CsvOptions& o)
{
    m_filling = true;
    // If no separator matches, index 0 (';') is selected. If several match, the last one wins.
    int sep = 0;
    for (int i = 0; i < separators().size(); ++i)
        if (separators()[i].second == o.separator)
            sep = i;
    m_separator->setCurrentIndex(sep);
    m_encoding->setCurrentIndex(o.encoding == store::TextEncoding::Windows1251 ? 1 : 0);
    m_header->setValue(o.headerLines);
    m_dateColumn->setValue(o.dateColumn + 1);
    // A negative amountColumn is taken to mean the two-column mode.
    const bool twoColumns = o.amountColumn < 0;
    m_amountMode->setCurrentIndex(twoColumns ? 1 : 0);
    // The spins for the unused mode still get values (2, 2 and 3), so switching modes shows
    // plausible column numbers instead of old ones.
    m_amountColumn->setValue(twoColumns ? 2 : o.amountColumn + 1);
    m_incomeColumn->setValue(twoColumns ? o.incomeColumn + 1 : 2);
    m_expenseColumn->setValue(twoColumns ? o.expenseColumn + 1 : 3);
    m_descriptionColumn->setValue(o.descriptionColumn + 1);
    // The enable state is set here directly, because csvOptionsEdited, which normally does it,
    // returns early while m_filling is set.
    m_amountColumn->setEnabled(!twoColumns);
    m_incomeColumn->setEnabled(twoColumns);
    m_expenseColumn->setEnabled(twoColumns);
    m_filling = false;
}

void ImportDialog::csvOptionsEdited()
{
    if (m_filling)
        return;
    const bool twoColumns = m_amountMode->currentIndex() == 1;
    m_amountColumn->setEnabled(!twoColumns);
    m_incomeColumn->setEnabled(twoColumns);
    m_expenseColumn->setEnabled(twoColumns);
    // Only a CSV file depends on the layout, so editing it has no effect on an OFX or QIF
    // statement that is already read.
    if (!m_path.isEmpty() && store::formatOfPath(m_path) == store::StatementFormat::Csv)
        readStatement();
}

void ImportDialog::accountChosen()
{
    // For a CSV file the account decides the layout, so the file is read again: with the account's
    // saved layout, or with the current one if none was saved.
    if (!m_path.isEmpty() && store::formatOfPath(m_path) == store::StatementFormat::Csv) {
        const QString saved = frame::readSetting(kSection, csvKey(account()));
        if (!saved.isEmpty())
            showCsvOptions(store::csvOptionsFromText(saved));
        readStatement();
        return;
    }
    // A non-CSV statement does not depend on the layout. The rows already read are matched against
    // the new account without reading the file again.
    showCsvOptions(store::csvOptionsFromText(frame::readSetting(kSection, csvKey(account()))));
    updatePreview();
}

// ---- Reading and the preview ----------------------------------------------------------------

void ImportDialog::readStatement()
{
    // Cancelling returns immediately. readFinished then sees m_readAgain and calls readStatement
    // once more, which picks up the newest path and options.
    if (m_control) { // the running read is stale: stop it, then read again
        m_control->cancel();
        m_readAgain = true;
        return;
    }
    // The old rows and preview are cleared first, so nothing from the previous file can be
    // imported while the read runs.
    m_statement.clear();
    m_model->setRows({});
    m_error->hide();
    m_control = std::make_shared<store::ReadControl>();
    showReading(true);
    // The thread reads the file alone and touches nothing of the dialog.
    m_reading.setFuture(QtConcurrent::run([path = m_path, csv = csvOptions(), control = m_control] {
        Read read;
        try {
            read.rows = store::readStatementFile(path, csv, control.get());
        } catch (const store::StatementCancelled& e) {
            read.cancelled = true;
            read.error = e.message();
        } catch (const store::StoreError& e) {
            read.error = e.message();
        } catch (const std::exception& e) {
            read.error = QStringLiteral("Не удалось прочитать выписку: %1").arg(QString::fromLocal8Bit(e.what()));
        }
        // The account id is looked for only after a successful read, using the file's first
        // kStatementHeadBytes and the format implied by its path.
        if (read.error.isEmpty()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                read.accountId =
                    store::statementAccountId(file.read(store::kStatementHeadBytes), store::formatOfPath(path));
        }
        // A read that succeeds with no rows is still reported as an error. A zero-byte file gets
        // "Файл пуст.", and anything else gets a reason specific to the format and CSV layout.
        if (read.error.isEmpty() && read.rows.empty())
            read.error = QFileInfo(path).size() == 0
                             ? QStringLiteral("Файл пуст.")
                             : store::emptyStatementReason(store::formatOfPath(path), csv);
        return read;
    }));
}

void ImportDialog::readFinished()
{
    // waitForRead calls this directly, and the watcher's finished signal arrives afterwards. By
    // then m_control is null, so the second call returns here and never takes the result twice.
    if (!m_control || !m_reading.isFinished())
        return; // already taken by waitForRead
    Read read = m_reading.future().takeResult();
    // A restart is not a user cancel: a read stopped because of m_readAgain is dropped without
    // showing the cancellation message.
    if (m_control->cancelled() && !m_readAgain) // "Отмена" wins over rows that came in meanwhile
        read = Read{{}, QString(), store::StatementCancelled().message(), true};
    // The control is reset before any restart, so the readStatement below starts a new read
    // instead of cancelling again.
    m_control.reset();
    showReading(false);
    if (m_readAgain) {
        m_readAgain = false;
        readStatement();
        return;
    }
    // A statement that cannot be read is shown here, line and all, and nothing can be written.
    if (!read.error.isEmpty()) {
        m_error->setText(read.error);
        m_error->show();
    }
    m_statement = std::move(read.rows);
    m_statementAccount = read.accountId;
    // The account this statement went to last time is chosen for it (which shows the preview).
    if (!m_statementAccount.isEmpty()) {
        const int known = m_account->findText(frame::readSetting(kSection, statementKey(m_statementAccount)),
                                              Qt::MatchExactly);
        if (known >= 0 && known != m_account->currentIndex()) {
            // This goes through accountChosen. For a CSV file that reads the file again with this
            // account's layout, and the second read finds the account already current, so it stops
            // at updatePreview.
            m_account->setCurrentIndex(known);
            return;
        }
    }
    updatePreview();
}

void ImportDialog::cancelRead()
{
    if (!m_control)
        return;
    // Clearing m_readAgain ensures a pending restart cannot turn the user's cancel into a new
    // read.
    m_control->cancel();
    m_readAgain = false;
}

void ImportDialog::waitForRead()
{
    // This is a loop because readFinished may start another read, either for m_readAgain or
    // through an account switch that reads a CSV file again.
    while (m_control) {
        m_reading.waitForFinished();
        readFinished();
    }
}

void ImportDialog::showReading(bool reading)
{
    // The bar restarts at 0 each time. The summary is refreshed so that the import button follows
    // the reading state.
    m_progress->setValue(0);
    m_progress->setVisible(reading);
    m_cancelRead->setVisible(reading);
    if (reading)
        m_progressTimer.start();
    else
        m_progressTimer.stop();
    updateSummary();
}

void ImportDialog::updatePreview()
{
    std::vector<store::ImportRow> rows;
    // With no rows, no account name or no database, the model is given an empty list. A failed
    // read through actions() does the same through value_or.
    if (store::Database* db = m_frame.database(); db && !m_statement.empty() && !account().isEmpty())
        rows = m_frame.actions()
                   .read([&] { return store::previewImport(*db, account(), m_statement, m_rules); })
                   .value_or(std::vector<store::ImportRow>());
    m_model->setRows(std::move(rows));
}

void ImportDialog::updateSummary()
{
    m_summary->setText(QStringLiteral("Операций: %1, отмечено для импорта: %2, уже есть на счете: %3")
                           .arg(m_model->rowCount())
                           .arg(m_model->tickedCount())
                           .arg(m_model->duplicateCount()));
    // These are the same conditions that importTicked checks again before it writes.
    m_import->setEnabled(m_model->tickedCount() > 0 && m_error->isHidden() && !m_control);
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
    // The kind is trimmed, so a kind of only spaces counts as empty.
    const QString kind = m_blankKind->currentText().trimmed();
    if (kind.isEmpty()) {
        m_frame.prompter().message(store::kAttentionTitle, QStringLiteral("Выберите или введите вид."));
        m_blankKind->setFocus();
        return;
    }
    // Kinds starting with a reserved prefix are refused here, just as in addRule.
    if (const auto prefix = store::reservedPrefixOf(kind)) {
        m_frame.prompter().message(store::kAttentionTitle, store::reservedKindMessage(*prefix));
        m_blankKind->setFocus();
        return;
    }
    m_model->setBlankKinds(kind);
}

// ---- The rules ------------------------------------------------------------------------------

void ImportDialog::fillRules()
{
    // The table is rebuilt from m_rules each time, row by row in the same order. That is what lets
    // removeRule use the table row as an index into m_rules.
    m_rulesTable->setRowCount(int(m_rules.size()));
    for (int i = 0; i < int(m_rules.size()); ++i) {
        const store::KindRule& r = m_rules[std::size_t(i)];
        m_rulesTable->setItem(i, 0, new QTableWidgetItem(r.side == store::RuleSide::Income ? kIncome : kExpense));
        m_rulesTable->setItem(i, 1, new QTableWidgetItem(r.contains));
        m_rulesTable->setItem(i, 2, new QTableWidgetItem(r.kind));
    }
}

void ImportDialog::addRule()
{
    const QString text = m_ruleText->text().trimmed();
    const QString kind = m_ruleKind->text().trimmed();
    if (text.isEmpty() || kind.isEmpty()) {
        m_frame.prompter().message(store::kAttentionTitle,
                                   QStringLiteral("Введите текст, который содержит описание, и вид."));
        (text.isEmpty() ? m_ruleText : m_ruleKind)->setFocus();
        return;
    }
    if (const auto prefix = store::reservedPrefixOf(kind)) {
        m_frame.prompter().message(store::kAttentionTitle, store::reservedKindMessage(*prefix));
        m_ruleKind->setFocus();
        return;
    }
    // Combo index 1 is kIncome because its items were added as {kExpense, kIncome}. A new rule
    // goes at the end, and duplicates are not checked.
    m_rules.push_back(
        {m_ruleSide->currentIndex() == 1 ? store::RuleSide::Income : store::RuleSide::Expense, text, kind});
    m_ruleText->clear();
    m_ruleKind->clear();
    fillRules();
    // The rules are saved as soon as they change, whether or not anything is imported later, and
    // the model applies them to the rows on screen.
    saveRules();
    m_model->applyRules(m_rules);
    m_ruleText->setFocus();
}

void ImportDialog::removeRule()
{
    // currentRow is -1 when nothing is selected, in which case nothing is removed.
    const int row = m_rulesTable->currentRow();
    if (row < 0 || row >= int(m_rules.size()))
        return;
    m_rules.erase(m_rules.begin() + row);
    fillRules();
    saveRules();
    m_model->applyRules(m_rules);
}

void ImportDialog::saveRules() const
{
    frame::writeSetting(kSection, kRulesKey, store::rulesToText(m_rules));
}

// ---- Writing --------------------------------------------------------------------------------

bool ImportDialog::importTicked()
{
    store::Database* db = m_frame.database();
    // This repeats the import button's conditions, because the method is also public and can be
    // called without the button.
    if (!db || m_model->tickedCount() == 0 || !m_error->isHidden() || m_control)
        return false;
    const QString target = account();
    // Kinds the books lack are offered once for the whole statement, as many as there are.
    const auto loaded = m_frame.actions().read([&] { return store::newKinds(*db, m_model->rows()); });
    if (!loaded)
        return false;
    // Up to three names are quoted, with "..." added when there are more. Five new kinds show as 5
    // followed by the first three names and "...".
    const std::vector<store::NewKind>& kinds = *loaded;
    bool addKinds = true;
    if (!kinds.empty()) {
        QStringList names;
        for (std::size_t i = 0; i < std::min<std::size_t>(kinds.size(), 3); ++i)
            names << QLatin1Char('"') + kinds[i].name + QLatin1Char('"');
        if (kinds.size() > 3)
            names << QStringLiteral("...");
        // Either answer goes on to import; the answer decides only whether the new kinds are added
        // to the books.
        addKinds = m_frame.prompter().question(
            QStringLiteral("Импорт"), QStringLiteral("Новых видов, которых нет в справочниках: %1 (%2). Добавить их "
                                                     "в справочники?")
                                          .arg(kinds.size())
                                          .arg(names.join(QStringLiteral(", "))));
    }
    int written = 0;
    // If the write fails, nothing below runs: the account, the statement mapping and the CSV
    // layout stay unsaved, and the dialog stays open.
    if (!m_frame.actions().run(db, QStringLiteral("импорт выписки"),
                               [&] { written = store::importRows(*db, target, m_model->rows(), addKinds); }))
        return false;
    frame::writeSetting(kSection, kAccountKey, target);
    // Remembers which household account this bank statement went to, so readFinished can select it
    // the next time the statement is read.
    if (!m_statementAccount.isEmpty())
        frame::writeSetting(kSection, statementKey(m_statementAccount), target);
    // The layout is saved under the account the rows went to, which is the key setFile and
    // accountChosen read back.
    if (store::formatOfPath(m_path) == store::StatementFormat::Csv)
        frame::writeSetting(kSection, csvKey(target), store::csvOptionsToText(csvOptions()));
    m_frame.prompter().message(QStringLiteral("Импорт"),
                               QStringLiteral("На счет \"%1\" записано операций: %2.").arg(target).arg(written));
    m_frame.reloadPage();
    accept();
    return true;
}

} // namespace vx::pages
