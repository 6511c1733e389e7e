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
#include "store/plans.h"

#include <QCommandLineParser>
#include <QDate>

namespace vx::cli {

namespace {

const QString kDescription = QStringLiteral("Сохраняет список счетов, счет или планирование в HTML, PDF или CSV.");

enum class Format { Html, Pdf, Csv };

// A currency chosen by its name or its sign.
std::optional<qint64> currencyNamed(store::Database& db, const QString& wanted)
{
    std::optional<qint64> id;
    for (const store::Currency& c : store::listCurrencies(db))
        if (c.name == wanted || c.sign == wanted)
            id = c.id;
    return id;
}

int runExport(const Subcommand& command, const QStringList& arguments)
{
    QCommandLineParser parser;
    setUpParser(parser, command);
    parser.addPositionalArgument(QStringLiteral("что"),
                                 QStringLiteral("accounts (список счетов), register СЧЕТ или plans (планирование)."),
                                 QStringLiteral("accounts|register СЧЕТ|plans"));
    const QCommandLineOption account(QStringLiteral("account"),
                                     QStringLiteral("Планирование только этого счета (по умолчанию все счета)."),
                                     QStringLiteral("счет"));
    const QCommandLineOption currency(
        QStringLiteral("currency"),
        QStringLiteral("Показать суммы счета или планирования в этой валюте (название или обозначение)."),
        QStringLiteral("валюта"));
    const QCommandLineOption order(QStringLiteral("order"),
                                   QStringLiteral("Порядок записей счета или планирования: asc или desc."),
                                   QStringLiteral("порядок"), QStringLiteral("asc"));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("html, pdf или csv."),
                                    QStringLiteral("формат"));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("Файл, в который записать документ."),
                                    QStringLiteral("файл"));
    parser.addOptions({account, currency, order, format, output});
    if (!parse(parser, command.name, arguments))
        return parser.isSet(QStringLiteral("help")) ? 0 : 1;

    // "accounts FILE", "register ACCOUNT FILE" or "plans FILE"; the file may also come first, as
    // --help shows it.
    const QStringList documents = {QStringLiteral("accounts"), QStringLiteral("register"), QStringLiteral("plans")};
    QStringList words = parser.positionalArguments();
    if (words.size() >= 2 && !documents.contains(words[0]) && documents.contains(words[1]))
        words.append(words.takeFirst());
    const QString what = words.value(0);
    const bool isRegister = what == QLatin1String("register");
    const bool isPlans = what == QLatin1String("plans");
    if (!documents.contains(what) || words.size() != (isRegister ? 3 : 2))
        return fail(QStringLiteral("Укажите accounts ФАЙЛ, register СЧЕТ ФАЙЛ или plans ФАЙЛ."));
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
    if (!isRegister && !isPlans && parser.isSet(currency))
        return fail(QStringLiteral("Валюту можно выбрать только для счета (register) или планирования (plans)."));
    if (!isPlans && parser.isSet(account))
        return fail(QStringLiteral("Счет (--account) выбирается только для планирования (plans)."));

    auto db = openHousehold(words.last());
    const QDate today = QDate::currentDate();
    const store::SortOrder sortOrder =
        orderText == QLatin1String("desc") ? store::SortOrder::Descending : store::SortOrder::Ascending;
    std::optional<qint64> currencyId;
    if (parser.isSet(currency)) {
        currencyId = currencyNamed(*db, parser.value(currency));
        if (!currencyId)
            return fail(QStringLiteral("Валюта \"%1\" не найдена.").arg(parser.value(currency)));
    }
    QString html, csv;
    if (isRegister) {
        const QString account = words.value(1);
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
