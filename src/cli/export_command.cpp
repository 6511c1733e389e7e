/*
 * Runs the `export` subcommand: reads the words that name a document and the household file,
 * checks every option, opens the household and builds one page's document into --output. The
 * accounts list, register, plans and debts pass through the page views to HTML written as
 * Windows-1251, to a PDF drawn with the print layout, or to UTF-8 CSV. The whole-base journal, qif
 * and csv go through exportHousehold instead. On both paths checkOutputTarget runs before
 * openHousehold, so no password is asked for a target that cannot be written.
 */
#include "cli/export_command.h"

#include "documents/household_export.h"
#include "documents/html.h"
#include "documents/page_csv.h"
#include "documents/page_documents.h"
#include "documents/page_views.h"
#include "file/database.h"
#include "file/error.h"
#include "frame/document_printing.h"
#include "store/accounts.h"
#include "store/currencies.h"
#include "store/entries.h"
#include "store/household_books.h"
#include "store/loans.h"
#include "store/plans.h"

#include <QCommandLineParser>
#include <QDate>

namespace vx::cli {

namespace {

const QString kDescription =
    QStringLiteral("Сохраняет список счетов, счет, планирование или долги в HTML, PDF или CSV, "
                   "а всю базу - журналом (ledger, hledger), в QIF или CSV.");

enum class Format { Html, Pdf, Csv };

// A currency chosen by its name or its sign.
// "given" (money lent: "Вам должны") or "taken" (money borrowed: "Вы должны"), or the kind itself.
std::optional<store::DebtKind> debtKindOfWord(const QString& word)
{
    // "given" and "taken" are tried before store::debtKindOf, mapping to money owed to you and
    // money you owe. Any other word, such as a kind's own name, is left to store::debtKindOf, and
    // its empty result makes runExport refuse the kind.
    if (word == QLatin1String("given"))
        return store::DebtKind::OwedToYou;
    if (word == QLatin1String("taken"))
        return store::DebtKind::YouOwe;
    return store::debtKindOf(word);
}

// The debt register as its page shows it in the same view; HTML is the saved document, PDF the
// printed one.
void makeDebtsDocument(store::Database& db, const store::DebtView& view, Format format, const QDate& today,
                       QString& html, QString& csv)
{
    // The register is loaded for today with the view's filters, then shaped by its kind. Only one
    // of html and csv is filled, and runExport uses the same format to pick which one to write.
    const documents::DebtRegisterView shown =
        documents::debtRegisterView(store::loadDebtRegister(db, view, today), view.kind);
    if (format == Format::Csv)
        csv = documents::debtRegisterCsv(shown);
    else
        html = documents::debtRegisterDocument(
            shown, format == Format::Pdf ? documents::DebtDocument::Printed : documents::DebtDocument::Saved, today);
}

// journal, qif or csv: every account at once, in formats other programs read.
int exportHousehold(const QCommandLineParser& parser, const QString& what, const QString& file)
{
    // These options only shape a page document, so naming any of them with journal, qif or csv is
    // refused by its name: e.g. --account with csv gives "Для csv параметр --account не
    // задается.".
    for (const char* option : {"format", "account", "currency"})
        if (parser.isSet(QString::fromLatin1(option)))
            return fail(QStringLiteral("Для %1 параметр --%2 не задается.").arg(what, QString::fromLatin1(option)));
    const QString path = parser.value(QStringLiteral("output"));
    // There is no standard-output fallback here: the text only goes to the file named by --output.
    if (path.isEmpty())
        return fail(QStringLiteral("Укажите файл для выгрузки: --output ФАЙЛ."));
    checkOutputTarget(path);
    auto db = openHousehold(file);
    const store::HouseholdBooks books = store::loadHouseholdBooks(*db);
    const QString text = what == QLatin1String("journal") ? documents::householdJournal(books)
        : what == QLatin1String("qif")                     ? documents::householdQif(books)
                                                           : documents::householdCsv(books);
    frame::writeFileBytes(path, text.toUtf8());
    return 0;
}

int runExport(const Subcommand& command, const QStringList& arguments)
{
    QCommandLineParser parser;
    setUpParser(parser, command);
    parser.addPositionalArgument(
        QStringLiteral("что"),
        QStringLiteral("accounts (список счетов), register СЧЕТ, plans (планирование) или debts ВИД (долги; ВИД: "
                       "given - вам должны, taken - вы должны, или сами слова \"Вам должны\", \"Вы должны\"); "
                       "вся база: journal (журнал для ledger и hledger), qif или csv (все счета, без --format)."),
        QStringLiteral("accounts|register СЧЕТ|plans|debts ВИД|journal|qif|csv"));
    const QCommandLineOption account(
        QStringLiteral("account"),
        QStringLiteral("Планирование или долги только этого счета (по умолчанию все счета)."), QStringLiteral("счет"));
    const QCommandLineOption currency(
        QStringLiteral("currency"),
        QStringLiteral("Показать суммы счета, планирования или долгов в этой валюте (название или обозначение)."),
        QStringLiteral("валюта"));
    const QCommandLineOption order(QStringLiteral("order"),
                                   QStringLiteral("Порядок записей счета, планирования или долгов: asc или desc."),
                                   QStringLiteral("порядок"), QStringLiteral("asc"));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("html, pdf или csv."),
                                    QStringLiteral("формат"));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("Файл, в который записать документ."),
                                    QStringLiteral("файл"));
    parser.addOptions({account, currency, order, format, output});
    // parse has already printed the help or the usage error; --help ends with status 0, anything
    // else with 1.
    if (!parse(parser, command.name, arguments))
        return parser.isSet(QStringLiteral("help")) ? 0 : 1;

    // "accounts FILE", "register ACCOUNT FILE", "plans FILE" or "debts KIND FILE"; the file may also
    // come first, as --help shows it.
    const QStringList wholeHousehold = {QStringLiteral("journal"), QStringLiteral("qif"), QStringLiteral("csv")};
    const QStringList documents = QStringList{QStringLiteral("accounts"), QStringLiteral("register"),
                                              QStringLiteral("plans"), QStringLiteral("debts")}
        + wholeHousehold;
    QStringList words = parser.positionalArguments();
    // Lets the file come first. When the first word is not a document but the second is, the first
    // moves to the end, so "base.vxl register Cash" becomes "register Cash base.vxl" and the file
    // is always the last word.
    if (words.size() >= 2 && !documents.contains(words[0]) && documents.contains(words[1]))
        words.append(words.takeFirst());
    const QString what = words.value(0);
    // A whole-base word followed by just its file goes to exportHousehold before --format or
    // --output are checked here. With an extra word it falls through and is refused below, because
    // only register and debts take three words.
    if (wholeHousehold.contains(what) && words.size() == 2)
        return exportHousehold(parser, what, words.last());
    const bool isRegister = what == QLatin1String("register");
    const bool isPlans = what == QLatin1String("plans");
    const bool isDebts = what == QLatin1String("debts");
    if (!documents.contains(what) || words.size() != (isRegister || isDebts ? 3 : 2))
        return fail(QStringLiteral("Укажите accounts ФАЙЛ, register СЧЕТ ФАЙЛ, plans ФАЙЛ или debts ВИД ФАЙЛ."));
    // debts takes its kind as the middle word, e.g. "debts taken base.vxl"; for any other document
    // debtKind stays empty.
    const std::optional<store::DebtKind> debtKind = isDebts ? debtKindOfWord(words.value(1)) : std::nullopt;
    if (isDebts && !debtKind)
        return fail(QStringLiteral("Вид долгов: given (вам должны) или taken (вы должны)."));
    // Lowercased, so "PDF" is accepted. An absent --format reads as the empty string and is
    // refused like an unknown one.
    const QString formatText = parser.value(format).toLower();
    Format kind;
    if (formatText == QLatin1String("html"))
        kind = Format::Html;
    else if (formatText == QLatin1String("pdf"))
        kind = Format::Pdf;
    else if (formatText == QLatin1String("csv"))
        kind = Format::Csv;
    else
        return fail(QStringLiteral("Укажите --format html, pdf или csv."));
    if (parser.value(output).isEmpty())
        return fail(QStringLiteral("Укажите файл для документа: --output ФАЙЛ."));
    // --order defaults to asc, so this check fails only for an explicit other value, compared
    // without regard to case.
    const QString orderText = parser.value(order).toLower();
    if (orderText != QLatin1String("asc") && orderText != QLatin1String("desc"))
        return fail(QStringLiteral("Порядок записей: asc или desc."));
    // The accounts list takes neither option. --currency works only for register, plans and debts;
    // --account only for plans and debts, since a register names its account as a word.
    if (!isRegister && !isPlans && !isDebts && parser.isSet(currency))
        return fail(QStringLiteral(
            "Валюту можно выбрать только для счета (register), планирования (plans) или долгов (debts)."));
    if (!isPlans && !isDebts && parser.isSet(account))
        return fail(QStringLiteral("Счет (--account) выбирается только для планирования (plans) или долгов (debts)."));

    // A target no document may take is refused before the password is asked.
    checkOutputTarget(parser.value(output));
    // The file is the last word after the reordering above. openHousehold throws StoreError (a
    // wrong password included), which is reported in Russian with status 1.
    auto db = openHousehold(words.last());
    const QDate today = QDate::currentDate();
    const store::SortOrder sortOrder =
        orderText == QLatin1String("desc") ? store::SortOrder::Descending : store::SortOrder::Ascending;
    std::optional<qint64> currencyId;
    // The currency is looked up in this household's book, so it can only be resolved once the file
    // is open. A name that matches nothing ends the command before any document is built.
    if (parser.isSet(currency)) {
        if (const auto named = currencyNamed(*db, parser.value(currency)))
            currencyId = named->id;
        else
            return fail(QStringLiteral("Валюта \"%1\" не найдена.").arg(parser.value(currency)));
    }
    QString html, csv;
    if (isRegister) {
        const QString account = words.value(1);
        // An unknown account name shows only through accountFound(), not as a throw.
        const store::Register reg = store::loadRegister(*db, account, sortOrder, currencyId);
        if (!reg.accountFound())
            return fail(QStringLiteral("Счет \"%1\" не найден.").arg(account));
        const documents::AccountRegisterView view = documents::accountRegisterView(reg);
        if (kind == Format::Csv)
            csv = documents::accountRegisterCsv(view);
        else
            html = documents::accountRegisterDocument(view, today);
    } else if (isPlans) {
        // The page's view: every account or one, own currencies or one, in the order asked.
        const QStringList names = store::accountNames(*db);
        // An empty book is refused before the view is built. Without --account, planView.account
        // stays the empty string; only a given name is checked against the book.
        if (names.isEmpty())
            return fail(QStringLiteral("В базе данных нет счетов."));
        store::PlanView planView;
        planView.account = parser.value(account);
        if (parser.isSet(account) && !names.contains(planView.account))
            return fail(QStringLiteral("Счет \"%1\" не найден.").arg(planView.account));
        planView.currencyId = currencyId;
        planView.order = sortOrder;
        const documents::PlanRegisterView view =
            documents::planRegisterView(store::loadPlanRegister(*db, planView, today));
        if (kind == Format::Csv)
            csv = documents::planRegisterCsv(view);
        else
            html = documents::planRegisterDocument(view, today);
    } else if (isDebts) {
        // The register's view: every account or one, own currencies or one, in the order asked.
        store::DebtView debtView;
        debtView.kind = *debtKind;
        debtView.account = parser.value(account);
        // Only an account given with --account is checked against the book; without it,
        // debtView.account is the empty string.
        if (parser.isSet(account) && !store::accountNames(*db).contains(debtView.account))
            return fail(QStringLiteral("Счет \"%1\" не найден.").arg(debtView.account));
        debtView.currencyId = currencyId;
        debtView.order = sortOrder;
        makeDebtsDocument(*db, debtView, kind, today, html, csv);
    } else {
        const documents::AccountsListView view = documents::accountsListView(store::loadAccountsOverview(*db));
        if (view.rows.empty())
            return fail(QStringLiteral("В базе данных нет счетов."));
        if (kind == Format::Csv)
            csv = documents::accountsListCsv(view);
        else
            html = documents::accountsListDocument(view, today);
    }

    const QString path = parser.value(output);
    // HTML is encoded as Windows-1251 and CSV as UTF-8. PDF is drawn from the HTML with the print
    // page layout, which is why needsGui is set.
    switch (kind) {
    case Format::Html:
        frame::writeFileBytes(path, documents::toWindows1251(html));
        break;
    case Format::Pdf:
        frame::writePdf(html, path, frame::printPageLayout());
        break;
    case Format::Csv:
        frame::writeFileBytes(path, csv.toUtf8());
        break;
    }
    return 0;
}

} // namespace

Subcommand exportSubcommand()
{
    Subcommand command;
    command.name = QStringLiteral("export");
    command.description = kDescription;
    command.needsGui = true; // PDF output draws the document
    // The lambda builds the descriptor again, to hand runExport the name and description its
    // parser shows.
    command.run = [](const QStringList& arguments) { return runExport(exportSubcommand(), arguments); };
    return command;
}

} // namespace vx::cli
