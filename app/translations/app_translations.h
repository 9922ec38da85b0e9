#pragma once

#include <QHash>
#include <QLocale>
#include <QString>

/// The translation tables: locale key ("zh_CN", "en") to a table of key-to-text entries.
class AppTranslations {
public:
    using Table = QHash<QString, QString>;

    static const QHash<QString, Table> &keys();

    /// The text of `key` under `locale`: the table "<language>_<COUNTRY>" when it has the key, else
    /// a table whose locale key begins with the language code, else the fallback "en" table, else
    /// the key itself.
    static QString translate(const QString &key, const QLocale &locale);
};
