// "Cahier de textes": one class chosen at the top, its validated sessions in a table, newest
// first, read from the mirror only (the same online and offline); a session opens in the screen of
// the sessions, and the whole text book of the class exports to CSV or PDF.
#pragma once

#include "regles/cahier.h"

#include "socle/json.h"
#include "ui/kit/ecran.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

class QPoint;
class QPushButton;
class QTableWidget;

namespace selecteur {
class Selecteur;
}
namespace widgets {
class MenuContextuel;
}

namespace ui::cahier {

inline const QStringList COLONNES = {QStringLiteral("Date"),           QStringLiteral("Matière"),
                                     QStringLiteral("Enseignant"),     QStringLiteral("Chapitre"),
                                     QStringLiteral("Fait en classe"), QStringLiteral("Travail donné")};
// The column that takes the width left.
inline constexpr int COLONNE_ETIREE = 4;
inline const QString TITRE = QStringLiteral("Cahier de textes");
inline const QString RIEN_EN_MEMOIRE = QStringLiteral("Le miroir n'est pas ouvert : synchronisez une première fois.");
inline const QString AUCUNE_CLASSE = QStringLiteral("Aucune classe dans le miroir.");
inline const QString TITRE_DU_DIALOGUE = QStringLiteral("Exporter le cahier de textes");
inline const QString FILTRES = QStringLiteral("PDF (*.pdf);;Tableur (*.csv)");

// "csv" when the filter names CSV or the chosen file ends in ".csv" (any case), else "pdf".
QString format_du_cahier(const QString& chemin, const QString& filtre);
// The summary line under the title: "6e A · 12 séances validées", "6e A · aucune séance validée".
QString resume(const QString& classe, qsizetype n);
// The date cell: the day, and the hour after one space when there is one.
QString date_et_heure(const ::cahier::Page& page);

class EcranCahier : public ecran::EcranMetier {
    Q_OBJECT
public:
    EcranCahier(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache = nullptr,
                QWidget* parent = nullptr);

    QString rien_en_memoire() const override { return RIEN_EN_MEMOIRE; }
    QAbstractButton* bouton(page::Bouton quoi) const override;
    QComboBox* choix_classe() const override;
    QStringList classes() const override;

    // Shows the selected session in the screen of the sessions.
    void ouvrir_la_seance();
    // The right-click menu for a point of the table's viewport, not shown.
    widgets::MenuContextuel* menu_contextuel(const QPoint& position);
    // Asks for a file and writes the chosen class's whole text book to it, as CSV or PDF.
    void exporter();
    // The proposed file stem of the export, on the day `jour` (yyyy-MM-dd).
    QString nom_propose(const QString& jour) const;

    std::vector<Json> lignes_classes{};
    QList<::cahier::Page> pages{};
    selecteur::Selecteur* selecteur_classe;
    QPushButton* bouton_exporter;
    QTableWidget* tableau;

protected:
    void peupler(const ecran::Demande& demande) override;

private:
    // Draws the table and the summary line for the class current in the chooser.
    void _dessiner();
};

}  // namespace ui::cahier
