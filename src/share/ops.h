#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

namespace SQLite { class Column; class Database; class Statement; }

namespace vx::share {

// One row's change read out of a changeset. Values are QVariant: qint64, double, QString,
// QByteArray, or a null QVariant for SQL NULL. An update's unchanged columns are not set.
struct Op {
    enum Kind { Insert, Update, Delete };
    QString table;
    Kind kind = Insert;
    qint64 id = 0;
    QVariantList before; // a delete's row, an update's changed columns (others unset)
    QVariantList after;  // an insert's row, an update's changed columns
    QList<bool> changed; // for an update: which columns it sets
};

std::vector<Op> readOps(const QByteArray& changeset);

// A whole row as it stands, or an empty list when there is none.
QVariantList readRow(SQLite::Database& db, const QString& table, qint64 id);
QVariant columnValue(const SQLite::Column& column);
void bindValue(SQLite::Statement& q, int index, const QVariant& value);
// SQL's IS: equal values, NULL equal to NULL, integers equal to the same real.
bool sameValue(const QVariant& a, const QVariant& b);

} // namespace vx::share
