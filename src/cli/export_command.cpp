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

#include <QCommandLineParser>
#include <QDate>

namespace vx::cli {

namespace {

const QString kDescription = QStringLiteral("Сохраняет список счетов или счет в HTML, PDF или CSV.");

enum class Format { Html, Pdf, Csv };

int runExport(const Subcommand& command, const QStringList& arguments)
{
    QCommandLineParser parser;
    setUpParser(parser, command);
    parser.addPositionalArgument(QStringLiteral("что"), QStringLiteral("accounts (список счетов) или register СЧЕТ."),
                                 QStringLiteral("accounts|register СЧЕТ"));
    const QCommandLineOption currency(QStringLiteral("currency"),
                                      QStringLiteral("Показать суммы счета в этой валюте (название или обозначение)."),
                                      QStringLiteral("валюта"));
    const QCommandLineOption order(QStringLiteral("order"), QStringLiteral("Порядок записей счета: asc или desc."),
                                   QStringLiteral("порядок"), QStringLiteral("asc"));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("html, pdf или csv."),
                                    QStringLiteral("формат"));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("Файл, в который записать документ."),
                                    QStringLiteral("файл"));
    parser.addOptions({currency, order, format, output});
    if (!parse(parser, command.name, arguments))
        return parser.isSet(QStringLiteral("help")) ? 0 : 1;

    // "accounts FILE" or "register ACCOUNT FILE"; the file may also come first, as --help shows it.
    QStringList words = parser.positionalArguments();
    if (words.size() >= 2 && (words[1] == QLatin1String("accounts") || words[1] == QLatin1String("register")))
        words.append(words.takeFirst());
    const QString what = words.value(0);
    const bool isRegister = what == QLatin1String("register");
    if ((what != QLatin1String("accounts") && !isRegister) || words.size() != (isRegister ? 3 : 2))
        return fail(QStringLiteral("Укажите accounts ФАЙЛ или register СЧЕТ ФАЙЛ."));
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
    if (!isRegister && parser.isSet(currency))
        return fail(QStringLiteral("Валюту можно выбрать только для счета (register)."));

    auto db = openHousehold(words.last());
    const QDate today = QDate::currentDate();
    QString html, csv;
    if (isRegister) {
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
