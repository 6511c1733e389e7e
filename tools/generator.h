#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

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
};

// Writes a complete household file: currencies with rates, accounts, income, expense,
// same- and cross-currency transfers, debts each way with repayments, and plans.
// Deterministic for the same options. progress(done, total) is called now and then.
void generateHousehold(const QString& path, const GeneratorOptions& options,
                       const std::function<void(std::int64_t, std::int64_t)>& progress = {});

} // namespace vx::tools
