#include "cli/export_command.h"

#include "documents/html.h"
#include "documents/page_csv.h"
#include "documents/page_documents.h"
#include "documents/page_views.h"
#include "frame/document_printing.h"
#include "store/accounts.h"
#include "store/currencies.h"
#include "store/database.h"
#include "store/entries.h"
#include "store/error.h"
#include "store/loans.h"

#include <QCommandLineParser>
#include <QDate>

namespace vx::cli {

namespace {

const QString kDescription = QStringLiteral("Сохраняет список счетов, счет или долги в HTML, PDF или CSV.");

enum class Format { Html, Pdf, Csv };

// ---- debts KIND -----------------------------------------------------------------------------

// "given" (money lent: "Вам должны") or "taken" (money borrowed: "Вы должны"), or the kind itself.
std::optional<store::DebtKind> debtKindOfWord(const QString& word)
{
    if (word == QLatin1String("given"))
        return store::DebtKind::OwedToYou;
    if (word == QLatin1String("taken"))
        return store::DebtKind::YouOwe;
    return store::debtKindOf(word);
}

struct DebtsRequest {
    store::DebtKind kind = store::DebtKind::OwedToYou;
    QString account;                 // empty: every account
    std::optional<QString> currency; // name or sign
    store::SortOrder order = store::SortOrder::Ascending;
};

// The debt register as the page shows it in the same view, or the reason there is none.
std::optional<documents::DebtRegisterView> debtRegisterViewOf(store::Database& db, const DebtsRequest& request,
                                                              const QDate& today, QString& problem)
{
    store::DebtView view;
    view.kind = request.kind;
    view.order = request.order;
    if (!request.account.isEmpty()) {
        if (!store::accountNames(db).contains(request.account)) {
            problem = QStringLiteral("Счет \"%1\" не найден.").arg(request.account);
            return std::nullopt;
        }
        view.account = request.account;
    }
    if (request.currency) {
        for (const store::Currency& c : store::listCurrencies(db))
            if (c.name == *request.currency || c.sign == *request.currency)
                view.currencyId = c.id;
        if (!view.currencyId) {
            problem = QStringLiteral("Валюта \"%1\" не найдена.").arg(*request.currency);
            return std::nullopt;
        }
    }
    return documents::debtRegisterView(store::loadDebtRegister(db, view, today), request.kind);
}

// ---- the command ----------------------------------------------------------------------------

int runExport(const Subcommand& command, const QStringList& arguments)
{
    QCommandLineParser parser;
    setUpParser(parser, command);
    parser.addPositionalArgument(
        QStringLiteral("что"),
        QStringLiteral("accounts (список счетов), register СЧЕТ или debts ВИД (given: вам должны, taken: вы должны; "
                       "или сами слова \"Вам должны\", \"Вы должны\")."),
        QStringLiteral("accounts|register СЧЕТ|debts ВИД"));
    const QCommandLineOption currency(
        QStringLiteral("currency"),
        QStringLiteral("Показать суммы счета или долгов в этой валюте (название или обозначение)."),
        QStringLiteral("валюта"));
    const QCommandLineOption order(QStringLiteral("order"),
                                   QStringLiteral("Порядок записей счета или долгов: asc или desc."),
                                   QStringLiteral("порядок"), QStringLiteral("asc"));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("html, pdf или csv."),
                                    QStringLiteral("формат"));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("Файл, в который записать документ."),
                                    QStringLiteral("файл"));
    const QCommandLineOption account(QStringLiteral("account"), QStringLiteral("Только долги этого счета (debts)."),
                                     QStringLiteral("счет"));
    parser.addOptions({currency, order, format, output, account});
    if (!parse(parser, command.name, arguments))
        return parser.isSet(QStringLiteral("help")) ? 0 : 1;

    // "accounts FILE" or "register ACCOUNT FILE"; the file may also come first, as --help shows it.
    QStringList words = parser.positionalArguments();
    if (words.size() >= 2 && (words[1] == QLatin1String("accounts") || words[1] == QLatin1String("register") ||
                              words[1] == QLatin1String("debts")))
        words.append(words.takeFirst());
    const QString what = words.value(0);
    const bool isRegister = what == QLatin1String("register");
    const bool isDebts = what == QLatin1String("debts");
    if ((what != QLatin1String("accounts") && !isRegister && !isDebts) ||
        words.size() != (isRegister || isDebts ? 3 : 2))
        return fail(QStringLiteral("Укажите accounts ФАЙЛ, register СЧЕТ ФАЙЛ или debts ВИД ФАЙЛ."));
    const std::optional<store::DebtKind> debtKind = isDebts ? debtKindOfWord(words.value(1)) : std::nullopt;
    if (isDebts && !debtKind)
        return fail(QStringLiteral("Вид долгов: given (вам должны) или taken (вы должны)."));
    if (!isDebts && parser.isSet(account))
        return fail(QStringLiteral("Счет (--account) выбирается только для долгов (debts)."));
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
    const QString orderText = parser.value(order).toLower();
    if (orderText != QLatin1String("asc") && orderText != QLatin1String("desc"))
        return fail(QStringLiteral("Порядок записей: asc или desc."));
    if (!isRegister && !isDebts && parser.isSet(currency))
        return fail(QStringLiteral("Валюту можно выбрать только для счета (register) или долгов (debts)."));

    auto db = openHousehold(words.last());
    const QDate today = QDate::currentDate();
    QString html, csv;
    if (isDebts) {
        DebtsRequest request;
        request.kind = *debtKind;
        request.account = parser.value(account);
        if (parser.isSet(currency))
            request.currency = parser.value(currency);
        if (orderText == QLatin1String("desc"))
            request.order = store::SortOrder::Descending;
        QString problem;
        const auto view = debtRegisterViewOf(*db, request, today, problem);
        if (!view)
            return fail(problem);
        // HTML is the saved document, PDF the printed one.
        if (kind == Format::Csv)
            csv = documents::debtRegisterCsv(*view);
        else
            html = documents::debtRegisterDocument(
                *view, kind == Format::Pdf ? documents::DebtDocument::Printed : documents::DebtDocument::Saved, today);
    } else if (isRegister) {
        const QString account = words.value(1);
        std::optional<qint64> currencyId;
        if (parser.isSet(currency)) {
            const QString wanted = parser.value(currency);
            for (const store::Currency& c : store::listCurrencies(*db))
                if (c.name == wanted || c.sign == wanted)
                    currencyId = c.id;
            if (!currencyId)
                return fail(QStringLiteral("Валюта \"%1\" не найдена.").arg(wanted));
        }
        const store::Register reg = store::loadRegister(
            *db, account,
            orderText == QLatin1String("desc") ? store::SortOrder::Descending : store::SortOrder::Ascending,
            currencyId);
        if (!reg.accountFound())
            return fail(QStringLiteral("Счет \"%1\" не найден.").arg(account));
        const documents::AccountRegisterView view = documents::accountRegisterView(reg);
        if (kind == Format::Csv)
            csv = documents::accountRegisterCsv(view);
        else
            html = documents::accountRegisterDocument(view, today);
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
    command.run = [](const QStringList& arguments) { return runExport(exportSubcommand(), arguments); };
    return command;
}

} // namespace vx::cli
