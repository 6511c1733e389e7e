#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace vx::tools {

struct GeneratorOptions {
    std::int64_t entries = 400;   // money rows, transfers count as two
    std::uint32_t seed = 1;
    int accounts = 4;
    QDate lastDate;               // entries end here; today when invalid
    int years = 1;                // entries spread over this many years before lastDate
    // Shaped like a real household rather than at random: a monthly salary and rent, cash taken
    // from the card, savings and currency bought by transfer, everyday spending; the accounts stay
    // mostly above zero. Needs five accounts; entries is then an upper bound.
    bool demo = false;
    // Each income and expense entry keeps a bank's text for its counterpart as its comment, drawn
    // from a few counterparts per kind ("ПЯТЁРОЧКА 4512 МОСКВА" for Продукты), as a household that
    // imported its statements would have them. Not with demo.
    bool counterparts = false;
    // The last calendar month's income and expense of the held-back account is left out of the file
    // and handed back instead (a statement of a month the household does not hold yet).
    bool holdBackLastMonth = false;
};

// The account whose month is held back: "Счет в банке" (roubles).
QString heldBackAccount(const GeneratorOptions& options);

// One operation held back: what the bank lists and the kind the generator gave it.
struct HeldBackRow {
    QDate date;
    std::int64_t kopecks = 0; // above zero: money in
    QString text;
    QString kind;
};

// Writes a complete household file: currencies with rates, accounts, income, expense,
// same- and cross-currency transfers, debts each way with repayments, and plans.
// Deterministic for the same options. progress(done, total) is called now and then.
void generateHousehold(const QString& path, const GeneratorOptions& options,
                       const std::function<void(std::int64_t, std::int64_t)>& progress = {},
                       std::vector<HeldBackRow>* heldBack = nullptr);

} // namespace vx::tools
