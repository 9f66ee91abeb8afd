// Test support for the local stores: raw access to a base file, damaged files, captured log.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace soutien {

// Runs statements on the file at `chemin` through a plain connection (rollback journal), for
// building the bases the tests need (older layouts, damaged files).
void sql_brut(const QString& chemin, std::string_view sql);
// One value of the first row of a query (text form; "" when there is no row).
QString valeur_brute(const QString& chemin, std::string_view sql);
// Overwrites the root page of `table` with garbage, so that reading it fails.
void abimer_la_table(const QString& chemin, std::string_view table);

// The log messages written while the object lives ("category: message").
class JournalCapture {
public:
    JournalCapture();
    ~JournalCapture();
    JournalCapture(const JournalCapture&) = delete;
    JournalCapture& operator=(const JournalCapture&) = delete;
    QStringList messages() const;
    // The messages of level critical that contain `texte`.
    int erreurs_contenant(const QString& texte) const;
};

}  // namespace soutien
