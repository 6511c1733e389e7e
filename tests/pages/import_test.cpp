/*
 * Widget tests for importing bank statements into an account. Each test writes an OFX, CSV or QIF
 * file next to a household, then opens an ImportDialog. The dialog reads the file on another
 * thread, waitForRead blocks until that is done, and its ImportModel holds one row per operation.
 * That row carries a tick, a mark (duplicate or no kind), a kind and an amount. importTicked or
 * the import button then writes the ticked rows. After that, store::loadRegister and the next
 * dialog show what the dialog remembered for that account: the rules, the CSV layout, and which
 * account a statement's own ID belongs to.
 */
#include "documents/html.h"
#include "file/database.h"
#include "file/household.h"
#include "frame/main_window.h"
#include "pages/import/import_dialog.h"
#include "pages/import/import_model.h"
#include "store/accounts.h"
#include "store/entries.h"
#include "store/kinds.h"
#include "support/store_constants.h"
#include "support/widget_fixture.h"
#include "support/widget_helpers.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

using namespace vx;
using pages::ImportDialog;
using pages::ImportModel;
using test::child;
using test::typeText;
using test::WidgetFixture;
using vx::test::kCard;

namespace {


// QVERIFY returns from this helper on failure, which is why it must return void.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}


// A household with Кошелек and Карта, on Карта an expense already entered by hand.
QString household(WidgetFixture& f)
{
    // Each account gets a balance of "0" in currency 1.
    const QString path = f.makeHousehold(QStringLiteral("h.vxl"));
    auto db = store::Database::open(path);
    store::createAccount(*db, {QStringLiteral("Кошелек"), QStringLiteral("0"), 1});
    store::createAccount(*db, {kCard, QStringLiteral("0"), 1});
    store::Entry e;
    e.type = store::EntryType::Expense;
    e.date = QDate(2026, 3, 2);
    e.kind = QStringLiteral("Продукты");
    // Matches the first OFX operation on date and amount (2026-03-02, −1234.50), so that row
    // counts as already entered.
    e.amount = store::Money::fromDouble(1234.5);
    e.comment = QStringLiteral("пятёрочка у дома");
    store::createEntry(*db, kCard, e);
    return path;
}

QByteArray ofx()
{
    // An SGML-style OFX with three operations: the hand-entered expense, a salary credit, and a
    // pharmacy debit that no kind covers.
    return QStringLiteral("OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:UTF-8\nCHARSET:NONE\n"
                          "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX><BANKMSGSRSV1><STMTTRNRS>"
                          "<TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>RUB<BANKACCTFROM>"
                          "<BANKID>1<ACCTID>2<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>\n"
                          "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260302<TRNAMT>-1234.50<FITID>1<NAME>Пятёрочка</STMTTRN>\n"
                          "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20260305<TRNAMT>50000.00<FITID>2<NAME>Зарплата</STMTTRN>\n"
                          "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260306<TRNAMT>-99.99<FITID>3<NAME>Аптека 36.6</STMTTRN>\n"
                          "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n")
        .toUtf8();
}

std::vector<QString> cardEntries(frame::MainWindow& w)
{
    // Each register row is flattened to date|description|income|expense|comment, so whole rows
    // compare as strings.
    const store::Register r = store::loadRegister(*w.database(), kCard);
    std::vector<QString> out;
    for (std::size_t i = 0; i < r.size(); ++i)
        out.push_back(r.dateText(i) + QLatin1Char('|') + r.description(i) + QLatin1Char('|') + r.incomeText(i) +
                      QLatin1Char('|') + r.expenseText(i) + QLatin1Char('|') + r.comment(i));
    return out;
}

} // namespace

class ImportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuItemPreviewRulesAndImport();
    void csvLayoutChosenReportedAndRemembered();
    void readOnAnotherThreadCancelledOrSaysWhyEmpty();
    void rowsWithoutAKindAndTheStatementsOwnAccount();

private:
    // A private member function, not a slot, so QTest never runs it as a test of its own.
    void driveDialog(ImportDialog* dlg, bool& worked);
};

void ImportTest::menuItemPreviewRulesAndImport()
{
    WidgetFixture f;
    const QString empty = f.makeHousehold(QStringLiteral("empty.vxl"));
    auto& w = f.start(empty);
    QMenu* fileMenu = w.menuBar()->actions().front()->menu();
    // Emitting aboutToShow makes the window update its actions as it does when the File menu
    // opens.
    Q_EMIT fileMenu->aboutToShow();
    // A file with no accounts has nowhere to import to.
    QVERIFY(!w.action(frame::Command::Import)->isEnabled()); // no account to write into
    w.close();

    const QString path = household(f);
    const QString statement = f.pathOf(QStringLiteral("выписка.ofx"));
    writeFile(statement, ofx());
    auto& w2 = f.start(path);
    // The Карта register is open so that the test can later check it was rebuilt after the import.
    w2.navigate(QStringLiteral("moneyshow"), kCard);
    f.settle();
    Q_EMIT w2.menuBar()->actions().front()->menu()->aboutToShow();
    QVERIFY(w2.action(frame::Command::Import)->isEnabled());

    f.prompter.openFiles = {statement};
    bool worked = false;
    // The zero-delay timer fires inside the modal loop of the dialog that the Import action opens.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<ImportDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        driveDialog(dlg, worked);
        if (dlg->isVisible()) // a failed check must not leave the modal dialog waiting
            dlg->reject();
    });
    w2.action(frame::Command::Import)->trigger();
    f.settle();
    QVERIFY(worked);
    // Two operations are written, because the duplicate row stays unticked.
    QCOMPARE(f.prompter.messages, QStringList{QStringLiteral("Импорт|На счет \"Карта\" записано операций: 2.")});
    // The imported rows take their kinds as descriptions and the statement's text as comments.
    // They are sorted in by date around the hand entry.
    QCOMPARE(cardEntries(w2), (std::vector<QString>{
                                  QStringLiteral("02.03.2026|Продукты||1234.50 руб.|пятёрочка у дома"),
                                  QStringLiteral("05.03.2026|Зарплата|50000.00 руб.||Зарплата"),
                                  QStringLiteral("06.03.2026|Здоровье||99.99 руб.|Аптека 36.6"),
                              }));
    // The kind that the typed rule gave is added to the expense book.
    QVERIFY(store::bookHasKind(*w2.database(), store::KindBook::Expense, QStringLiteral("Здоровье")));

    // The register shown was built again, and the rules are there next time.
    auto* grid = w2.currentPage()->findChild<QAbstractItemView*>(QStringLiteral("Grid"));
    QVERIFY(grid);
    QCOMPARE(grid->model()->rowCount(), 3);
    // A new dialog brings back the rule and offers the account last imported to.
    ImportDialog again(w2, &w2);
    QCOMPARE(child<QTableWidget>(&again, "rulesTable")->rowCount(), 1);
    QCOMPARE(child<QComboBox>(&again, "accountCombo")->currentText(), kCard);
    // Importing the same statement again finds every row there already.
    again.setFile(statement);
    again.waitForRead();
    // All three operations are on the account now, so all three are duplicates and nothing is left
    // to import.
    QCOMPARE(again.model()->duplicateCount(), 3);
    QVERIFY(!child<QPushButton>(&again, "importButton")->isEnabled());
    // Every scripted file and answer in the prompter must have been consumed.
    QVERIFY(f.prompter.allUsed());
}

void ImportTest::driveDialog(ImportDialog* dlg, bool& worked)
{
    // The tester checks the model's signals and indexes for as long as this function runs.
    QAbstractItemModelTester tester(dlg->model());
    child<QComboBox>(dlg, "accountCombo")->setCurrentText(kCard);
    // Browse takes its file from prompter.openFiles and starts the read.
    QTest::mouseClick(child<QPushButton>(dlg, "browseButton"), Qt::LeftButton);
    dlg->waitForRead();
    ImportModel* m = dlg->model();
    QCOMPARE(m->rowCount(), 3);
    // The CSV layout options stay hidden for an OFX file.
    QVERIFY(!child<QWidget>(dlg, "csvOptions")->isVisible());
    // Entered by hand already: marked and unticked.
    QCOMPARE(m->index(0, ImportModel::Mark).data().toString(), QStringLiteral("Дубликат"));
    QCOMPARE(m->index(0, ImportModel::Tick).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(m->index(1, ImportModel::Tick).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Amounts keep the statement's sign and its two decimals.
    QCOMPARE(m->index(2, ImportModel::Amount).data().toString(), QStringLiteral("-99.99"));
    QCOMPARE(m->index(2, ImportModel::Kind).data().toString(), QString());
    // No rule gave it a kind: said in the grid; the row is numbered as the statement's third.
    QCOMPARE(m->index(2, ImportModel::Mark).data().toString(), QStringLiteral("Без вида"));
    // Line is numbered from 1 in statement order.
    QCOMPARE(m->index(2, ImportModel::Line).data().toInt(), 3);
    QCOMPARE(m->headerData(ImportModel::Line, Qt::Horizontal).toString(), QStringLiteral("№"));

    // A rule typed in gives the kind at once.
    child<QComboBox>(dlg, "ruleSideCombo")->setCurrentIndex(0); // Расход
    // The rule is typed in upper case and still matches "Аптека 36.6".
    child<QLineEdit>(dlg, "ruleTextEdit")->setText(QStringLiteral("АПТЕКА"));
    child<QLineEdit>(dlg, "ruleKindEdit")->setText(QStringLiteral("Здоровье"));
    QTest::mouseClick(child<QPushButton>(dlg, "addRuleButton"), Qt::LeftButton);
    QCOMPARE(m->index(2, ImportModel::Kind).data().toString(), QStringLiteral("Здоровье"));
    // Once the row has a kind, its "no kind" mark is cleared.
    QCOMPARE(m->index(2, ImportModel::Mark).data().toString(), QString());
    QCOMPARE(child<QTableWidget>(dlg, "rulesTable")->rowCount(), 1);
    // A kind typed into the grid stays whatever the rules say.
    QVERIFY(m->setData(m->index(1, ImportModel::Kind), QStringLiteral("Зарплата")));
    QCOMPARE(child<QLabel>(dlg, "summaryLabel")->text(),
             QStringLiteral("Операций: 3, отмечено для импорта: 2, уже есть на счете: 1"));

    // worked is set only after the click, and a failed check above returns before it, so the
    // caller can tell the checks all passed.
    QTest::mouseClick(child<QPushButton>(dlg, "importButton"), Qt::LeftButton);
    worked = true;
}

void ImportTest::csvLayoutChosenReportedAndRemembered()
{
    WidgetFixture f;
    const QString path = household(f);
    const QString statement = f.pathOf(QStringLiteral("bank.csv"));
    // Encoded in Windows-1251, with a quoted description that holds doubled quotes and a
    // semicolon. It also uses decimal commas and separate income and expense columns.
    writeFile(statement, documents::toWindows1251(QStringLiteral("Дата;Описание;Приход;Расход\r\n"
                                                      "07.03.2026;\"ООО \"\"Ромашка\"\"; обед\";;350,00\r\n"
                                                      "08.03.2026;Кешбэк;12,30;\r\n")));
    auto& w = f.start(path);
    {
        ImportDialog dlg(w, &w);
        dlg.show();
        child<QComboBox>(&dlg, "accountCombo")->setCurrentText(kCard);
        dlg.setFile(statement);
        dlg.waitForRead();
        QVERIFY(child<QWidget>(&dlg, "csvOptions")->isVisible());
        QCOMPARE(child<QComboBox>(&dlg, "encodingCombo")->currentIndex(), 1); // guessed from the bytes
        // The default columns read the description as the amount: the line is named, nothing can be written.
        auto* error = child<QLabel>(&dlg, "errorLabel");
        QVERIFY(error->isVisible());
        QVERIFY2(error->text().startsWith(QStringLiteral("Строка 2: не удалось прочитать сумму")),
                 qPrintable(error->text()));
        // The error names file content, so it must stay plain text.
        QCOMPARE(error->textFormat(), Qt::PlainText);
        QVERIFY(!child<QPushButton>(&dlg, "importButton")->isEnabled());

        // Index 1 switches to separate income and expense columns. The columns are numbered from
        // 1, so 2 is the description, 3 the income and 4 the expense.
        child<QComboBox>(&dlg, "amountModeCombo")->setCurrentIndex(1);
        child<QSpinBox>(&dlg, "incomeColumnSpin")->setValue(3);
        child<QSpinBox>(&dlg, "expenseColumnSpin")->setValue(4);
        child<QSpinBox>(&dlg, "descriptionColumnSpin")->setValue(2);
        dlg.waitForRead(); // each change read the file again, the last one counts
        QVERIFY(!error->isVisible());
        QCOMPARE(dlg.model()->rowCount(), 2);
        // The CSV quoting is undone: the doubled quotes become single ones, and the semicolon
        // stays inside the text.
        QCOMPARE(dlg.model()->index(0, ImportModel::Text).data().toString(), QStringLiteral("ООО \"Ромашка\"; обед"));
        QCOMPARE(dlg.model()->index(1, ImportModel::Amount).data().toString(), QStringLiteral("12.30"));
        // importTicked writes the ticked rows straight away, without the modal loop.
        QVERIFY(dlg.importTicked());
    }
    QCOMPARE(cardEntries(w).size(), std::size_t(3));
    // In date order this row is index 1, after the hand entry of 02.03. No kind was given, so its
    // description is blank.
    QCOMPARE(cardEntries(w)[1], QStringLiteral("07.03.2026|||350.00 руб.|ООО \"Ромашка\"; обед"));

    // The layout is remembered for the account.
    ImportDialog dlg(w, &w);
    // Choosing the account brings back its encoding and columns.
    child<QComboBox>(&dlg, "accountCombo")->setCurrentText(kCard);
    QCOMPARE(child<QComboBox>(&dlg, "encodingCombo")->currentIndex(), 1);
    QCOMPARE(child<QSpinBox>(&dlg, "expenseColumnSpin")->value(), 4);
    dlg.setFile(statement);
    dlg.waitForRead();
    // Both CSV operations are now on Карта, so both are duplicates.
    QCOMPARE(dlg.model()->duplicateCount(), 2);
}

void ImportTest::readOnAnotherThreadCancelledOrSaysWhyEmpty()
{
    WidgetFixture f;
    auto& w = f.start(household(f));
    ImportDialog dlg(w, &w);
    dlg.show();
    auto* error = child<QLabel>(&dlg, "errorLabel");
    auto* progress = child<QWidget>(&dlg, "readProgress");
    auto* cancel = child<QPushButton>(&dlg, "cancelReadButton");

    // A large statement: the dialog shows the progress and "Отмена" while it is read, and the
    // rows never come once cancelled.
    QByteArray big = "Дата;Сумма;Описание\n";
    // The file is 100,000 rows, large enough that the read is still running when setFile returns.
    for (int i = 0; i < 100'000; ++i)
        big += "01.03.2026;-1,00;Кофе\n";
    const QString bigPath = f.pathOf(QStringLiteral("big.csv"));
    writeFile(bigPath, big);
    dlg.setFile(bigPath);
    // setFile only starts the read. While it runs, the progress and the Cancel button show, and
    // Import stays disabled.
    QVERIFY(dlg.isReading());
    QVERIFY(progress->isVisible());
    QVERIFY(cancel->isVisible());
    QVERIFY(!child<QPushButton>(&dlg, "importButton")->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    // After a cancel, no rows arrive and the error says the read was stopped.
    dlg.waitForRead();
    QVERIFY(!progress->isVisible());
    QCOMPARE(error->text(), QStringLiteral("Чтение выписки прервано."));
    QCOMPARE(dlg.model()->rowCount(), 0);
    QVERIFY(!child<QPushButton>(&dlg, "importButton")->isEnabled());

    // Read to the end the same file gives its rows; files that give none say why.
    dlg.setFile(bigPath);
    dlg.waitForRead();
    QVERIFY(error->isHidden());
    // Setting the same file again reads it to the end, with every row.
    QCOMPARE(dlg.model()->rowCount(), 100'000);
    // Each case is a file with no operations, paired with the start of the error text it must
    // give.
    const struct {
        const char* name;
        QByteArray bytes;
        QString says;
    } empty[] = {
        {"tags.ofx", "<OFX></OFX>", QStringLiteral("В выписке нет операций (элементов <STMTTRN>).")},
        {"header.csv", "Дата;Сумма;Описание\r\n", QStringLiteral("В файле нет строк с операциями после строк заголовка (1).")},
        {"nothing.qif", "!Type:Bank\n", QStringLiteral("В файле нет операций:")},
        {"zero.qif", "", QStringLiteral("Файл пуст.")},
    };
    for (const auto& c : empty) {
        const QString path = f.pathOf(QString::fromLatin1(c.name));
        writeFile(path, c.bytes);
        dlg.setFile(path);
        dlg.waitForRead();
        QVERIFY2(error->isVisible() && error->text().startsWith(c.says), qPrintable(error->text()));
    }

    // Kinds the books lack are asked about once, by number; declined, the entries are still written.
    const QString qif = f.pathOf(QStringLiteral("kinds.qif"));
    // A QIF with three records. Each has D for the date, T for the amount, P for the payee and L
    // for the category, and ^ ends a record. Аптеки is used twice and Кешбэк once.
    writeFile(qif, QStringLiteral("!Type:Bank\nD10.03.2026\nT-10\nPА\nLАптеки\n^\nD11.03.2026\nT-20\nPБ\nLАптеки\n^\n"
                                  "D12.03.2026\nT30\nPВ\nLКешбэк\n^\n")
                       .toUtf8());
    child<QComboBox>(&dlg, "accountCombo")->setCurrentText(kCard);
    dlg.setFile(qif);
    dlg.waitForRead();
    // The one question about new kinds is answered no.
    f.prompter.answers = {false};
    QVERIFY(dlg.importTicked());
    // Each new kind is counted and listed once, even though Аптеки appears on two rows.
    QCOMPARE(f.prompter.questions, QStringList{QStringLiteral("Импорт|Новых видов, которых нет в справочниках: 2 "
                                                              "(\"Аптеки\", \"Кешбэк\"). Добавить их в справочники?")});
    // The entries are written even though the kinds were declined: the hand entry plus three makes
    // four.
    QCOMPARE(cardEntries(w).size(), std::size_t(4));
    QVERIFY(!store::bookHasKind(*w.database(), store::KindBook::Expense, QStringLiteral("Аптеки")));
    QVERIFY(f.prompter.allUsed());
}

void ImportTest::rowsWithoutAKindAndTheStatementsOwnAccount()
{
    WidgetFixture f;
    const QString path = household(f);
    // Writes an OFX whose BANKACCTFROM carries the given account ID and has three operations
    // without kinds.
    const auto statement = [&](const char* name, const char* accountId) {
        const QString file = f.pathOf(QString::fromLatin1(name));
        writeFile(file, QStringLiteral("<OFX><BANKACCTFROM><BANKID>1<ACCTID>%1</BANKACCTFROM><BANKTRANLIST>\n"
                                       "<STMTTRN><DTPOSTED>20260310<TRNAMT>-10.00<NAME>Кафе</STMTTRN>\n"
                                       "<STMTTRN><DTPOSTED>20260311<TRNAMT>-20.00<NAME>Кино</STMTTRN>\n"
                                       "<STMTTRN><DTPOSTED>20260312<TRNAMT>30.00<NAME>Кешбэк</STMTTRN>\n"
                                       "</BANKTRANLIST></OFX>\n")
                            .arg(QString::fromLatin1(accountId))
                            .toUtf8());
        return file;
    };
    const QString wallet = QStringLiteral("Кошелек");
    const QString first = statement("first.ofx", "40817-1");
    auto& w = f.start(path);
    {
        ImportDialog dlg(w, &w);
        child<QComboBox>(&dlg, "accountCombo")->setCurrentText(wallet);
        dlg.setFile(first);
        dlg.waitForRead();
        ImportModel* m = dlg.model();
        // None of the three operations has a kind, and the label counts them.
        QCOMPARE(m->blankKindCount(), 3);
        QCOMPARE(child<QLabel>(&dlg, "blankKindLabel")->text(), QStringLiteral("Строк без вида: 3. Вид для них:"));
        // One kind typed into a grid cell; the others get one kind at once, unticked rows none.
        QVERIFY(m->setData(m->index(2, ImportModel::Kind), QStringLiteral("Зарплата")));
        QVERIFY(m->setData(m->index(1, ImportModel::Tick), Qt::Unchecked, Qt::CheckStateRole));
        auto* blankButton = child<QPushButton>(&dlg, "blankKindButton");
        QTest::mouseClick(blankButton, Qt::LeftButton);
        // Filling blank kinds with an empty choice only gives a warning.
        QCOMPARE(f.prompter.messages.takeFirst(), QStringLiteral("Внимание!|Выберите или введите вид."));
        child<QComboBox>(&dlg, "blankKindCombo")->setCurrentText(QStringLiteral("Прочие расходы"));
        QTest::mouseClick(blankButton, Qt::LeftButton);
        // Only ticked rows that still have no kind are filled, so row 1 (unticked) and row 2
        // (typed) keep their own kinds.
        QCOMPARE(m->index(0, ImportModel::Kind).data().toString(), QStringLiteral("Прочие расходы"));
        QCOMPARE(m->index(1, ImportModel::Kind).data().toString(), QString());
        QCOMPARE(m->index(2, ImportModel::Kind).data().toString(), QStringLiteral("Зарплата"));
        QCOMPARE(m->index(0, ImportModel::Mark).data().toString(), QString());
        // With no ticked row left without a kind, the button is disabled.
        QVERIFY(!blankButton->isEnabled());
        QVERIFY(dlg.importTicked());
        f.prompter.messages.clear();
    }
    const store::Register r = store::loadRegister(*w.database(), wallet);
    // The unticked row is not written, so two entries land on Кошелек, in date order.
    QCOMPARE(r.size(), std::size_t(2));
    QCOMPARE(r.description(0), QStringLiteral("Прочие расходы"));
    QCOMPARE(r.description(1), QStringLiteral("Зарплата"));

    // Another statement goes to Карта, which the dialog then offers first ...
    {
        ImportDialog dlg(w, &w);
        child<QComboBox>(&dlg, "accountCombo")->setCurrentText(kCard);
        // A statement with another account ID goes to Карта, the account last used.
        dlg.setFile(statement("other.ofx", "99"));
        dlg.waitForRead();
        QVERIFY(dlg.importTicked());
    }
    // ... except for a statement of an account imported before: it goes where it went then.
    ImportDialog dlg(w, &w);
    // A new dialog first offers the account imported to last.
    QCOMPARE(child<QComboBox>(&dlg, "accountCombo")->currentText(), kCard);
    dlg.setFile(first);
    dlg.waitForRead();
    // The statement's account ID was imported to Кошелек before, so reading it switches the choice
    // back there.
    QCOMPARE(child<QComboBox>(&dlg, "accountCombo")->currentText(), wallet);
    // The two written rows are found again as duplicates, and the unticked one is not.
    QCOMPARE(dlg.model()->duplicateCount(), 2);
    f.prompter.messages.clear();
    QVERIFY(f.prompter.allUsed());
}

// QTEST_MAIN runs the slots in an application, and the moc include serves the Q_OBJECT class in
// this .cpp.
QTEST_MAIN(ImportTest)
#include "import_test.moc"
