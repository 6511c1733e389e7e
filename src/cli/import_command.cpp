/*
 * Runs the `import` subcommand: reads a bank statement with the CSV layout and kind rules the
 * import dialog keeps in the settings, and matches its rows against the household with
 * previewImport. It then either lists that preview (--dry-run) or writes the chosen rows to one
 * account. A write opens the file as it stands and refuses one that needs an upgrade, while a dry
 * run may read through an upgraded copy. Rows without a kind are held back unless --allow-unfiled
 * is given, and a shared household gets the change written to its folder.
 */
#include "cli/import_command.h"

#include "documents/page_csv.h"
#include "documents/text_table.h"
#include "file/database.h"
#include "file/error.h"
#include "frame/settings.h"
#include "store/accounts.h"
#include "store/amounts.h"
#include "store/import/statement_import.h"
#include "share/sharing.h"

#include <QCommandLineParser>
#include <QFile>
#include <cstdio>

namespace vx::cli {

namespace {

// The rules and a CSV layout as the dialog keeps them for this user.
std::vector<store::KindRule> userRules()
{
    // The stored value "starter", which is also the default when nothing is stored, means the
    // built-in starter rules; any other text is parsed as the user's own rules.
    const QString kept = frame::readSetting(QStringLiteral("Import"), QStringLiteral("Rules"), QStringLiteral("starter"));
    return kept == QLatin1String("starter") ? store::starterRules() : store::rulesFromText(kept);
}

store::CsvOptions csvLayout(const QString& account, const QString& statement)
{
    // The layout is kept per account under "Csv_" plus the hex of the account name's UTF-8, so the
    // key holds only hex digits: e.g. "Cash" gives "Csv_43617368".
    const QString kept = frame::readSetting(QStringLiteral("Import"),
                                            QStringLiteral("Csv_") + QString::fromLatin1(account.toUtf8().toHex()));
    if (!kept.isEmpty())
        return store::csvOptionsFromText(kept);
    // With no kept layout, the layout is guessed from the first 64 KiB of the statement; a file
    // that cannot be opened gets the default options.
    QFile file(statement);
    return file.open(QIODevice::ReadOnly) ? store::guessCsvOptions(file.read(64 * 1024)) : store::CsvOptions();
}

QString reasonWord(store::KindSource source)
{
    // Typed and None both fall through to "none", so the listing names only four sources.
    switch (source) {
    case store::KindSource::Rule: return QStringLiteral("rule");
    case store::KindSource::File: return QStringLiteral("file");
    case store::KindSource::History: return QStringLiteral("history");
    case store::KindSource::Similar: return QStringLiteral("similar");
    case store::KindSource::Typed:
    case store::KindSource::None: break;
    }
    return QStringLiteral("none");
}

enum class Listing { Table, Tabs, Csv };

// What the listing says of a row besides its kind: a duplicate and where it lies, a zero amount.
QString note(const store::ImportRow& r)
{
    // A duplicate is reported ahead of a zero amount, so a duplicate with a zero amount shows only
    // as a duplicate; heldOn says where the existing entry lies.
    if (r.duplicate)
        return QStringLiteral("дубликат (%1)").arg(r.heldOn);
    if (r.row.amount.isZero())
        return QStringLiteral("нулевая сумма");
    return {};
}

QByteArray listing(const std::vector<store::ImportRow>& rows, Listing form)
{
    QString out;
    if (form == Listing::Table) {
        // A terminal: the rows as the report's aligned table, amounts grouped as on screen.
        std::vector<QStringList> cells;
        // Each table row has seven cells with the note last, and an empty kind shows as "-".
        for (const store::ImportRow& r : rows)
            cells.push_back({QString::number(r.row.line), store::shortDate(r.row.date), r.row.amount.text(), r.row.text,
                             r.kind.isEmpty() ? QStringLiteral("-") : r.kind, reasonWord(r.source), note(r)});
        QStringList lines;
        documents::appendTextTable(lines,
                                   {QStringLiteral("Строка"), QStringLiteral("Дата"), QStringLiteral("Сумма"),
                                    QStringLiteral("Описание"), QStringLiteral("Вид"), QStringLiteral("Почему"),
                                    QStringLiteral("Примечание")},
                                   cells, {}, {2});
        return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    }
    // CSV has an eight-column header: a Дубликат column and the row's account take the place of
    // the note.
    if (form == Listing::Csv)
        out += documents::csvRecord(QStringList{QStringLiteral("Строка"), QStringLiteral("Дата"), QStringLiteral("Сумма"),
                                                QStringLiteral("Описание"), QStringLiteral("Вид"), QStringLiteral("Почему"),
                                                QStringLiteral("Дубликат"), QStringLiteral("Счет")});
    for (const store::ImportRow& r : rows) {
        // Holds heldOn, or "да" for a duplicate without one, and is empty for any row that is not
        // a duplicate.
        const QString duplicate = r.duplicate ? (r.heldOn.isEmpty() ? QStringLiteral("да") : r.heldOn) : QString();
        if (form == Listing::Csv) {
            out += documents::csvRecord(QList<documents::CsvField>{{QString::number(r.row.line)},
                                                                   {store::shortDate(r.row.date)},
                                                                   {r.row.amount.text(), true},
                                                                   {r.row.text},
                                                                   {r.kind},
                                                                   {reasonWord(r.source)},
                                                                   {duplicate},
                                                                   {r.account}});
            continue;
        }
        // A tab line has six fields, plus the note as a seventh only when there is one, so its
        // length varies between rows.
        QString line = QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                           .arg(r.row.line)
                           .arg(store::shortDate(r.row.date), r.row.amount.text(), r.row.text,
                                r.kind.isEmpty() ? QStringLiteral("-") : r.kind, reasonWord(r.source));
        if (!note(r).isEmpty())
            line += QLatin1Char('\t') + note(r);
        out += line + QLatin1Char('\n');
    }
    return out.toUtf8();
}

int run(const Subcommand& command, const QStringList& arguments)
{
    QCommandLineParser parser;
    // The parser is built by hand with two positionals, the statement before the household file.
    parser.setApplicationDescription(command.description);
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("выписка"), QStringLiteral("Выписка банка (OFX, QFX, QIF, CSV)."));
    parser.addPositionalArgument(QStringLiteral("файл"), QStringLiteral("База данных Vexalor (*.vxl)."),
                                 QStringLiteral("файл.vxl"));
    parser.addOptions({
        {QStringLiteral("account"), QStringLiteral("Счет, на который записать операции."), QStringLiteral("счет")},
        {QStringLiteral("dry-run"), QStringLiteral("Ничего не записывать: перечислить операции с видами и дубликатами.")},
        {QStringLiteral("format"),
         QStringLiteral("Вид перечня при --dry-run: text (таблица, по умолчанию на терминале), tsv (строки с полями "
                        "через табуляцию, по умолчанию в файл и в канал) или csv."),
         QStringLiteral("формат")},
        {QStringLiteral("allow-unfiled"), QStringLiteral("Записать и операции без вида.")},
    });
    if (!parse(parser, command.name, arguments))
        return parser.isSet(QStringLiteral("help")) ? 0 : 1;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2)
        return fail(QStringLiteral("укажите выписку и файл: vexalor import --account СЧЕТ выписка файл.vxl"));
    // An empty --account is refused like a missing one.
    if (!parser.isSet(QStringLiteral("account")) || parser.value(QStringLiteral("account")).isEmpty())
        return fail(QStringLiteral("укажите счет: --account СЧЕТ"));
    // A terminal reads a table; a file or a pipe gets the lines a script splits at tabs.
    const QString format = parser.isSet(QStringLiteral("format")) ? parser.value(QStringLiteral("format"))
                           : toTerminal(parser)                   ? QStringLiteral("text")
                                                                  : QStringLiteral("tsv");
    if (format != QLatin1String("text") && format != QLatin1String("tsv") && format != QLatin1String("csv"))
        return fail(QStringLiteral("неизвестный формат \"%1\": text, tsv или csv").arg(format));
    const bool dryRun = parser.isSet(QStringLiteral("dry-run"));
    const QString statement = positional.at(0);
    const QString account = parser.value(QStringLiteral("account"));

    // A write goes to the file itself, never to an upgraded copy of it.
    auto db = openHousehold(positional.at(1), dryRun ? OpenMode::Read : OpenMode::AsItIs);
    if (!dryRun && db->needsUpgrade())
        throw store::StoreError(QStringLiteral("Файл создан более ранней версией Vexalor. Откройте его в программе: "
                                               "она обновит файл, сделав сначала резервную копию. Ничего не записано."));
    if (!store::accountNames(*db).contains(account))
        throw store::StoreError(QStringLiteral("Нет счета \"%1\".").arg(account));
    // An empty reading is reported with a reason that depends on the statement's format, taken
    // from its path, and on the layout used.
    const store::CsvOptions csv = csvLayout(account, statement);
    const std::vector<store::StatementRow> rows = store::readStatementFile(statement, csv);
    if (rows.empty())
        throw store::StoreError(store::emptyStatementReason(store::formatOfPath(statement), csv));
    const store::KindHistory history = store::loadKindHistory(*db);
    // Each preview row carries its kind and where the kind came from, whether it is ticked and
    // whether it duplicates an entry. Kinds are found with the user's rules and the household's
    // kind history.
    const std::vector<store::ImportRow> preview = store::previewImport(*db, account, rows, userRules(), &history);
    if (dryRun) {
        const QByteArray bytes = listing(preview, format == QLatin1String("csv")    ? Listing::Csv
                                                  : format == QLatin1String("tsv") ? Listing::Tabs
                                                                                   : Listing::Table);
        // The listing goes straight to stdout; a short write or a failed flush gives status 1.
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
            std::fflush(stdout) != 0)
            return fail(QStringLiteral("не удалось записать перечень."));
        return 0;
    }
    // Rows without a kind stay out unless asked for; the rest is written all the same.
    std::vector<store::ImportRow> chosen = preview;
    QStringList leftOut;
    // Only ticked rows whose kind is blank after trimming are unticked, and their statement line
    // numbers are collected for the message.
    if (!parser.isSet(QStringLiteral("allow-unfiled")))
        for (store::ImportRow& r : chosen)
            if (r.ticked && r.kind.trimmed().isEmpty()) {
                r.ticked = false;
                leftOut << QString::number(r.row.line);
            }
    // A shared household keeps the import as this computer's change, and hands it to the folder.
    const auto sharing = share::Sharing::attach(*db);
    const int written = store::importRows(*db, account, chosen);
    if (sharing) {
        // A failure to write the shared change is only printed on stderr: the rows are already in
        // the household and the exit status is left as it is.
        try {
            sharing->writeOwn();
        } catch (const store::StoreError& e) {
            std::fputs((e.message() + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        }
    }
    int duplicates = 0;
    // Duplicates are counted over the whole preview, ticked or not.
    for (const store::ImportRow& r : preview)
        duplicates += r.duplicate ? 1 : 0;
    const QString done = QStringLiteral("Записано операций: %1. Уже были в базе и пропущены: %2.\n").arg(written).arg(duplicates);
    std::fputs(done.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    // Status 1 when rows were held back, but only after the summary of what was written has been
    // printed.
    if (!leftOut.isEmpty())
        return fail(QStringLiteral("операций без вида: %1, они не записаны (строки выписки %2). Задайте им виды "
                                   "правилами в окне импорта или запустите с --allow-unfiled.")
                        .arg(leftOut.size())
                        .arg(leftOut.join(QStringLiteral(", "))));
    return 0;
}

} // namespace

Subcommand importCommand()
{
    Subcommand c;
    c.name = QStringLiteral("import");
    c.description = QStringLiteral("Импорт выписки банка на счет с правилами, историей видов и поиском дубликатов, без "
                                   "окна программы.");
    // The lambda captures a copy of c made before run is set; that copy carries the name and
    // description the parser shows.
    c.run = [c](const QStringList& arguments) { return run(c, arguments); };
    return c;
}

} // namespace vx::cli
