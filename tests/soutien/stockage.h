// Test support for the local stores: raw access to a base file, damaged files, captured log.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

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

// The log messages written while the object lives ("category: message"). Only one lives at a
// time; messages of any thread are taken.
class JournalCapture {
public:
    JournalCapture();
    ~JournalCapture();
    JournalCapture(const JournalCapture&) = delete;
    JournalCapture& operator=(const JournalCapture&) = delete;
    QStringList messages() const;
    // The messages of level critical that contain `texte`.
    int erreurs_contenant(const QString& texte) const;
    // The messages of any level and logger that contain `texte`.
    int contenant(const QString& texte) const;
    // The messages written on the logger `categorie` (the application's by default), without it,
    // and their levels, in the order written.
    QStringList lignes(const QString& categorie = QStringLiteral("mirevo_bureau")) const;
    QList<QtMsgType> niveaux(const QString& categorie = QStringLiteral("mirevo_bureau")) const;
};

}  // namespace soutien
